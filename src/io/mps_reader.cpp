// Reading an MPS file into an empty context: the scan for sections, the
// objective sense, the rows, columns, right-hand sides and ranges, and the
// exported entry. The remaining passes are in mps_reader_quadratic.cpp and
// mps_reader_bounds.cpp.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "context/builders/builder_entries.h"
#include "io/mps_file_call.h"
#include "io/mps_reader_state.h"
#include "io/problem_readers.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Passed to the builder calls because mpsFileCall already holds the context mutex while the reader
// runs.
constexpr Locking kHeld = Locking::Held;

struct SectionKeyword {
  const char *keyword;
  MpsSection section;
};
constexpr SectionKeyword kKeywords[] = {
    {"NAME", MPS_NAME},         {"OBJSENSE", MPS_OBJSENSE}, {"ROWS", MPS_ROWS},       {"COLUMNS", MPS_COLUMNS},
    {"RHS", MPS_RHS},           {"BOUNDS", MPS_BOUNDS},     {"RANGES", MPS_RANGES},   {"QUADOBJ", MPS_QUADOBJ},
    {"QCMATRIX", MPS_QCMATRIX}, {"QMATRIX", MPS_QMATRIX},
};

int32_t rowTypeCode(std::string_view type) {
  if (type == "L") return MPS_ROW_L;
  if (type == "G") return MPS_ROW_G;
  if (type == "N") return MPS_ROW_FREE;
  return MPS_ROW_E;
}

bool isMarker(const MpsFields &f) { return f.count >= 2 && f[1] == "'MARKER'"; }

}  // namespace

MpsReader::MpsReader(ZV_context *zc, const char *filename)
    : zc_(zc),
      filename_(filename),
      rowType_(zc),
      rhs_(zc),
      conLo_(zc),
      conUp_(zc),
      varType_(zc),
      varLo_(zc),
      varUp_(zc),
      loGiven_(zc),
      upGiven_(zc),
      rows_(zc, 0),
      cols_(zc, 0) {}

// Runs the passes in order of dependency, not of the file: scanSections marks where each section
// starts, so later passes can go back to it. Rows and columns are counted and added to the context
// before bounds, types or coefficients refer to them. The first nonzero code ends the run.
int MpsReader::run() {
  if (zc_->app_n > 0 || zc_->app_m > 0) {
    logMessage(zc_, "ERROR: Problem zc should be empty");
    return 8;
  }
  if (!file_.open(filename_)) {
    logMessage(zc_, "ERROR: file %s not found.\n", filename_);
    return 32;
  }
  if (int rc = scanSections()) return rc;
  if (int rc = readObjectiveSense()) return rc;
  if (int rc = countRows()) return rc;
  if (int rc = readBoundNames()) return rc;
  if (int rc = countColumns()) return rc;
  if (int rc = readRows()) return rc;
  if (int rc = readRhs()) return rc;
  if (int rc = pushConBounds()) return rc;
  if (int rc = readColumns()) return rc;
  if (int rc = pushVarAttributes()) return rc;
  // Ranges alter the bounds that the first pushConBounds built from row types and right-hand
  // sides, so they come after it, and a second push sends the changed arrays.
  if (sections_[MPS_RANGES].present) {
    if (int rc = readRanges()) return rc;
    if (int rc = pushConBounds()) return rc;
  }
  if (int rc = readObjQuadratic(MPS_QUADOBJ, false)) return rc;
  if (int rc = readObjQuadratic(MPS_QMATRIX, true)) return rc;
  if (int rc = readQcMatrix()) return rc;
  if (int rc = readBounds()) return rc;
  applyDefaultBounds();
  if (int rc = pushVarAttributes()) return rc;
  return setNames();
}

// Failures.

int MpsReader::fail32(const char *format, ...) {
  char message[ZV_MESSAGE_MAX];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  const size_t length = std::strlen(message);
  const bool ended = length > 0 && message[length - 1] == '\n';
  logMessage(zc_, "%s%s", message, ended ? "" : "\n");
  return 32;
}

int MpsReader::failLine(const char *what) {
  return fail32("ERROR: %s in line %lld of MPS file: %s", what, static_cast<long long>(file_.lineNumber()),
                file_.text());
}

