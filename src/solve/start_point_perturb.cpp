// Random perturbation of a start point and the constraint-consensus move
// toward feasibility.
#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/random.h"
#include "linalg/tolerance.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/start_point.h"
#include "solve/start_point_eval.h"

namespace {

constexpr double kMinMove = 0.1;       // shorter violation moves are ignored
constexpr double kMinConsensus = 1e-3;  // a shorter consensus vector stops the move

double currentFeasError(ZV_context *zc) { return feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr); }

// Per-variable sums and counts of the violation moves of one round.
struct Consensus {
  std::vector<double> sum;
  std::vector<int32_t> count;
  int32_t violations = 0;
  void add(int32_t j, double v) {
    sum[j] += v;
    ++count[j];
  }
};

// For a violated row a, the move is the shortest that closes the gap of the linearised constraint:
// the gap times a over the squared norm of a. For x + y >= 4 at (0, 0) the gap is 4, the squared
// norm 2 and the step 2, so each variable is asked to move by 2.
void addConstraintMoves(ZV_context *zc, Consensus *cs) {
  const double range = zc->options.bndrange;
  std::vector<double> norm2(zc->app_m, 0.0);
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) norm2[zc->app_jacIndexCons[k]] += zc->app_jac[k] * zc->app_jac[k];
  std::vector<double> step(zc->app_m, 0.0);  // f g / ||a||^2 of each violated row, 0 when skipped
  for (int32_t i = 0; i < zc->app_m; ++i) {
    const double c = zc->app_c[i], lo = zc->app_cLoBnds[i], up = zc->app_cUpBnds[i];
    double f = 0.0, g = 0.0;
    if (lo > -range && c < lo) {
      f = lo - c;
      g = 1.0;
    } else if (up < range && c > up) {
      f = c - up;
      g = -1.0;
    }
    // A row with a nearly zero gradient gives no usable direction, and dividing by its norm would
    // produce a huge step.
    if (f <= 0.0 || norm2[i] <= 1e-8 || f / std::sqrt(norm2[i]) <= kMinMove) continue;
    step[i] = f * g / norm2[i];
    ++cs->violations;
  }
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
    const int32_t i = zc->app_jacIndexCons[k];
    if (step[i] != 0.0) cs->add(zc->app_jacIndexVars[k], zc->app_jac[k] * step[i]);
  }
}

// Treats the product of the pair as a constraint to bring to zero. At (1, 1) the product is 1 and
// sq is 2, so h is -0.5 and each variable is asked to move by -0.5; that alone leaves a product of
// 0.25, since the step is linear.
void addPairMoves(ZV_context *zc, Consensus *cs) {
  const double *x = zc->app_x;
  for (int32_t k = 0; k < zc->app_ncc; ++k) {
    const int32_t p = zc->app_ccIndexList1[k], q = zc->app_ccIndexList2[k];
    const double prod = x[p] * x[q], sq = x[p] * x[p] + x[q] * x[q];
    if (prod <= 0.0 || sq <= 0.0) continue;
    const double h = -prod / sq;
    if (std::fabs(h) * std::sqrt(sq) <= kMinMove) continue;
    cs->add(p, h * x[q]);
    cs->add(q, h * x[p]);
    ++cs->violations;
  }
}

void addBoundMoves(ZV_context *zc, Consensus *cs) {
  const double range = zc->options.bndrange;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    const double x = zc->app_x[j], lo = zc->app_xLoBnds[j], up = zc->app_xUpBnds[j];
    double h = 0.0, sign = 0.0;
    if (up < range && x > up) {
      h = x - up;
      sign = -1.0;
    } else if (lo > -range && x < lo) {
      h = lo - x;
      sign = 1.0;
    }
    if (h <= kMinMove) continue;
    cs->add(j, h * sign);
    ++cs->violations;
  }
}

// Adds the consensus vector to app_x; false when the round ends the move
// (nothing violated or a negligible vector).
bool consensusStep(ZV_context *zc) {
  // The three collectors read one app_x together with the app_c and app_jac evaluated at it, so
  // app_x must not change until all have run.
  Consensus cs{std::vector<double>(zc->app_n, 0.0), std::vector<int32_t>(zc->app_n, 0)};
  addConstraintMoves(zc, &cs);
  addPairMoves(zc, &cs);
  addBoundMoves(zc, &cs);
  if (cs.violations == 0) return false;
  double norm2 = 0.0;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (cs.count[j] != 0) cs.sum[j] /= cs.count[j];
    norm2 += cs.sum[j] * cs.sum[j];
  }
  // Averaged moves can cancel, as +2 and -2 on one variable give 0, so the move can end here with
  // violations left.
  if (std::sqrt(norm2) <= kMinConsensus) return false;
  for (int32_t j = 0; j < zc->app_n; ++j) zc->app_x[j] += cs.sum[j];
  return true;
}

