// The saved point of a restart without cone identification. Layout (n =
// pre_n, m = pre_m): x [0,n); constraint slacks (a cone constraint: the
// determinant of its block) [n,n+m); lower and upper bound slacks; the
// constraint multipliers [3n+m,3n+2m); lower and upper bound multipliers;
// then 2 coneSize entries per cone from 5n+2m+2 coneStart (primal block
// first). Entries the save does not write hold kUnsaved, and the restore
// leaves the first-run value where it finds one.
#include "interior/cones/cone_restart_point.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "interior/barrier_init.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_kernels.h"
#include "presolve/problem/classify.h"

namespace {

constexpr double kUnsaved = -DBL_MAX;
constexpr double kRestartMuFloor = 1e-6;
constexpr double kRestartMuCap = 1.0;
constexpr double kMuPowExponent = 0.4;
constexpr int32_t kLowerSide = 1;

struct Segments {
  int64_t n, m;
  int64_t slack() const { return n; }
  int64_t lowerSlack() const { return n + m; }
  int64_t upperSlack() const { return 2 * n + m; }
  int64_t multiplier() const { return 3 * n + m; }
  int64_t lowerMult() const { return 3 * n + 2 * m; }
  int64_t upperMult() const { return 4 * n + 2 * m; }
  int64_t cones() const { return 5 * n + 2 * m; }
};

Segments segmentsOf(const ZV_context *zc) { return {zc->pre_n, zc->pre_m}; }

// The array holds the cone save and the switch's return point alike.
void allocRestartPoint(ZV_context *zc, int64_t coneLen) {
  BarrierState *bs = zc->barrierState;
  BarrierRestartState &rs = bs->restart;
  if (rs.restartPointKeep == 0) {
    freeDoubles(&rs.restartPoint);
    rs.restartPointLen = 0;
  }
  const int64_t len = std::max({coneLen, bs->switchSaveLen, int64_t{bs->numPrimal}, int64_t{1}});
  if (rs.restartPointLen < len) {
    allocDoubles(zc, &rs.restartPoint, static_cast<uint64_t>(len));
    rs.restartPointLen = len;
  }
  rs.restartPointKeep = 1;
  std::fill(rs.restartPoint, rs.restartPoint + rs.restartPointLen, kUnsaved);
}

// Presolved constraint of each inequality and equality row (-1 for none).
void writeRowsAndBounds(ZV_context *zc, double *p) {
  const BarrierState *bs = zc->barrierState;
  const Segments sg = segmentsOf(zc);
  std::copy(bs->x, bs->x + zc->pre_n, p);
  const int32_t exactRows = bs->numEqRows + bs->numIneqRows;
  for (int32_t c = 0; c < zc->pre_m; ++c) {
    const int32_t row = bs->conRow[c];
    if (row < 0 || row >= exactRows) continue;
    if (row >= bs->numEqRows) p[sg.slack() + c] = bs->x[bs->numVars + row - bs->numEqRows];
    p[sg.multiplier() + c] = bs->lambda[row];
  }
  const int32_t slack0 = bs->numVars + bs->numIneqRows + bs->cones.coneDim;
  const int32_t mult0 = bs->numConRows + bs->numFixed;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    const int32_t j = bs->boundVar[k];
    if (j >= zc->pre_n) continue;
    const bool lower = bs->boundSide[k] == kLowerSide;
    p[(lower ? sg.lowerSlack() : sg.upperSlack()) + j] = bs->x[slack0 + k];
    p[(lower ? sg.lowerMult() : sg.upperMult()) + j] = bs->lambda[mult0 + k];
  }
}

// Primal blocks of the L2-norm cones, their determinants as slacks and
// multipliers of their constraints.
void writeCones(ZV_context *zc, double *p, double *det) {
  BarrierState *bs = zc->barrierState;
  const ConeData &cd = bs->cones;
  const Segments sg = segmentsOf(zc);
  SOConeDet(zc, cd.coneS, det);
  for (int32_t i = 0; i < cd.numCones; ++i) {
    if (cd.coneKind[i] != CONE_L2NORM) continue;
    const int32_t c = cd.coneCon[i], start = cd.coneStart[i], size = cd.coneSize[i];
    std::copy(cd.coneS + start, cd.coneS + start + size, p + sg.cones() + 2 * int64_t{start});
    p[sg.slack() + c] = det[i];
    double lambda = size > 1 ? -cd.coneS[start + 1] / cd.coneZ[start + 1] : bs->mu;
    lambda = std::isfinite(lambda) ? std::max(lambda, bs->mu) : bs->mu;
    p[sg.multiplier() + c] = lambda;
    if (zc->pre_l != nullptr) zc->pre_l[c] = lambda;
  }
}

double savedOr(double saved, double current) { return saved == kUnsaved ? current : saved; }

}  // namespace

