// Syntactic reader of CBF files (conic problems, versions 1 and 2): one file
// into a CbfData record, with syntax, count and index checks. It knows
// nothing of contexts; its messages go to standard output. All state lives in
// the call, so files may be read from several threads at once.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

enum CbfConeKind : int32_t {
  CBF_CONE_FREE = 0,      // "F"
  CBF_CONE_NONNEG = 1,    // "L+"
  CBF_CONE_NONPOS = 2,    // "L-"
  CBF_CONE_ZERO = 3,      // "L="
  CBF_CONE_QUAD = 4,      // "Q"
  CBF_CONE_ROTATED = 5,   // "QR"
  CBF_CONE_EXP = 6,       // "EXP"
  CBF_CONE_EXP_DUAL = 7,  // "EXP*"
};

// Objective sense as read; CBF_SENSE_NONE until OBJSENSE was read.
enum CbfSense : int32_t { CBF_SENSE_MIN = 0, CBF_SENSE_MAX = 1, CBF_SENSE_NONE = 2 };

struct CbfBlock {
  CbfConeKind kind;
  int64_t size;
};

// Coordinate entries; psd is a PSD variable (F, OBJF) or a PSD constraint
// (H, D), row and col index its matrix.
struct CbfObjFEntry {
  int32_t psd, row, col;
  double value;
};
struct CbfObjAEntry {
  int64_t var;
  double value;
};
struct CbfFEntry {
  int64_t con;
  int32_t psd, row, col;
  double value;
};
struct CbfAEntry {
  int64_t con, var;
  double value;
};
struct CbfBEntry {
  int64_t con;
  double value;
};
struct CbfHEntry {
  int32_t psd;
  int64_t var;
  int32_t row, col;
  double value;
};
struct CbfDEntry {
  int32_t psd, row, col;
  double value;
};

// The parsed file. Absent sections are empty; the objective constant is 0
// without OBJBCOORD.
struct CbfData {
  int32_t version = 0;
  int32_t objSense = CBF_SENSE_NONE;
  int64_t m = 0;  // scalar constraints, the sum of the CON block sizes
  std::vector<CbfBlock> conBlocks;
  int64_t n = 0;  // scalar variables, the sum of the VAR block sizes
  std::vector<CbfBlock> varBlocks;
  std::vector<int64_t> intVars;
  std::vector<int32_t> psdConOrders;
  std::vector<int32_t> psdVarOrders;
  std::vector<CbfObjFEntry> objF;
  std::vector<CbfObjAEntry> objA;
  double objConstant = 0.0;
  std::vector<CbfFEntry> f;
  std::vector<CbfAEntry> a;
  std::vector<CbfBEntry> b;
  std::vector<CbfHEntry> h;
  std::vector<CbfDEntry> d;
};

// 0 when the whole file was read into `data`, 1 on any failure (after the
// messages and "Failed to parse line: N"; none when the file cannot be
// opened), with `data` released.
int cbfRead(const char *path, CbfData *data);
// Releases every list and resets the record to its empty state; returns 0.
int cbfFree(CbfData *data);

// Cone kind of one of the eight names (compared exactly); false otherwise.
bool cbfConeKindFromName(std::string_view name, CbfConeKind *kind);
// 0 for "MIN", 1 for "MAX"; false otherwise.
bool cbfSenseFromName(std::string_view name, int32_t *sense);

// The reader as the loader reaches it.
struct ProblemReaderEntry {
  const char *format;
  int (*read)(const char *path, CbfData *data);
  int (*release)(CbfData *data);
};

extern const ProblemReaderEntry cbfReaderEntry;