// The perturbed value of variable i within the tight bounds [lo, up].
double perturbedValue(double x, double lo, double up, double amplitude, double r) {
  const double w = up - lo;
  if (amplitude >= w) return lo + r * w;
  // The room is twice the distance to the bound on the side r points to, so an x within its bounds
  // stays there: x 1 in 0 to 10 with amplitude 4 gives 0 for r 0 and 2 for r 0.75.
  const double room = r < 0.5 ? 2.0 * (x - lo) : 2.0 * (up - x);
  return x + (r - 0.5) * std::min(amplitude, room);
}

void randomPerturbation(ZV_context *zc, double *x, double *work) {
  const int32_t k = zc->restartCount;
  // The restart count seeds the draws and also sets their size: for a point of norm 10 the
  // amplitude is 0.02, 0.1 and 0.5 at counts 1, 2 and 3, and the exponent stops growing at 10.
  int32_t state = k;
  double norm2 = 0.0;
  for (int32_t i = 0; i < zc->app_n; ++i) norm2 += x[i] * x[i];
  const double amplitude =
      std::min(1e6, std::max(1.0, std::sqrt(norm2))) * 0.002 * std::pow(5.0, std::min(k - 1, 10));
  const double *lo = tightLowerBounds(zc), *up = tightUpperBounds(zc);
  for (int32_t i = 0; i < zc->app_n; ++i) {
    if (relativeEqual(lo[i], up[i], 0x1p-51) != 0) {
      work[i] = up[i];
    } else {
      work[i] = perturbedValue(x[i], lo[i], up[i], amplitude, randomUniform(&state));
    }
  }
  // The evaluation can expand eliminated values into app_x, so work keeps the perturbed point as
  // drawn for the copy into x.
  std::copy(work, work + zc->app_n, zc->app_x);
  const int code = evaluatePointFCGA(zc, zc->app_x);
  // Relies on an iterate saved by the caller. With a saved error of 0 any violation rejects the
  // perturbed point, and x stays as it was.
  if (code != 0 || currentFeasError(zc) > 1000.0 * zc->savedIterate.feasErr) {
    restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                   zc->app_objGrad, zc->app_jac);
  } else {
    std::copy(work, work + zc->app_n, x);
  }
}

}  // namespace

int consensusFeasibilityMove(ZV_context *zc, const double *x, double *out) {
  if (zc->leastSquares != 0) return -1;
  const bool quadratic = zc->pre_isLinear != 0 || zc->pre_isQuadratic != 0 || zc->pre_isQcqp != 0;
  const int32_t limit = quadratic ? 50 : 25;
  if (x != zc->app_x) std::copy(x, x + zc->app_n, zc->app_x);
  projectIntoBounds(zc, 1, zc->app_x);
  int code = evaluatePointFCGA(zc, zc->app_x);
  if (code != 0) return -1;
  double e = currentFeasError(zc);
  for (int32_t k = 0; k < limit;) {
    const bool moved = consensusStep(zc);
    // Projection and evaluation run even when the step reports no move, so that app_x and the
    // evaluated arrays belong together when the loop ends.
    projectIntoBounds(zc, 1, zc->app_x);
    code = evaluatePointFCGA(zc, zc->app_x);
    if (code != 0 || !moved || startPhaseOver(zc)) break;
    const double next = currentFeasError(zc);
    // A blow-up ends the rounds but does not take the point back; perturbAndKeepBetter compares
    // the outcome with the saved point.
    if (next > 1e10 * e) break;
    e = next;
    ++k;
  }
  if (out != zc->app_x) std::copy(zc->app_x, zc->app_x + zc->app_n, out);
  return code;
}

int perturbPoint(ZV_context *zc, int randomise, double *x, double *work) {
  if (randomise != 0) randomPerturbation(zc, x, work);
  const int result = consensusFeasibilityMove(zc, x, work);
  projectIntoBounds(zc, 0, work);
  return result;
}

int perturbAndKeepBetter(ZV_context *zc, double *x) {
  // The save comes first because the move overwrites app_x and the arrays evaluated there;
  // perturbPoint gets app_x as its work array, so the result lands in place.
  saveIterate(zc, zc->app_x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError, zc->absOptError,
              zc->app_f);
  const double p0 = penalisedObjective(zc, zc->app_f, zc->absFeasError);
  const int code = perturbPoint(zc, 0, x, zc->app_x);
  const double e1 = currentFeasError(zc);
  const double p1 = penalisedObjective(zc, zc->app_f, e1);
  // A failed move, or a worse (or undefined) value, keeps the saved point.
  if (code != 0 || !(p1 <= p0)) {
    restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, zc->app_x, zc->app_l, zc->app_c,
                   zc->app_objGrad, zc->app_jac);
  } else {
    zc->absFeasError = e1;
  }
  return 0;
}