void saveConeRestartPoint(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierRestartState &rs = bs->restart;
  rs.numRestartCones = 0;
  const ConeData &cd = bs->cones;
  if (cd.numCones == 0 || bs->restartKind != RESTART_CONE_REBUILD) return;
  const Segments sg = segmentsOf(zc);
  allocRestartPoint(zc, sg.cones() + 2 * int64_t{cd.coneDim});
  writeRowsAndBounds(zc, rs.restartPoint);
  double *det = nullptr;
  allocDoubles(zc, &det, static_cast<uint64_t>(cd.numCones));
  writeCones(zc, rs.restartPoint, det);
  freeDoubles(&det);
  rs.restartMu = bs->mu;
}

void pickSOConeConsForRestart(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->restart.numRestartCones = 0;
  if (bs->cones.numCones == 0 || bs->restartKind != RESTART_CONE_REBUILD) return;
  ++bs->restartCount;
  saveConeRestartPoint(zc);
}

void rebuildRestartCones(ZV_context *zc) {
  // No cone is kept as a cone, so the run has none (resetConeData cleared the counts).
  zc->numConesIdentified = zc->barrierState->restart.numRestartCones;
}

void restoreRestartPoint(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierRestartState &rs = bs->restart;
  const double *p = rs.restartPoint;
  if (p == nullptr) return;
  const Segments sg = segmentsOf(zc);
  const ConeData &cd = bs->cones;
  double *x = bs->x;
  for (int32_t j = 0; j < zc->pre_n; ++j) x[j] = zc->pre_x[j] = savedOr(p[j], x[j]);
  const double mu = std::min(std::max(rs.restartMu, kRestartMuFloor), kRestartMuCap);
  bs->mu = bs->muStep = bs->muPrev = mu;
  bs->muPow = std::pow(mu, kMuPowExponent);
  const int64_t blocks = sg.cones();
  const int32_t aux0 = bs->numVars - cd.reformRows;
  for (int32_t j = 0; j < cd.numReformulated; ++j) {
    const int64_t from = blocks + 2 * int64_t{cd.reformStart[j]};
    for (int32_t t = 0; t < cd.reformSize[j] && from + t < rs.restartPointLen; ++t) {
      double &v = x[aux0 + cd.reformStart[j] + t];
      v = savedOr(p[from + t], v);
    }
  }
  for (int32_t i = 0; i < cd.numCones; ++i) {
    const int64_t from = blocks + 2 * int64_t{cd.coneStart[i]};
    for (int32_t t = 0; t < cd.coneSize[i] && from + t < rs.restartPointLen; ++t) {
      cd.coneS[cd.coneStart[i] + t] = savedOr(p[from + t], cd.coneS[cd.coneStart[i] + t]);
    }
  }
  // Slacks the save did not write (the bound rows of auxiliary variables
  // among them) follow the first-run rule at the restored variables.
  slacksFromIterate(zc, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->conType, bs->boundVar,
                    zc->resolvedBarSlackboundpush, bs->boundSide, bs->boundValue, x);
  // Every restored slack keeps at least mu: a slack saved at 0 would put the
  // restarted run on the boundary.
  auto restore = [mu](double saved, double &slack) {
    if (saved != kUnsaved) slack = std::max(mu, std::fabs(saved));
  };
  for (int32_t c = 0; c < zc->pre_m; ++c) {
    const int32_t kind = zc->conType[c], row = bs->conRow[c];
    const bool oneSided = kind == BOUND_LOWER || kind == BOUND_UPPER;
    if (row < bs->numEqRows || (!oneSided && kind != kConTypeConeToQuad)) continue;
    restore(p[sg.slack() + c], x[bs->numVars + row - bs->numEqRows]);
  }
  double *boundSlack = x + bs->numVars + bs->numIneqRows + cd.coneDim;
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    const int32_t j = bs->boundVar[k];
    if (j >= zc->pre_n) continue;
    restore(p[(bs->boundSide[k] == kLowerSide ? sg.lowerSlack() : sg.upperSlack()) + j], boundSlack[k]);
  }
  // The point has been read: a later save starts afresh.
  rs.restartPointKeep = 0;
}

void restoreRestartConeDuals(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  BarrierRestartState &rs = bs->restart;
  const ConeData &cd = bs->cones;
  const double *p = rs.restartPoint;
  if (p != nullptr && rs.restartPointKeep != 0) {
    const int64_t blocks = segmentsOf(zc).cones();
    for (int32_t i = 0; i < cd.numCones; ++i) {
      const int64_t from = blocks + 2 * int64_t{cd.coneStart[i]} + cd.coneSize[i];
      for (int32_t t = 0; t < cd.coneSize[i] && from + t < rs.restartPointLen; ++t) {
        cd.coneZ[cd.coneStart[i] + t] = savedOr(p[from + t], cd.coneZ[cd.coneStart[i] + t]);
      }
    }
    freeDoubles(&rs.restartPoint);
    rs.restartPointLen = 0;
    rs.restartPointKeep = 0;
  }
}
