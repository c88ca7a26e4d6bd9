// Pushes the slacks, the inequality multipliers and the cone blocks of a
// trial point into the interior at the end of the initial-point phase: each
// moves by
// min(1e12, 2 v + 1), v the largest violation of its kind, and never below
// its current value.
#include <algorithm>
#include <cmath>

#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr double kShiftMax = 1e12;

double shiftFor(double violation) { return std::min(kShiftMax, 2.0 * violation + 1.0); }

// Slack positions of the inequality and bound slacks (cones excluded), with
// whether the slack keeps its current value.
template <typename Fn>
void forEachSlack(const ZV_context *zc, Fn fn) {
  const BarrierState *bs = zc->barrierState;
  const bool stay = bs->feasModeAllowed != 0 && bs->feasMode != 0;
  for (int32_t i = 0; i < bs->numIneqRows; ++i) fn(ineqSlackBegin(bs) + i, bs->numEqRows + i, stay);
  const int32_t ordinary = bs->numBoundRows - bs->numPenaltyVars - 2 * bs->numRelaxedEq - bs->cones.numReformulated;
  for (int32_t j = 0; j < bs->numBoundRows; ++j) {
    const int32_t v = bs->boundVar[j];
    const bool honour = v < zc->pre_n && bs->varHonorBounds[v] == 1;
    const bool penaltyRow = j >= ordinary && j < ordinary + bs->numPenaltyVars;
    fn(boundSlackBegin(bs) + j, boundRowBegin(bs) + j, stay || honour || penaltyRow);
  }
}

// out's cone blocks := base + step, each head then raised to
// sqrt(head^2 + S^2), S the shift for the largest violation
// ||tail||^2 - head^2 of the moved blocks.
void shiftConeBlocks(const ConeData &cd, const double *base, const double *step, double *out) {
  if (!coneBlocksPresent(cd)) return;
  double violation = 0.0;
  for (int32_t k = 0; k < cd.coneDim; ++k) out[k] = base[k] + step[k];
  for (int32_t i = 0; i < cd.numCones; ++i) {
    const double *b = out + cd.coneStart[i];
    double tail = 0.0;
    for (int32_t r = 1; r < cd.coneSize[i]; ++r) tail += b[r] * b[r];
    violation = std::max(violation, tail - b[0] * b[0]);
  }
  const double shift = shiftFor(violation);
  for (int32_t i = 0; i < cd.numCones; ++i) {
    double &head = out[cd.coneStart[i]];
    head = std::sqrt(head * head + shift * shift);
  }
}

}  // namespace

void shiftSlacks(ZV_context *zc, double *trial, const double *step, const double *dualStep, double *multOut,
                 const double *current, int mode) {
  const BarrierState *bs = zc->barrierState;
  if (mode == 2 || mode == 3) {
    double vl = 0.0;
    forEachSlack(zc, [&](int32_t, int32_t row, bool) { vl = std::max(vl, -(bs->lambda[row] + dualStep[row])); });
    const double shift = shiftFor(vl);
    forEachSlack(zc, [&](int32_t, int32_t row, bool) {
      multOut[row] = std::max(bs->lambda[row] + dualStep[row] + shift, bs->lambda[row]);
    });
    const int32_t coneRows = bs->numEqRows + bs->numIneqRows;
    shiftConeBlocks(bs->cones, bs->lambda + coneRows, dualStep + coneRows, multOut + coneRows);
  }
  if (mode == 1 || mode == 3) {
    double vs = 0.0;
    forEachSlack(zc, [&](int32_t pos, int32_t, bool) { vs = std::max(vs, -(current[pos] * (1.0 + step[pos]))); });
    const double shift = shiftFor(vs);
    const bool debug = zc->options.debug == ZV_DEBUG_PROBLEM;
    forEachSlack(zc, [&](int32_t pos, int32_t, bool keep) {
      trial[pos] = keep ? current[pos] : std::max(current[pos] * (1.0 + step[pos]) + shift, current[pos]);
      if (debug && trial[pos] <= 0.0) logMessage(zc, "ERROR: non-positive slack: %d, %g\n", pos, trial[pos]);
    });
    const int32_t cone = coneBlockBegin(bs);
    shiftConeBlocks(bs->cones, current + cone, step + cone, trial + cone);
  }
}
