/*
 * Builds output file names, maps presolved constraints to the application's, and writes matrices
 * and vectors as text. The name routines build on one another: addFileNameSuffix forms the text
 * and insertBeforeExtension splices it in where fileExtensionPos points. Column and row dumps
 * share dumpCompressed, since both layouts are a list of lines with start offsets. Buffers handed
 * out through a pointer argument are replaced on each call, so copies of the old pointer go stale.
 */
#include "output/file_utils.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "context/alloc.h"
#include "linalg/vector_kernels.h"
#include "output/text_file.h"

namespace {

constexpr int32_t kTwoSided = 3;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Lines of a compressed matrix: "<label> %d, (%d, %d), " and the entries.
int dumpCompressed(const char *path, const char *label, int32_t nLines, const double *values,
                   const int64_t *starts, const int32_t *index, int base) {
  // Opening comes before the check of base, which is why an unsupported base still creates or
  // empties the file.
  const TextFile file(path, "w");
  if (!file) return -505;
  if (base != 0 && base != 1) return 0;
  FILE *out = file.get();
  for (int32_t line = 0; line < nLines; ++line) {
    // starts needs nLines + 1 entries, as a line ends where the next begins. With base 1, starts
    // of 1 and 3 become the range 0 to 2, so values[0] and values[1] are printed.
    const int64_t begin = starts[line] - base;
    const int64_t end = starts[line + 1] - base;
    std::fprintf(out, "%s %d, (%" PRId64 ", %" PRId64 "), \n", label, line, begin, end);
    for (int64_t p = begin; p < end; ++p) {
      std::fprintf(out, p + 1 < end ? " (%d, %1.12f) ; " : "(%d, %1.12f)\n", index[p] - base, values[p]);
    }
  }
  return 0;
}

}  // namespace

int fileExtensionPos(const char *path) {
  if (path == nullptr) return 0;
  const int n = static_cast<int>(std::strlen(path));
  // Scanning backwards makes the last dot win: run.tar.gz gives 7.
  for (int i = n; i >= 1; --i) {
    if (path[i] == '.') return isSeparator(path[i - 1]) ? n : i;
    if (isSeparator(path[i])) return n;
  }
  return n;
}

void insertBeforeExtension(ZV_context *zc, const char *path, const char *text, char **out) {
  // Both inputs are copied before *out is freed, so path may point into the very buffer being
  // replaced.
  const std::string name = path != nullptr ? path : "";
  const std::string insert = text != nullptr ? text : "";
  const size_t at = static_cast<size_t>(fileExtensionPos(name.c_str()));
  const std::string result = name.substr(0, at) + insert + name.substr(at);
  freeChars(out);
  allocChars(zc, out, result.size() + 1);
  std::memcpy(*out, result.c_str(), result.size() + 1);
}

void addFileNameSuffix(ZV_context *zc, const char *path, int k, char **out) {
  insertBeforeExtension(zc, path, ("_" + std::to_string(k)).c_str(), out);
}

void newConIndexMap(ZV_context *zc, int32_t **map) {
  const int32_t preM = zc->pre_m;
  freeInts(map);
  if (preM <= 0) return;
  allocInts(zc, map, static_cast<uint64_t>(preM));
  vecIfill(zc, preM, -1, *map, 1);
  int32_t *out = *map;
  // Ignores an index outside the map, so a negative companion row writes nothing.
  auto place = [&](int32_t r, int32_t i) {
    if (r >= 0 && r < preM) out[r] = i;
  };
  for (int32_t i = 0; i < zc->app_m; ++i) {
    // Without an index array row i maps to constraint i, and constraints past pre_m are dropped.
    if (zc->app_cPresolveIndex == nullptr) {
      place(i, i);
      continue;
    }
    const int32_t r = zc->app_cPresolveIndex[i];
    if (r < 0 || r >= preM) continue;
    out[r] = i;
    const bool twoSided = zc->app_cBoundKind != nullptr && zc->app_cBoundKind[i] == kTwoSided;
    // A two-sided constraint can have a second presolved row, and both must lead back to it:
    // constraint 4 at row 2 with companion row 7 sets entries 2 and 7 to 4.
    if (twoSided && zc->pre_cCompanionRow != nullptr) place(zc->pre_cCompanionRow[r], i);
  }
}

int dumpMatrixByColumns(const char *path, int32_t nCols, const double *values, const int32_t *rowIndex,
                        const int64_t *colStarts, int base) {
  return dumpCompressed(path, "Column", nCols, values, colStarts, rowIndex, base);
}

int dumpMatrixByRows(const char *path, int32_t nRows, const double *values, const int64_t *rowStarts,
                     const int32_t *colIndex, int base) {
  return dumpCompressed(path, "Row", nRows, values, rowStarts, colIndex, base);
}

int dumpMatrixTriplets(const char *path, int64_t nnz, const double *values, const int32_t *rowIndex,
                       const int32_t *colIndex, int base) {
  const TextFile file(path, "w");
  if (!file) return -505;
  if (base != 0 && base != 1) return 0;
  for (int64_t p = 0; p < nnz; ++p) {
    std::fprintf(file.get(), "%d ; %d ; %1.12f\n", rowIndex[p] - base, colIndex[p] - base, values[p]);
  }
  return 0;
}

int dumpVector(const char *path, int32_t n, const double *values) {
  const TextFile file(path, "w");
  if (!file) return -505;
  for (int32_t i = 0; i < n; ++i) std::fprintf(file.get(), "%d ; %1.12f\n", i, values[i]);
  return 0;
}