int MpsReader::badNumber(std::string_view field) {
  return fail32("ERROR: Invalid number %s in line %lld of MPS file: %s", MpsFieldText(field).c_str(),
                static_cast<long long>(file_.lineNumber()), file_.text());
}

int MpsReader::number(std::string_view field, double *value) {
  return mpsParseNumber(field, value) ? 0 : badNumber(field);
}

int MpsReader::lineFailure(MpsLineReader::Status status) {
  const auto line = static_cast<long long>(file_.lineNumber());
  switch (status) {
    case MpsLineReader::Status::TooLong:
      logMessage(zc_, "ERROR: Line %lld of MPS file %s is longer than %d characters.\n", line, filename_,
                 kMpsMaxLine);
      break;
    case MpsLineReader::Status::NulByte:
      logMessage(zc_, "ERROR: Line %lld of MPS file %s holds a NUL character.\n", line, filename_);
      break;
    default:
      logMessage(zc_, "ERROR: Could not read MPS file %s.\n", filename_);
      break;
  }
  return 32;
}

// Returns the next line that is neither blank nor a comment, or the status that stopped the
// reading. With blankData a blank line starting with a space is returned too, while an empty one
// is still skipped.
MpsLineReader::Status MpsReader::nextSignificantLine(bool blankData) {
  for (;;) {
    const MpsLineReader::Status status = file_.next();
    if (status != MpsLineReader::Status::Line) return status;
    const char *line = file_.text();
    const MpsLineKind kind = mpsLineKind(line);
    if (kind == MpsLineKind::Blank && blankData && line[0] == ' ') return status;
    if (kind != MpsLineKind::Blank && kind != MpsLineKind::Comment) return status;
  }
}

// Variables.

void MpsReader::growVarState(int64_t n) {
  // The five arrays stay equally long, with new variables continuous and unbounded. resize leaves
  // existing elements alone, so types and bounds set for earlier variables survive.
  varType_.resize(n, ZVL_VARTYPE_CONTINUOUS);
  varLo_.resize(n, -DBL_MAX);
  varUp_.resize(n, DBL_MAX);
  loGiven_.resize(n, 0);
  upGiven_.resize(n, 0);
}

// Gives an unknown name the next free index before the variable exists in the context: with n_ = 4
// and two pending it gets 6, and three are then pending. addPendingVars has to follow before the
// context can be given such an index. Returns -1 when the int range is used up.
int32_t MpsReader::findOrPendVar(std::string_view name) {
  int32_t j = cols_.lookup(name);
  if (j < 0) {
    if (n_ + pendingVars_ == INT_MAX) return -1;
    j = n_ + pendingVars_++;
    cols_.insert(name, j);
  }
  return j;
}

// Adds the pending variables in one call. n_ and the state arrays grow only when that succeeds, so
// they keep step with the context.
int MpsReader::addPendingVars() {
  const int32_t count = pendingVars_;
  pendingVars_ = 0;
  if (int rc = addVariables(zc_, count, nullptr, kHeld)) return builderFailure(rc);
  n_ += count;
  growVarState(n_);
  return 0;
}

// Step by step.

int MpsReader::scanSections() {
  MpsSection last = MPS_SECTION_COUNT;
  for (;;) {
    const MpsLineReader::Status status = nextSignificantLine();
    if (status == MpsLineReader::Status::End) return 0;
    if (status != MpsLineReader::Status::Line) return lineFailure(status);
    const char *line = file_.text();
    // Checked on data lines too, since later passes depend on it: countRows copies the objective
    // name into objNameText_ without a length test of its own.
    if (mpsLongestField(line) > kMpsMaxField) {
      return fail32("ERROR: Field longer than %d characters in line %lld of MPS file: %s", kMpsMaxField,
                    static_cast<long long>(file_.lineNumber()), line);
    }
    if (mpsLineKind(line) != MpsLineKind::Header) continue;
    const MpsFields f(line);
    const std::string_view keyword = f[0];
    if (keyword == "ENDATA" || keyword == "END") return 0;
    const SectionKeyword *known = nullptr;
    for (const SectionKeyword &k : kKeywords) {
      if (keyword == k.keyword) known = &k;
    }
    if (known == nullptr) {
      logMessage(zc_, "ERROR: MPS flag %s is not supported by Zorvan.\n", MpsFieldText(keyword).c_str());
      return 32;
    }
    MpsSectionMark &mark = sections_[known->section];
    if (known->section == MPS_QCMATRIX && mark.present) {
      // Only the first QCMATRIX header is marked, so the others must follow with no different
      // header between them: QCMATRIX, QCMATRIX passes, while QCMATRIX, BOUNDS, QCMATRIX gives 32.
      if (last != MPS_QCMATRIX) {
        logMessage(zc_, "ERROR: Quadratic constraints must be contiguously specified\n");
        logMessage(zc_, "       in MPS file for the Zorvan MPS reader.\n");
        return 32;
      }
    } else {
      const bool atHeader = known->section == MPS_OBJSENSE || known->section == MPS_QCMATRIX;
      mark.present = true;
      mark.offset = atHeader ? file_.lineOffset() : file_.offset();
      mark.firstLine = atHeader ? file_.lineNumber() : file_.lineNumber() + 1;
    }
    last = known->section;
  }
}

