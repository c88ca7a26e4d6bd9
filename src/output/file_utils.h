// Small routines around output files: numbered file names, the map from
// presolved constraints back to the application's, and plain-text dumps of
// sparse matrices and vectors for debugging.
#pragma once

#include <cstdint>

#include "context/context.h"

// Index of the dot that starts the extension of `path`, or its length when it
// has none. A dot at index 0, or right after a slash or backslash, starts no
// extension, and the search stops at the last slash or backslash.
int fileExtensionPos(const char *path);
// *out (freed first) := path with `text` inserted before its extension.
void insertBeforeExtension(ZV_context *zc, const char *path, const char *text, char **out);
// The same with "_k": run.log and 2 give run_2.log.
void addFileNameSuffix(ZV_context *zc, const char *path, int k, char **out);

// *map (replaced) := for each of the pre_m presolved constraints the
// application constraint it comes from, -1 for none.
void newConIndexMap(ZV_context *zc, int32_t **map);

// Text dumps; index arrays count from `base` (0 or 1) and the file always
// shows 0-based positions; any other base writes an empty file. Each returns
// 0, or -505 when the file cannot be opened.
int dumpMatrixByColumns(const char *path, int32_t nCols, const double *values, const int32_t *rowIndex,
                        const int64_t *colStarts, int base);
int dumpMatrixByRows(const char *path, int32_t nRows, const double *values, const int64_t *rowStarts,
                     const int32_t *colIndex, int base);
int dumpMatrixTriplets(const char *path, int64_t nnz, const double *values, const int32_t *rowIndex,
                       const int32_t *colIndex, int base);
int dumpVector(const char *path, int32_t n, const double *values);
