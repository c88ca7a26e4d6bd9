/*
 * Turns a small barrier specification into the sparse data a preconditioner reads, and works out
 * reference answers by dense elimination. buildBarrierProblem fixes the row and column numbering
 * and fills the triplet lists. expectedProjection then rereads those same lists through
 * denseJacobian, assembles a reduced KKT matrix and passes it to denseSolve. denseFromRequest
 * serves tests that act as the host solver: it unpacks a factorisation request into the row-major
 * layout denseSolve takes.
 */
#include "linsys_fixtures.h"

#include <cmath>
#include <utility>

namespace linsys_test {

// Row starts and column indices are 0-based here. Repeated entries add up, and either triangle may
// be given, since an off-diagonal entry is written to both places: (2,0) with value 5 puts 5 at
// (2,0) and at (0,2).
std::vector<double> denseFromRequest(const LinsolverRequest &r) {
  const int n = r.size;
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int64_t p = r.rowStarts[i]; p < r.rowStarts[i + 1]; ++p) {
      const int j = r.indices[p];
      a[static_cast<size_t>(i) * n + j] += r.values[p];
      // A diagonal entry is its own mirror image, so adding it twice would double it.
      if (j != i) a[static_cast<size_t>(j) * n + i] += r.values[p];
    }
  }
  return a;
}

// Both arguments are taken by value because the elimination overwrites them; b ends up holding the
// solution. The matrix must be nonsingular, as pivots are divided by without a test.
std::vector<double> denseSolve(std::vector<double> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t c = 0; c < n; ++c) {
    size_t piv = c;
    // The row search is needed even for well-scaled input: KKT matrices have a zero block, and
    // [[0, 1], [1, 0]] has no usable first pivot without a swap.
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r * n + c]) > std::fabs(a[piv * n + c])) piv = r;
    for (size_t j = 0; j < n; ++j) std::swap(a[c * n + j], a[piv * n + j]);
    std::swap(b[c], b[piv]);
    for (size_t r = c + 1; r < n; ++r) {
      const double f = a[r * n + c] / a[c * n + c];
      for (size_t j = c; j < n; ++j) a[r * n + j] -= f * a[c * n + j];
      b[r] -= f * b[c];
    }
  }
  // The test comes before the decrement, so c runs from n - 1 down to 0 and the unsigned counter
  // is not compared after wrapping; n = 0 skips the loop.
  for (size_t c = n; c-- > 0;) {
    for (size_t j = c + 1; j < n; ++j) b[c] -= a[c * n + j] * b[j];
    b[c] /= a[c * n + c];
  }
  return b;
}

namespace {

void addEntry(BarrierProblem &p, int row, int col, double value) {
  p.jacRow.push_back(row);
  p.jacCol.push_back(col);
  p.jacValues.push_back(value);
}

}  // namespace

BarrierProblem buildBarrierProblem(const BarrierSpec &s) {
  BarrierProblem p;
  const int nEq = static_cast<int>(s.eqRows.size());
  const int nIneq = static_cast<int>(s.ineqRows.size());
  const int nFixed = static_cast<int>(s.fixedVars.size());
  // An equality can be violated in both directions and gets two penalty variables, an inequality
  // gets one. Each also has a lower bound, so nPen counts again in nBound and must match the pairs
  // appended to bounds below.
  const int nPen = s.penalise ? 2 * nEq + nIneq : 0;
  p.numVars = s.preN + nPen;
  const int nBound = static_cast<int>(s.bounds.size()) + nPen;
  const int numConRows = nEq + nIneq;
  p.numSlackRows = nIneq + nBound;
  p.numPrimal = p.numVars + p.numSlackRows;
  p.numDual = numConRows + nFixed + nBound;

  // Iterate, slacks and multipliers.
  p.x.resize(p.numPrimal);
  // Variables may be negative, but slacks start at 0.5 or more because expectedProjection divides
  // by them.
  for (int i = 0; i < p.numPrimal; ++i) p.x[i] = i < p.numVars ? 0.3 * i - 0.5 : 0.5 + 0.25 * i;
  p.lambda.resize(p.numDual);
  for (int i = 0; i < p.numDual; ++i) p.lambda[i] = 0.2 + 0.35 * i;

  // Entries in the barrier's order: constraint rows, penalty entries, fixed
  // rows, bound rows, inequality slacks, bound slacks.
  for (int i = 0; i < nEq; ++i)
    for (auto [c, v] : s.eqRows[i]) addEntry(p, i, c, v);
  for (int i = 0; i < nIneq; ++i)
    for (auto [c, v] : s.ineqRows[i]) addEntry(p, nEq + i, c, v);
  for (int i = 0; i < nEq && s.penalise; ++i) {
    addEntry(p, i, s.preN + 2 * i, 1.0);
    addEntry(p, i, s.preN + 2 * i + 1, -1.0);
  }
  for (int i = 0; i < nIneq && s.penalise; ++i) addEntry(p, nEq + i, s.preN + 2 * nEq + i, 1.0);
  for (int j = 0; j < nFixed; ++j) addEntry(p, numConRows + j, s.fixedVars[j], 1.0);
  std::vector<std::pair<int, int>> bounds = s.bounds;
  for (int t = 0; t < nPen; ++t) bounds.push_back({s.preN + t, 1});
  for (int k = 0; k < nBound; ++k)
    addEntry(p, numConRows + nFixed + k, bounds[k].first, bounds[k].second == 1 ? 1.0 : -1.0);
  for (int j = 0; j < p.numSlackRows; ++j) {
    // Slack rows skip the equality and fixed rows. With 1 equality, 2 inequalities, no fixed
    // variable and 2 bounds, j = 0..3 gives rows 1, 2, 3, 4.
    const int row = j < nIneq ? nEq + j : numConRows + nFixed + (j - nIneq);
    const int pos = p.numVars + j;
    // The slack column is scaled by the slack itself, so a row reads A g_x - s g_s = 0;
    // expectedProjection relies on this when it recovers g_s.
    addEntry(p, row, pos, -p.x[pos]);
    p.slackPos.push_back(pos);
    p.slackRow.push_back(row);
  }
  for (int i = 0; i < nEq; ++i) p.exactRows.push_back(i);
  for (int j = 0; j < nFixed; ++j) p.exactRows.push_back(numConRows + j);

  // The Hessian: upper and lower entries mixed, in reverse order.
  for (int i = s.preN - 1; i >= 0; --i)
    for (int j = 0; j <= i; ++j) {
      if (s.hess[i * s.preN + j] == 0.0) continue;
      // Each pair is stored once, in a triangle chosen by parity: (1,0) stays as row 1, column 0,
      // while (2,0) becomes row 0, column 2. A reader must therefore accept both.
      const bool upper = (i + j) % 2 == 0;
      p.hessRow.push_back(upper ? j : i);
      p.hessCol.push_back(upper ? i : j);
      p.hessValues.push_back(s.hess[i * s.preN + j]);
    }

  CgPrecondInput &in = p.input;
  in.numVars = p.numVars;
  in.numEqRows = nEq;
  in.numIneqRows = nIneq;
  in.coneDim = 0;
  in.reformRows = 0;
  in.numFixed = nFixed;
  in.numBoundRows = nBound;
  in.jacNnz = static_cast<int64_t>(p.jacValues.size());
  in.jacRow = p.jacRow.data();
  in.jacCol = p.jacCol.data();
  in.jacValues = p.jacValues.data();
  in.hessNnz = static_cast<int64_t>(p.hessValues.size());
  in.hessRow = p.hessRow.data();
  in.hessCol = p.hessCol.data();
  in.hessValues = p.hessValues.data();
  in.x = p.x.data();
  in.lambda = p.lambda.data();
  // input points into p's own vectors. Moving p keeps those buffers, but a copy's input would
  // still point into the original.
  return p;
}