// The sense is the second field of the header line when it has exactly two,
// else the first field of the next line.
int MpsReader::readObjectiveSense() {
  const MpsSectionMark &mark = sections_[MPS_OBJSENSE];
  if (!mark.present) return 0;
  if (!file_.seek(mark.offset, mark.firstLine)) return lineFailure(MpsLineReader::Status::ReadError);
  if (file_.next() != MpsLineReader::Status::Line) return 32;
  std::string_view sense;
  if (mpsCountFields(file_.text()) == 2) {
    sense = MpsFields(file_.text())[1];
  } else {
    const MpsLineReader::Status status = nextSignificantLine();
    if (status == MpsLineReader::Status::End) return 32;
    if (status != MpsLineReader::Status::Line) return lineFailure(status);
    sense = MpsFields(file_.text())[0];
  }
  // The match is exact, so any other word, MIN included, leaves the context's sense as it is.
  if (sense != "MAX" && sense != "MAXIMIZE") return 0;
  if (int rc = setObjGoal(zc_, 1, kHeld)) {
    if (rc == -503) return rc;
    logMessage(zc_, "WARNING: fail to load objective sense. Set as MINIMIZE");
  }
  return 0;
}

// The first N row is the objective; a row repeating its name adds nothing.
int MpsReader::countRows() {
  m_ = 0;
  const int rc = forEachDataLine(MPS_ROWS, [&](const char *line) {
    const MpsFields f(line);
    if (f.count < 2) return failLine("Row without a type and a name");
    // Later N rows are counted as constraints: N cost, L c1, N extra, G c2 give m_ = 3.
    if (!hasObjective_ && f[0] == "N") {
      hasObjective_ = true;
      std::memcpy(objNameText_, f[1].data(), f[1].size());
      objName_ = std::string_view(objNameText_, f[1].size());
      return 0;
    }
    if (isObjective(f[1])) return 0;
    if (m_ == INT_MAX) return failLine("Too many rows");
    ++m_;
    return 0;
  });
  if (rc != 0) return rc;
  if (int brc = addConstraints(zc_, m_, nullptr, kHeld)) return builderFailure(brc);
  return 0;
}

// Only the column names; they come first in the numbering.
int MpsReader::readBoundNames() {
  int64_t lines = 0;
  if (int rc = forEachDataLine(MPS_BOUNDS, [&](const char *) { return ++lines, 0; })) return rc;
  // countColumns adds to this same table without another reset, which would drop the indices
  // handed out here.
  cols_.reset(lines + 1);
  const int rc = forEachDataLine(MPS_BOUNDS, [&](const char *line) {
    const MpsFields f(line);
    if (f.count < 3) return failLine("Bound without a kind, a set name and a column");
    return findOrPendVar(f[2]) < 0 ? failLine("Too many columns") : 0;
  });
  if (rc != 0) return rc;
  return addPendingVars();
}

