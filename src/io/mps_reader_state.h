// The working state of one MPS read and its passes. The passes build the model
// through the builders while the caller holds the context mutex; every pass
// returns 0 or the read's result code (16, 32, or -503 when memory ran out
// inside a builder).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string_view>

#include "io/mps_buffer.h"
#include "io/mps_name_table.h"
#include "io/mps_text.h"

enum MpsSection {
  MPS_NAME,
  MPS_OBJSENSE,
  MPS_ROWS,
  MPS_COLUMNS,
  MPS_RHS,
  MPS_BOUNDS,
  MPS_RANGES,
  MPS_QUADOBJ,
  MPS_QCMATRIX,
  MPS_QMATRIX,
  MPS_SECTION_COUNT
};

struct MpsSectionMark {
  bool present = false;
  int64_t offset = 0;     // where its data begin (OBJSENSE, QCMATRIX: the header line)
  int64_t firstLine = 0;  // line number of the line at offset
};

// Row types of the constraint rows.
enum MpsRowType : int32_t { MPS_ROW_E = 0, MPS_ROW_L = 1, MPS_ROW_G = 2, MPS_ROW_FREE = 3 };

class MpsReader {
 public:
  MpsReader(ZV_context *zc, const char *filename);
  int run();

 private:
  // Passes, in the order run() calls them.
  int scanSections();
  int readObjectiveSense();
  int countRows();
  int readBoundNames();
  int countColumns();
  int readRows();
  int readRhs();
  int readColumns();
  int readRanges();
  int readObjQuadratic(MpsSection section, bool halveAll);
  int readQcMatrix();
  // One quadratic entry line: two columns (through findOrPendVar) and a value.
  int quadraticEntry(const char *line, int32_t *first, int32_t *second, double *value);
  int readBounds();
  void applyDefaultBounds();
  int pushVarAttributes();
  int pushConBounds();
  int setNames();

  // Runs fn(line) -> int for each data line of a present section, skipping
  // blank and comment lines; the section ends at the next header line. With
  // blankData a line of blanks only is a data line (of no fields).
  template <typename Fn>
  int forEachDataLine(MpsSection section, Fn fn, bool blankData = false);
  // The next line that is not blank or a comment (with blankData a line that
  // begins with a blank counts); Status::End at the end.
  MpsLineReader::Status nextSignificantLine(bool blankData = false);
  int lineFailure(MpsLineReader::Status status);

  bool isObjective(std::string_view row) const { return hasObjective_ && row == objName_; }
  // The index of a column, entered with the next pending index when new;
  // -1 when the model holds as many columns as it can.
  int32_t findOrPendVar(std::string_view name);
  // Adds the pending variables to the model and to the variable state.
  int addPendingVars();
  void growVarState(int64_t n);
  void applyRange(int32_t row, double range);

  // Failures. The formats quote the current line as read; fail32 adds a
  // line end when the line has none.
  int fail32(const char *format, ...) __attribute__((format(printf, 2, 3)));
  int failLine(const char *what);
  int badNumber(std::string_view field);
  static int builderFailure(int rc) { return rc == -503 ? -503 : 16; }
  // A value field, or failLine / badNumber.
  int number(std::string_view field, double *value);

  ZV_context *zc_;
  const char *filename_;
  MpsLineReader file_;
  MpsSectionMark sections_[MPS_SECTION_COUNT];

  bool hasObjective_ = false;
  char objNameText_[kMpsMaxField + 1] = {};
  std::string_view objName_;

  // Constraint rows of ROWS: count, types, right-hand sides and bounds.
  int32_t m_ = 0;
  MpsBuffer<int32_t> rowType_;
  MpsBuffer<double> rhs_;
  MpsBuffer<double> conLo_;
  MpsBuffer<double> conUp_;
  int32_t pendingCons_ = 0;

  // Variables: count, types, bounds and which bounds BOUNDS gave.
  int32_t n_ = 0;
  int32_t pendingVars_ = 0;
  MpsBuffer<int32_t> varType_;
  MpsBuffer<double> varLo_;
  MpsBuffer<double> varUp_;
  MpsBuffer<char> loGiven_;
  MpsBuffer<char> upGiven_;

  MpsNameTable rows_;
  MpsNameTable cols_;
};

template <typename Fn>
int MpsReader::forEachDataLine(MpsSection section, Fn fn, bool blankData) {
  const MpsSectionMark &mark = sections_[section];
  if (!mark.present) return 0;
  if (!file_.seek(mark.offset, mark.firstLine)) return lineFailure(MpsLineReader::Status::ReadError);
  for (;;) {
    const MpsLineReader::Status status = nextSignificantLine(blankData);
    if (status == MpsLineReader::Status::End) return 0;
    if (status != MpsLineReader::Status::Line) return lineFailure(status);
    if (mpsLineKind(file_.text()) == MpsLineKind::Header) return 0;
    if (int rc = fn(file_.text())) return rc;
  }
}
