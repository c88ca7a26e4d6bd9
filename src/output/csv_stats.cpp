/*
 * Produces a semicolon-separated statistics table with fixed columns first, then one column per
 * printable option. The stream lives in the csvFile field of a context: it is opened, given its
 * header, extended by a line per solve and closed, and the writers return at once while it is
 * null. Header and lines walk the same id range through optionColumn, which keeps names and values
 * aligned. A line takes its values from the solved context but its stream from the owner, so
 * several contexts can share one table.
 */
#include "output/csv_stats.h"

#include <cmath>
#include <cstring>

#include "linalg/timers.h"
#include "options/param_table.h"
#include "output/message.h"
#include "output/release.h"

namespace {

constexpr const char kDefaultCsvName[] = "zorvan_solve.csv";
constexpr const char kFixedHeader[] =
    "zvl_version;os;minimize;pb_type;pb_obj;pb_n;pb_m;pb_nbb;pb_nba;pb_nbba;pb_nfixed;pb_nfree;"
    "pb_bin;pb_int;pb_mleq;pb_mqeq;pb_mnleq;pb_mlineq;pb_qineq;pb_mnlineq;pb_mrange;pb_mcomps;"
    "pb_nnzJ;pb_nnzH;pb_nres;pb_nnzResJ;pb_size;pb_densJ;pb_densH;slv_rc;slv_obj;slv_feas;"
    "slv_absfeas;slv_relfeas;slv_absopt;slv_relopt;slv_niter;slv_ncg;slv_feval;slv_gradeval;"
    "slv_hesseval;slv_hessveceval;slv_nodes;slv_realtime;slv_cputime;slv_evaltime;";
constexpr int32_t kFirstOptionId = 1001;
constexpr int32_t kLastOptionId = 3005;
constexpr size_t kParamNameBuffer = 200;
constexpr int kTimerSlotEvaluations = 5;

// The option of an id column: looked up by id (announcing a retired id),
// then again by its name; none for ids without a row, over-long names and
// string options.
const ParamDef *optionColumn(ZV_context *zc, int32_t id) {
  // The row found by name is the one handed back, so its id, type and slot decide what the column
  // shows.
  const ParamDef *byId = paramRowById(zc, id);
  if (byId == nullptr || std::strlen(byId->name) >= kParamNameBuffer) return nullptr;
  const ParamDef *row = findParamRowByName(zc, byId->name);
  return row == nullptr || row->type == PARAM_STRING ? nullptr : row;
}

// Integer options whose column shows the value resolved for the solve.
bool resolvedOptionValue(const ZV_context *zc, int32_t id, int32_t *value) {
  // On false, value is left untouched and the caller reads the stored option instead.
  switch (id) {
    case 1003: *value = zc->resolvedAlgorithm; return true;
    case 1004: *value = zc->resolvedBarMurule; return true;
    case 1009: *value = zc->resolvedBarInitpt; return true;
    case 1014: *value = zc->resolvedMaxit; return true;
    case 1049: *value = zc->resolvedBarPenaltyrule; return true;
    case 1050: *value = zc->resolvedBarPenaltycons; return true;
    case 1057: *value = zc->resolvedLinsolver; return true;
    case 1061: *value = zc->resolvedBarSwitchrule; return true;
    case 1092: *value = zc->resolvedActQpalg; return true;
    case 1095: *value = zc->resolvedLinesearch; return true;
    default: return false;
  }
}

// Tolerances whose column shows the value resolved for the solve; 0 until
// one was resolved (resolved tolerances left automatic are positive).
double resolvedToleranceValue(const ZV_context *zc, int32_t id) {
  // Zero covers both an id without a resolved field and a tolerance not resolved yet;
  // writeOptionValue tests for a positive value and otherwise prints the stored option.
  switch (id) {
    case 1022: return zc->resolvedFeastol;
    case 1023: return zc->resolvedFeastolAbs;
    case 1027: return zc->resolvedOpttol;
    case 1028: return zc->resolvedOpttolAbs;
    default: return 0.0;
  }
}

// Expects a row from optionColumn: string rows are filtered out there, and what is not a float is
// read here as int32_t. For id 1022, a resolvedFeastol of 1e-6 prints "1.000000e-06;", while 0
// prints the option as stored.
void writeOptionValue(FILE *file, ZV_context *zc, const ParamDef *row) {
  if (row->type == PARAM_FLOAT) {
    const double resolved = resolvedToleranceValue(zc, row->id);
    std::fprintf(file, "%e;", resolved > 0.0 ? resolved : *optionSlotAs<double>(&zc->options, row->slot));
    return;
  }
  int32_t value = 0;
  if (!resolvedOptionValue(zc, row->id, &value)) value = *optionSlotAs<int32_t>(&zc->options, row->slot);
  std::fprintf(file, "%d;", value);
}

// The first match wins, so the order matters: a linear model with integer variables is reported as
// "lp", and "minlp" is reached only when none of the earlier flags is set. The semicolon is part
// of the returned text.
const char *problemTypeField(const ZV_context *zc) {
  if (zc->leastSquares != 0) return "lsq;";
  if (zc->pre_isLinear != 0) return "lp;";
  if (zc->pre_isQuadratic != 0) return "qp;";
  if (zc->pre_isQcqp != 0) return "qcqp;";
  if (zc->probClass.nInteger + zc->probClass.nBinary > 0) return "minlp;";
  return "nlp;";
}

// Counts enter the densities in single precision. The quotient 0/0 of an
// empty model is written as "nan" whatever sign the division gave it.
double density(int64_t count, double denominator) {
  // Float has a 24-bit significand, so a count of 16777217 enters as 16777216.
  const double quotient = static_cast<double>(static_cast<float>(count)) / denominator;
  return std::isnan(quotient) ? std::copysign(quotient, 1.0) : quotient;
}
double asFloat(int32_t count) { return static_cast<double>(static_cast<float>(count)); }

// Fills the columns zvl_version to pb_densH. The order of the prints must follow kFixedHeader,
// since nothing else ties a value to its name.
void writeModelFields(FILE *file, const ZV_context *zc) {
  const ProblemClassCounts &k = zc->probClass;
  char release[8];
  // The eight-byte buffer cuts the release text to seven characters.
  std::snprintf(release, sizeof release, "%s", ZV_RELEASE_NUMBER);
  std::fprintf(file, "%s;linux;%s%s%d;", release, zc->objGoal == 1 ? "-1;" : "1;", problemTypeField(zc),
               zc->objType);
  std::fprintf(file, "%d;%d;", zc->app_n, zc->app_m);
  std::fprintf(file, "%d;%d;%d;%d;%d;%d;%d;", k.nBoundedBelow, k.nBoundedAbove, k.nBoundedBoth,
               k.nFixed, k.nFree, k.nBinary, k.nInteger);
  std::fprintf(file, "%d;%d;%d;%d;%d;%d;%d;%d;", k.nLinEq, k.nQuadEq, k.nGenEq, k.nLinIneq,
               k.nQuadIneq, k.nGenIneq, k.nRanged, zc->app_ncc);
  std::fprintf(file, "%lld;%lld;", static_cast<long long>(zc->app_nnzJ),
               static_cast<long long>(zc->app_nnzH));
  // Both columns are written in either case; leaving them out would shift the later values against
  // the header.
  if (zc->leastSquares != 0) {
    std::fprintf(file, "%d;%lld;", zc->rsd_n, static_cast<long long>(zc->rsd_nnzJ));
  } else {
    std::fprintf(file, "0;0;");
  }
  const double n = asFloat(zc->app_n);
  std::fprintf(file, "%d;", zc->app_n + zc->app_m);
  // The Hessian is measured against one triangle with its diagonal: for n = 4 that is 0.5 * 4 * 5
  // = 10 entries, so 5 nonzeros give 0.5. Multiplying as doubles keeps m * n clear of 32-bit
  // overflow.
  std::fprintf(file, "%12.5f;%12.5f;", density(zc->app_nnzJ, asFloat(zc->app_m) * n),
               density(zc->app_nnzH, 0.5 * n * (n + 1.0)));
}

void writeResultFields(FILE *file, const ZV_context *zc, int rc, double objective, double absFeas,
                       double relFeas, double absOpt, double relOpt) {
  const bool integer = zc->probClass.nInteger + zc->probClass.nBinary > 0;
  // With integer variables, feasible means that an incumbent was found; otherwise the flag of the
  // final point is printed as it is.
  const int feasible = integer ? (zc->mipIncumbentFound != 0 ? 1 : 0) : zc->pointIsFeasible;
  std::fprintf(file, "%d;%22.14e;%d;", rc, objective, feasible);
  std::fprintf(file, "%8.2e;%8.2e;%8.2e;%8.2e;", absFeas, relFeas, absOpt, relOpt);
  std::fprintf(file, "%d;%d;%d;%d;%d;%d;", zc->nIters, zc->nCGIters, zc->nFCEvals, zc->nGAEvals,
               zc->nHEvals, zc->nHVEvals);
  std::fprintf(file, "%d;", integer ? zc->mipNumNodes : 0);
  // Without a timer block the three time columns are written as zero, so the line keeps its
  // length.
  const TimerBlock *tb = zc->timers;
  const double wall = tb != nullptr ? timerElapsed(tb, 0) : 0.0;
  const double cpu = tb != nullptr ? cpuTimerElapsed(tb, 0) : 0.0;
  const double eval = tb != nullptr ? tb->wallTotal[kTimerSlotEvaluations] : 0.0;
  std::fprintf(file, "%12.5f;%10.3f;%12.5f;", wall, cpu, eval);
}

}  // namespace