// A line of blanks only is a data line of no fields: a file cut off inside
// COLUMNS does not read as a complete model.
int MpsReader::countColumns() {
  const int rc = forEachDataLine(
      MPS_COLUMNS,
      [&](const char *line) {
        // A column name plus one or two pairs of row and value. readColumns relies on this check
        // and does not repeat it.
        const int nFields = mpsLayoutFields(line);
        if (nFields != 3 && nFields != 5) {
          logMessage(zc_, "ERROR: invalid number of columns in MPS file: %s", line);
          return 32;
        }
        const MpsFields f(line);
        if (isMarker(f)) return 0;
        // A column spread over several lines is found again and counted once. If BOUNDS names y
        // and COLUMNS lists x, then y, y has index 0 and x has 1.
        return findOrPendVar(f[0]) < 0 ? failLine("Too many columns") : 0;
      },
      true);
  if (rc != 0) return rc;
  return addPendingVars();
}

// Types and names of the constraint rows, numbered in file order.
int MpsReader::readRows() {
  rows_.reset(m_);
  rowType_.resize(m_, MPS_ROW_E);
  rhs_.resize(m_, 0.0);
  // Replays hasObjective_ as it stood at each line of countRows, since the member is already set
  // by now. Both passes must skip the same rows, or i would run past the m_ elements of rowType_.
  bool objectiveSeen = false;
  int32_t i = 0;
  return forEachDataLine(MPS_ROWS, [&](const char *line) {
    const MpsFields f(line);
    if (!objectiveSeen && f[0] == "N") {
      objectiveSeen = true;
      return 0;
    }
    if (objectiveSeen && isObjective(f[1])) return 0;
    rowType_[i] = rowTypeCode(f[0]);
    rows_.insert(f[1], i);
    ++i;
    return 0;
  });
}

int MpsReader::readRhs() {
  return forEachDataLine(MPS_RHS, [&](const char *line) {
    const int nFields = mpsLayoutFields(line);
    if (nFields != 3 && nFields != 5) {
      logMessage(zc_, "ERROR: Incorrect RHS in MPS file: %s\n", line);
      return 32;
    }
    const MpsFields f(line);
    const int pairs = (nFields - 1) / 2;
    // Both numbers are parsed before either is stored, so a bad second one leaves the whole line
    // without effect.
    double values[2] = {0.0, 0.0};
    for (int p = 0; p < pairs; ++p) {
      if (int rc = number(f[2 * p + 2], &values[p])) return rc;
    }
    for (int p = 0; p < pairs; ++p) {
      const std::string_view row = f[2 * p + 1];
      // A right-hand side on the objective is its negated constant: 5 here adds -5 to the
      // objective.
      if (isObjective(row)) {
        if (addObjConstant(zc_, -values[p], kHeld) == -503) return -503;
        continue;
      }
      const int32_t i = rows_.lookup(row);
      // A later entry for the same row overwrites the earlier one; an unknown name is passed over,
      // whereas readColumns refuses it.
      if (i >= 0) rhs_[i] = values[p];
    }
    return 0;
  });
}

int MpsReader::pushConBounds() {
  // Built once; the call after readRanges finds the arrays filled and sends them as changed. A
  // right-hand side of 10 gives [10, 10] for E, at most 10 for L and at least 10 for G, while N
  // rows stay free.
  if (conLo_.size() == 0) {
    conLo_.resize(m_, -DBL_MAX);
    conUp_.resize(m_, DBL_MAX);
    for (int32_t i = 0; i < m_; ++i) {
      const double r = rhs_[i];
      switch (rowType_[i]) {
        case MPS_ROW_E: conLo_[i] = conUp_[i] = r; break;
        case MPS_ROW_L: conUp_[i] = r; break;
        case MPS_ROW_G: conLo_[i] = r; break;
        default: break;
      }
    }
  }
  for (bool upper : {false, true}) {
    const int rc = setAllConBounds(zc_, upper, upper ? conUp_.data() : conLo_.data(), kHeld);
    if (rc == -503) return rc;
  }
  return 0;
}