std::vector<double> BarrierProblem::denseJacobian() const {
  std::vector<double> a(static_cast<size_t>(numDual) * numPrimal, 0.0);
  for (size_t e = 0; e < jacValues.size(); ++e)
    a[static_cast<size_t>(jacRow[e]) * numPrimal + jacCol[e]] += jacValues[e];
  return a;
}

// Slacks are eliminated with g_s = A_I g_x / s, leaving a system in g_x and one multiplier per
// exact row. The right-hand side is zero in the exact rows, so A_E g_x = 0; the multipliers are
// solved for and dropped.
std::vector<double> BarrierProblem::expectedProjection(const std::vector<double> &v) const {
  const int n = numVars;
  const std::vector<double> a = denseJacobian();
  auto entry = [&](int row, int col) { return a[static_cast<size_t>(row) * numPrimal + col]; };
  // G = H + A_I^T Sigma A_I and e0 = v_x + (S^-1 A_I)^T v_s.
  const int k = static_cast<int>(exactRows.size());
  const int order = n + k;
  std::vector<double> kkt(static_cast<size_t>(order) * order, 0.0), rhs(order, 0.0);
  for (size_t e = 0; e < hessValues.size(); ++e) {
    kkt[hessRow[e] * order + hessCol[e]] += hessValues[e];
    if (hessRow[e] != hessCol[e]) kkt[hessCol[e] * order + hessRow[e]] += hessValues[e];
  }
  for (int j = 0; j < n; ++j) rhs[j] = v[j];
  for (int t = 0; t < numSlackRows; ++t) {
    const double s = x[slackPos[t]], sigma = lambda[slackRow[t]] / s;
    for (int i = 0; i < n; ++i) {
      rhs[i] += entry(slackRow[t], i) / s * v[slackPos[t]];
      for (int j = 0; j < n; ++j)
        kkt[i * order + j] += sigma * entry(slackRow[t], i) * entry(slackRow[t], j);
    }
  }
  for (int r = 0; r < k; ++r)
    for (int j = 0; j < n; ++j)
      kkt[(n + r) * order + j] = kkt[j * order + n + r] = entry(exactRows[r], j);
  const std::vector<double> sol = denseSolve(kkt, rhs);
  std::vector<double> g(numPrimal, 0.0);
  for (int j = 0; j < n; ++j) g[j] = sol[j];
  // Puts the eliminated slack components back from g_x, so that the full vector satisfies every
  // slack row.
  for (int t = 0; t < numSlackRows; ++t) {
    double ag = 0.0;
    for (int j = 0; j < n; ++j) ag += entry(slackRow[t], j) * g[j];
    g[slackPos[t]] = ag / x[slackPos[t]];
  }
  return g;
}

BarrierSpec smallBarrierSpec() {
  BarrierSpec s;
  s.preN = 3;
  s.eqRows = {{{0, 1.0}, {1, 2.0}, {2, -1.0}}};
  s.ineqRows = {{{0, 1.0}, {2, 3.0}}, {{1, -2.0}, {2, 1.0}}};
  s.bounds = {{0, 1}, {2, 0}};
  // Positive definite: the leading minors are 4, 11 and 21.
  s.hess = {4.0, 1.0, 0.0, 1.0, 3.0, 0.5, 0.0, 0.5, 2.0};
  return s;
}

}  // namespace linsys_test