void openCsvFile(ZV_context *zc) {
  if (zc->options.out_csvinfo == 0 || zc->csvFile != nullptr) return;
  const char *name = zc->options.out_csvname != nullptr ? zc->options.out_csvname : kDefaultCsvName;
  zc->csvFile = openOutdirFile(zc, name, 1, 0);
  // A failed open is only logged. csvFile stays null, which turns the later header and line calls
  // into no-ops.
  if (zc->csvFile == nullptr) logMessage(zc, "*** Could not open '%s' for output.\n", name);
}

void writeCsvHeader(ZV_context *zc) {
  FILE *file = zc->csvFile;
  if (file == nullptr) return;
  std::fputs(kFixedHeader, file);
  for (int32_t id = kFirstOptionId; id <= kLastOptionId; ++id) {
    if (const ParamDef *row = optionColumn(zc, id)) std::fprintf(file, "opt_%s;", row->name);
  }
  std::fputc('\n', file);
  // Flushing hands the finished line to the system, so it does not wait in the stream buffer until
  // the file is closed.
  std::fflush(file);
}

void writeCsvLine(ZV_context *owner, ZV_context *zc, int rc, double objective, double absFeas,
                  double relFeas, double absOpt, double relOpt) {
  FILE *file = owner->csvFile;
  if (file == nullptr) return;
  // Model fields, result fields and options must come in this order to match the header.
  writeModelFields(file, zc);
  writeResultFields(file, zc, rc, objective, absFeas, relFeas, absOpt, relOpt);
  for (int32_t id = kFirstOptionId; id <= kLastOptionId; ++id) {
    if (const ParamDef *row = optionColumn(zc, id)) writeOptionValue(file, zc, row);
  }
  std::fputc('\n', file);
  std::fflush(file);
}

void closeCsvFile(ZV_context *zc) {
  if (zc->csvFile == nullptr) return;
  std::fclose(zc->csvFile);
  // Clearing the pointer makes a second close harmless and lets openCsvFile open a file again.
  zc->csvFile = nullptr;
}