int MpsReader::readColumns() {
  MpsBuffer<int32_t> conRows(zc_);
  MpsBuffer<int32_t> conCols(zc_);
  MpsBuffer<double> conCoefs(zc_);
  MpsBuffer<int32_t> objCols(zc_);
  MpsBuffer<double> objCoefs(zc_);
  bool integerMode = false;
  const int rc = forEachDataLine(MPS_COLUMNS, [&](const char *line) {
    const int nFields = mpsLayoutFields(line);
    const MpsFields f(line);
    if (isMarker(f)) {
      if (f[2] == "'INTORG'") integerMode = true;
      if (f[2] == "'INTEND'") integerMode = false;
      return 0;
    }
    // countColumns entered each column name but no marker names, so j cannot be -1 once the marker
    // lines are out of the way.
    const int32_t j = cols_.lookup(f[0]);
    if (integerMode) {
      varType_[j] = ZVL_VARTYPE_INTEGER;
      // Columns between the markers start with the bounds [0, 1]; BOUNDS is read later, so it can
      // still change them.
      varLo_[j] = 0.0;
      varUp_[j] = 1.0;
    }
    for (int p = 0; p < (nFields - 1) / 2; ++p) {
      const std::string_view row = f[2 * p + 1];
      double value = 0.0;
      if (int vrc = number(f[2 * p + 2], &value)) return vrc;
      // readRows gives the objective no entry in rows_, so it must be caught before the lookup,
      // which would refuse it.
      if (isObjective(row)) {
        objCols.push(j);
        objCoefs.push(value);
        continue;
      }
      const int32_t i = rows_.lookup(row);
      if (i < 0) {
        logMessage(zc_, "ERROR: line %i, invalid row name: %s\n", static_cast<int>(file_.lineNumber()),
                   MpsFieldText(row).c_str());
        return 32;
      }
      conRows.push(i);
      conCols.push(j);
      conCoefs.push(value);
    }
    return 0;
  });
  if (rc != 0) return rc;
  if (objCols.size() > INT_MAX) return fail32("ERROR: MPS file %s holds too many objective entries.\n", filename_);
  // Both lists are handed over before either code is looked at; if both fail, the constraint
  // failure is the one returned.
  const int conRc = addConLinearStruct(zc_, conRows.size(), conRows.data(), conCols.data(), conCoefs.data(), kHeld);
  const int objRc = addObjLinearStruct(zc_, static_cast<int>(objCols.size()), objCols.data(), objCoefs.data(), kHeld);
  if (conRc != 0) return builderFailure(conRc);
  if (objRc != 0) return builderFailure(objRc);
  return 0;
}

// Moves one side of row i, measured from its right-hand side, so pushConBounds must have filled
// the arrays before. With a right-hand side of 10, range 4 gives [6, 10] for L and [10, 14] for G.
// For E the sign picks the side: 3 gives [10, 13] and -3 gives [7, 10]. N rows ignore the range.
void MpsReader::applyRange(int32_t i, double range) {
  const double r = rhs_[i];
  switch (rowType_[i]) {
    case MPS_ROW_L: conLo_[i] = r - std::fabs(range); break;
    case MPS_ROW_G: conUp_[i] = r + std::fabs(range); break;
    case MPS_ROW_E:
      if (range > 0.0) {
        conUp_[i] = r + range;
      } else {
        conLo_[i] = r + range;
      }
      break;
    default: break;
  }
}

int MpsReader::readRanges() {
  return forEachDataLine(MPS_RANGES, [&](const char *line) {
    const int nFields = mpsLayoutFields(line);
    const MpsFields f(line);
    // The first row of a line must be a known constraint, or the load ends; a second one that is
    // unknown or the objective is passed over.
    const int32_t first = (nFields == 3 || nFields == 5) && !isObjective(f[1]) ? rows_.lookup(f[1]) : -1;
    if (first < 0) {
      logMessage(zc_, "ERROR: Uncorrect RANGE in MPS file %s.\n", line);
      return 32;
    }
    double values[2] = {0.0, 0.0};
    for (int p = 0; p < (nFields - 1) / 2; ++p) {
      if (int rc = number(f[2 * p + 2], &values[p])) return rc;
    }
    applyRange(first, values[0]);
    if (nFields == 5 && !isObjective(f[3])) {
      const int32_t second = rows_.lookup(f[3]);
      if (second >= 0) applyRange(second, values[1]);
    }
    return 0;
  });
}

// The reader is a temporary inside the guarded call, so its buffers are released on every way out,
// also when an allocation failure unwinds and becomes -503.
int loadMpsFile(ZV_context *zc, const char *filename) {
  return mpsFileCall(zc, "ZV_load_mps_file", filename, [&] { return MpsReader(zc, filename).run(); });
}

extern "C" {

ZV_API int ZV_load_mps_file(ZV_context_ptr zc, const char *filename) { return loadMpsFile(zc, filename); }

}  // extern "C"
