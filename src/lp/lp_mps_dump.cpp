// Fixed-column MPS dump of the LP subproblem: rows C<i> (equality rows E,
// the others G, right-hand side the row lower bound), columns X<j> with
// their cost in row OBJ, lower and upper bounds of the step columns and the
// lower bound of the elastic columns. Values keep six digits ("%12g").
#include "lp/lp_mps_dump.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "activeset/active_set_state.h"
#include "lp/lp_subproblem.h"
#include "output/message.h"

namespace {

// Up to six digits a name fills a field of 10 characters.
constexpr int kNameField = 9;
constexpr int kMinNamePad = 3;

const char *const kObjField = "OBJ       ";

// Writes (name, value) pairs two to a line; `lead` opens each line.
class PairLines {
 public:
  PairLines(FILE *f, std::string lead) : f_(f), lead_(std::move(lead)) {}
  void add(const std::string &name, double value) {
    if (open_) {
      std::fprintf(f_, "   %s%12g\n", name.c_str(), value);
    } else {
      std::fprintf(f_, "%s%s%12g", lead_.c_str(), name.c_str(), value);
    }
    open_ = !open_;
  }
  void close() {
    if (open_) std::fputc('\n', f_);
    open_ = false;
  }

 private:
  FILE *f_;
  std::string lead_;
  bool open_ = false;
};

void writeLp(FILE *f, const std::string &name, const ZV_context *zc, const ActiveSetState *as) {
  const LpSubproblem &lp = as->lp;
  const int32_t n = zc->pre_n, ncols = as->lpCols, nrows = as->lpRows, mEq = as->rows.nEq;
  std::fprintf(f, "*   DUMP LP SUBPROBLEM IN MPS FORMAT\n");
  std::fprintf(f, "*   5         15        25             40        50\n");
  std::fprintf(f, "NAME          %s\n", name.c_str());
  std::fprintf(f, "ROWS\n N  OBJ\n");
  for (int32_t i = 0; i < nrows; ++i) std::fprintf(f, " %c  C%d\n", i < mEq ? 'E' : 'G', i);
  std::fprintf(f, "COLUMNS\n");
  for (int32_t j = 0; j < ncols; ++j) {
    PairLines lines(f, "    " + mpsDumpNameField('X', j));
    lines.add(kObjField, lp.cost[j]);
    for (int64_t p = as->lpMatStart[j]; p < as->lpMatStart[j + 1]; ++p) {
      lines.add(mpsDumpNameField('C', as->lpMatIndex[p]), lp.values[p]);
    }
    lines.close();
  }
  std::fprintf(f, "RHS\n");
  PairLines rhs(f, "    RHS       ");
  for (int32_t i = 0; i < nrows; ++i) rhs.add(mpsDumpNameField('C', i), lp.rowLower[i]);
  rhs.close();
  std::fprintf(f, "BOUNDS\n");
  for (int32_t j = 0; j < ncols; ++j) {
    const std::string column = mpsDumpNameField('X', j);
    std::fprintf(f, " LO BND       %s%12g\n", column.c_str(), lp.colLower[j]);
    if (j < n) std::fprintf(f, " UP BND       %s%12g\n", column.c_str(), lp.colUpper[j]);
  }
  std::fprintf(f, "ENDATA\n");
}

}  // namespace

std::string mpsDumpNameField(char prefix, int32_t index) {
  std::string name = prefix + std::to_string(index);
  const int digits = static_cast<int>(name.size()) - 1;
  name.append(static_cast<size_t>(std::max(kMinNamePad, kNameField - digits)), ' ');
  return name;
}

std::string lpDumpFileName(const ZV_context *zc) {
  const ActiveSetState *as = zc->activeSetState;
  char name[64];
  std::snprintf(name, sizeof name, "LP_%d_%d_%d.mps", as->iterationCount + 1, as->lp.iterLpSolves + 1,
                as->lp.parametricSolves);
  return name;
}

void dumpLpMps(ZV_context *zc) {
  const std::string name = lpDumpFileName(zc);
  FILE *f = openOutdirFile(zc, name.c_str(), 1, 0);
  if (f == nullptr) {
    logMessage(zc, "*** Could not open '%s' for output.\n", name.c_str());
    return;
  }
  writeLp(f, name, zc, zc->activeSetState);
  std::fclose(f);
}
