// The lift-and-project cut of one candidate: the membership LP of the split
// x_k <= pi0 or x_k >= pi0 + 1 solved by the dual simplex (at most three
// passes, nonlinear active constraints linearised at the two points of the
// combination before each further pass), the cut read from its duals and
// strengthened for the other integer variables. Outcome 0 with the cut
// stored, or 1 when the program cannot be loaded or a solve is not optimal.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/gomory_cuts.h"
#include "cuts/lift_project_cuts.h"
#include "cuts/lift_project_points.h"
#include "cuts/lift_project_program.h"
#include "linalg/timers.h"
#include "lp/clp_handle.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"

namespace {

constexpr int32_t kMaxPasses = 3;
constexpr double kMinImprovement = 0.001;  // of the objective from one pass to the next
constexpr double kLpTolerance = 1e-12;     // primal and dual tolerance of the membership LP
constexpr double kMinSeconds = 0.01;
constexpr int kSilentLogLevel = -1;
constexpr double kMinStrengthenWeight = 1e-8;     // u0 + u1 above it: strengthen
constexpr double kStrengthenDivisor = 0x1p-26;    // |u0 + u1| above it: divide by it
constexpr double kEndOfCombination = 1e-9;        // lambda this close to 0 or 1 ends the refinement

// The model's data of one candidate.
struct Candidate {
  ZV_context *ctx;
  const LiftProjectCall &call;
  LiftProjectData data;
  int32_t k;
  double pi0;
};

// The cut alpha . x <= rhs from the duals u of the program's rows.
void cutFromDuals(const Candidate &c, const LiftProjectRows &rows, const double u[], double alpha[], double *rhs) {
  const int32_t n = c.data.n, lambda = liftProjectLambda(c.data);
  WorkArray<double> sigma(c.ctx, n);
  std::fill(alpha, alpha + n, 0.0);
  std::fill(sigma.data(), sigma.data() + n, 0.0);
  double r = -(c.pi0 + 1.0) * u[1];
  for (int32_t row = 2; row < rows.rows(); ++row) {
    const bool second = row % 2 == 1;
    for (int32_t e = rows.start(row); e < rows.start(row + 1); ++e) {
      const int32_t col = rows.column(e);
      const double v = rows.value(e) * u[row];
      if (col < n) {
        if (second) {
          alpha[col] += v;
        } else {
          sigma[col] -= v;
        }
      } else if (col == lambda && second) {
        r -= v;
      }
    }
  }
  alpha[c.k] -= u[1];
  const int32_t *status = c.call.status;
  for (int32_t j = 0; j < n; ++j) {
    if (status[j] == LIFT_PROJECT_AT_BOUND) alpha[j] = std::min(alpha[j], sigma[j]);
  }
  const double weight = u[0] + u[1];
  if (weight > kMinStrengthenWeight && std::fabs(weight) > kStrengthenDivisor) {
    for (int32_t j = 0; j < n; ++j) {
      if (j == c.k || c.call.colTypes[j] == 0) continue;
      const double m = (alpha[j] - sigma[j]) / weight;
      alpha[j] = std::max(std::floor(m) * u[0] + sigma[j], alpha[j] - std::ceil(m) * u[1]);
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    if (status[j] != LIFT_PROJECT_AT_BOUND) continue;
    if (c.call.atUpper[j] == 0) {
      r += alpha[j] * c.call.fixedAt[j];
    } else {
      r -= alpha[j] * c.call.fixedAt[j];
      alpha[j] = -alpha[j];
    }
  }
  *rhs = r;
}

bool hasNonlinearActive(const ZV_context *ctx, const int32_t marks[]) {
  for (int32_t i = 0; i < ctx->pre_m; ++i) {
    if (marks[i] == 2) return true;
  }
  return false;
}

// The rows of the next pass, first and second row of each pair in turn, or
// false when the combination ends at a point or an evaluation fails.
bool refinementRows(const Candidate &c, const double primal[], LiftProjectRows &added) {
  ZV_context *ctx = c.ctx;
  const int32_t n = c.data.n;
  const double lambda = primal[liftProjectLambda(c.data)];
  if (!(lambda > kEndOfCombination && lambda < 1.0 - kEndOfCombination)) return false;
  WorkArray<double> x1(ctx, n), x2(ctx, n);
  for (int32_t j = 0; j < n; ++j) {
    const bool fixed = c.call.status[j] == LIFT_PROJECT_AT_BOUND;
    x1[j] = fixed ? c.call.fixedAt[j] : primal[j] / lambda;
    x2[j] = fixed ? c.call.fixedAt[j] : (c.call.xStar[j] - primal[j]) / (1.0 - lambda);
  }
  LiftProjectRows first(ctx), second(ctx);
  if (!liftProjectEvaluate(ctx, x1.data())) return false;
  liftProjectLinearisationRows(ctx, c.data, c.call, x1.data(), PairSide::First, first);
  if (!liftProjectEvaluate(ctx, x2.data())) return false;
  liftProjectLinearisationRows(ctx, c.data, c.call, x2.data(), PairSide::Second, second);
  for (int32_t r = 0; r < first.rows(); ++r) {
    for (const LiftProjectRows *from : {&first, &second}) {
      const int32_t b = from->start(r);
      added.add(from->columns() + b, from->values() + b, from->start(r + 1) - b, from->lower(r), from->upper(r));
    }
  }
  return true;
}

void appendRows(LiftProjectRows &rows, const LiftProjectRows &added, ClpHandle *h) {
  for (int32_t r = 0; r < added.rows(); ++r) {
    const int32_t b = added.start(r);
    rows.add(added.columns() + b, added.values() + b, added.start(r + 1) - b, added.lower(r), added.upper(r));
  }
  clpcAddRows(h, added.rows(), added.lowers(), added.uppers(), added.starts(), added.columns(), added.values());
}

double secondsLeft(const ZV_context *ctx) {
  const double limit = std::min(ctx->options.maxtime, ctx->options.maxtime_real);
  const double elapsed = ctx->timers != nullptr ? timerElapsed(ctx->timers, 0) : 0.0;
  return std::max(limit - elapsed, kMinSeconds);
}

// The program's model, deleted at scope exit.
struct ClpModel {
  ClpHandle *h;
  ClpModel() : h(clpcNewModel()) {}
  ~ClpModel() {
    if (h != nullptr) clpcDeleteModel(h);
  }
  ClpModel(const ClpModel &) = delete;
  ClpModel &operator=(const ClpModel &) = delete;
};

}  // namespace

int CUTSliftProjectCut(ZV_context *ctx, int32_t k, double pi0, const LiftProjectCall &call, LiftProjectSeam &seam) {
  const int32_t n = ctx->pre_n;
  const Candidate c{ctx, call, {n, call.xStar, call.status, call.fixedAt, call.atUpper}, k, pi0};
  LiftProjectRows rows(ctx);
  liftProjectBuildProgram(ctx, c.data, call, k, pi0, rows);
  ClpModel model;
  ClpHandle *h = model.h;
  if (h == nullptr || liftProjectLoad(ctx, c.data, rows, h) != 0) return 1;
  clpcSetLogLevel(h, kSilentLogLevel);
  clpcSetPrimalTolerance(h, kLpTolerance);
  clpcSetDualTolerance(h, kLpTolerance);
  const int32_t baseRows = rows.rows();
  for (int32_t r = 0; r < baseRows && r < call.warmStartLength; ++r) {
    if (call.warmStart[r] > 0) clpcSetRowStatus(h, r, call.warmStart[r] - 1);
  }
  const bool nonlinear = hasNonlinearActive(ctx, call.marks);
  WorkArray<double> alpha(ctx, n);
  double rhs = 0.0, previous = 0.0;
  for (int32_t pass = 1;; ++pass) {
    clpcSetMaximumSeconds(h, secondsLeft(ctx));
    const int rc = pass == 1 ? clpcInitialDualSolve(h) : clpcDual(h, 0);
    ++seam.solves;
    if (rc < 0 || clpcStatus(h) != 0) return 1;
    const double objective = clpcObjectiveValue(h);
    const double improvement = pass == 1 ? DBL_MAX : objective - previous;
    previous = objective;
    cutFromDuals(c, rows, clpcDualRowSolution(h), alpha.data(), &rhs);
    bool stop = pass >= kMaxPasses || improvement < kMinImprovement || !nonlinear;
    LiftProjectRows added(ctx);
    if (!stop) {
      if (pass == 1) {
        for (int32_t r = 0; r < baseRows && r < call.warmStartLength; ++r) call.warmStart[r] = clpcGetRowStatus(h, r) + 1;
      }
      stop = !refinementRows(c, clpcPrimalColumnSolution(h), added);
    }
    if (stop) {
      CUTSclearTinyCoefficients(ctx, alpha.data(), &rhs);  // a cut with a tiny coefficient left is stored as well
      CUTSstoreCut(ctx, alpha.data(), rhs, ctx->liftProjectRows, ctx->liftProjectRhs, &ctx->numLiftProjectCuts);
      return 0;
    }
    appendRows(rows, added, h);
  }
}
