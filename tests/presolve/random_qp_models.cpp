/*
 * Draws small random models from a seed and compares their solutions with presolve off and on. An
 * integer point is drawn together with the variable bounds, and each row's sides are placed around
 * its activity there, so the model is feasible by construction. The draws share one generator, so
 * adding, removing or reordering one changes the models that later draws produce for the same
 * seed. The comparison first holds the presolve-off solution to the first-order conditions and
 * uses it as the reference only if it passes.
 */
#include "presolve/random_qp_models.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

namespace presolvetest {
namespace {

using V = std::vector<double>;
// Stands for an absent side, in the bounds as well as in the printed form.
const double kInf = DBL_MAX;

constexpr int kMinVars = 2, kVarSpread = 5;  // 2 to 6 variables
constexpr int kMinRows = 1, kRowSpread = 5;  // 1 to 5 rows
constexpr int kMaxRowTerms = 4;
constexpr int kMaxCoef = 3, kMaxCost = 3, kPointSpread = 3;
// A solve stops at relative optimality error 1e-6; the point and the
// conditions of these small models then hold to 1e-5 of their scale, and
// two solves' objectives agree to 1e-4 (a wrong optimum misses by far more).
constexpr double kObjTol = 1e-4;
// Used as it is for feasibility, and multiplied by the cost and multiplier scale for the other
// conditions.
constexpr double kKktTol = 1e-5;
constexpr int kIterationLimit = 500;

// Takes remainders of the raw mt19937_64 output, whose sequence the standard fixes, instead of a
// std distribution, whose mapping is left to the library. The argument of below must be positive,
// since it is the divisor.
class Draw {
 public:
  explicit Draw(uint64_t seed) : gen_(seed) {}
  // An integer in [0, n).
  int below(int n) { return static_cast<int>(gen_() % static_cast<uint64_t>(n)); }
  // Both ends are included, and lo must not exceed hi.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
  // Either sign with a magnitude from 1 to k, so a drawn coefficient cannot vanish.
  int nonzero(int k) { return (chance(50) ? 1 : -1) * between(1, k); }

 private:
  std::mt19937_64 gen_;
};

// Bounds of one variable and a point inside them.
void drawVariable(Draw &d, QpModel &m, V &point) {
  // Each case below keeps x within the bounds. Half of the draws take the default and keep both
  // sides; case 4 widens them to include zero, so that 1 to 3 becomes 0 to 3.
  const double x = d.between(-kPointSpread, kPointSpread);
  double lo = x - d.between(0, 2), up = x + d.between(0, 2);
  switch (d.below(10)) {
    case 0: lo = -kInf; break;
    case 1: up = kInf; break;
    case 2: lo = -kInf, up = kInf; break;
    case 3: lo = up = x; break;
    case 4: lo = std::min(lo, 0.0), up = std::max(up, 0.0); break;
    default: break;
  }
  // The index of the new variable, read before its cost is pushed.
  const int j = static_cast<int>(m.c.size());
  m.xLo.push_back(lo);
  m.xUp.push_back(up);
  m.c.push_back(d.between(-kMaxCost, kMaxCost));
  if ((lo > -kInf || up < kInf) && d.chance(15)) m.honoured.push_back(j);
  point.push_back(x);
}

// Sides around the activity the point gives the row.
void drawSides(Draw &d, QpModel &m, double activity) {
  // A distance of 0 makes the side active at the point; otherwise it lies 0.5 to 2 away.
  const double below = d.chance(40) ? 0.0 : d.between(1, 4) * 0.5;
  const double above = d.chance(40) ? 0.0 : d.between(1, 4) * 0.5;
  switch (d.below(5)) {
    case 0: m.cLo.push_back(activity), m.cUp.push_back(activity); break;
    case 1: m.cLo.push_back(activity - below), m.cUp.push_back(activity + above); break;
    case 2: m.cLo.push_back(activity - below), m.cUp.push_back(kInf); break;
    default: m.cLo.push_back(-kInf), m.cUp.push_back(activity + above); break;
  }
}

// The point is integer and the coefficients are small integers times powers of two, so the sum is
// exact and an equality row holds at the point without rounding.
double activityOf(const std::vector<Term> &terms, int row, const V &point) {
  double a = 0.0;
  for (const Term &t : terms) a += t.row == row ? t.coef * point[t.var] : 0.0;
  return a;
}

// A new row: a scaled or opposite copy of an earlier row, a singleton row,
// or a few random terms.
void drawRow(Draw &d, QpModel &m, const V &point) {
  // The row number is the count of sides so far. It grows only when drawSides pushes the new ones,
  // so that call comes last.
  const int n = static_cast<int>(m.c.size()), row = static_cast<int>(m.cLo.size());
  // The first row has nothing to copy, and drawing from zero rows would divide by zero. A copy
  // gets its own sides around the point, not the scaled sides of its source.
  if (row > 0 && d.chance(25)) {
    const int source = d.below(row);
    const double scales[] = {2.0, -1.0, 0.5, -2.0, 1.0};
    const double s = scales[d.below(5)];
    // A separate copy, because pushing into m.terms may reallocate it and invalidate the loop's
    // iterators.
    const std::vector<Term> copy = m.terms;
    for (const Term &t : copy) {
      if (t.row == source) m.terms.push_back({row, t.var, s * t.coef});
    }
  } else {
    const int count = d.chance(25) ? 1 : d.between(2, std::min(n, kMaxRowTerms));
    std::vector<int> vars(n);
    for (int j = 0; j < n; ++j) vars[j] = j;
    for (int k = 0; k < count; ++k) {
      // A partial shuffle: step k picks from the n - k variables not yet used, so a row does not
      // name a variable twice. With three variables and a first draw of 2, the order becomes 2, 1,
      // 0 and the next pick is from 1 and 0.
      std::swap(vars[k], vars[k + d.below(n - k)]);
      const double a = d.nonzero(kMaxCoef) * (d.chance(15) ? 0.5 : 1.0);
      m.terms.push_back({row, vars[k], a});
    }
  }
  drawSides(d, m, activityOf(m.terms, row, point));
}

// A convex quadratic part: diagonal weights and one coupling square
// e (x_i + s x_j)^2; the signs reversed when maximising.
void drawQuadratic(Draw &d, QpModel &m) {
  const int n = static_cast<int>(m.c.size());
  const double sign = m.goal == 0 ? 1.0 : -1.0;
  const double weights[] = {0.0, 0.5, 1.0, 2.0};
  for (int j = 0; j < n; ++j) {
    const double w = weights[d.below(4)];
    if (w != 0.0) m.products.push_back({-1, j, j, sign * w});
  }
  if (n < 2 || !d.chance(50)) return;
  // The offset runs from 1 to n - 1, so j differs from i: with n = 4, i = 3 and a draw of 1, j is
  // 5 % 4 = 1.
  const int i = d.below(n), j = (i + 1 + d.below(n - 1)) % n;
  const double e = weights[d.between(1, 3)], s = d.nonzero(2);
  // The square multiplied out: e = 0.5 and s = -2 give 0.5 x_i^2 + 2 x_j^2 - 2 x_i x_j.
  m.products.push_back({-1, i, i, sign * e});
  m.products.push_back({-1, j, j, sign * e * s * s});
  m.products.push_back({-1, i, j, sign * 2.0 * e * s});
}

// An option that is not drawn is left out, so the solver's default applies. The names are string
// literals, so the stored pointers stay valid.
void drawParams(Draw &d, IntParams &params) {
  const int algorithms[] = {ZV_ALG_BAR_DIRECT, ZV_ALG_ACT_CG, ZV_ALG_MULTI};
  if (d.chance(40)) params.push_back({"nlp_algorithm", algorithms[d.below(3)]});
  if (d.chance(20)) params.push_back({"presolveop_singvar", 0});
  if (d.chance(30)) params.push_back({"presolve_level", ZV_PRESOLVE_LEVEL_2});
  if (d.chance(20)) params.push_back({"presolveop_substitution", d.between(0, 2)});
  if (d.chance(20)) {
    const int tighten[] = {ZV_PRESOLVEOP_TIGHTEN_NONE, ZV_PRESOLVEOP_TIGHTEN_VARBND,
                           ZV_PRESOLVEOP_TIGHTEN_VARBND_MULTIPASS};
    params.push_back({"presolveop_tighten", tighten[d.below(3)]});
  }
  if (d.chance(20)) params.push_back({"presolveop_varbnd_drop_redundant", d.between(0, 3)});
}

double largestMagnitude(const V &values, double floor) {
  double s = floor;
  for (double v : values) s = std::max(s, std::fabs(v));
  return s;
}

// Absent sides are printed by the constant's name, to read as code.
std::string number(double v) {
  if (v >= kInf) return "kInf";
  if (v <= -kInf) return "-kInf";
  std::ostringstream os;
  os << v;
  return os.str();
}

std::string list(const V &values) {
  std::string s = "{";
  for (size_t k = 0; k < values.size(); ++k) s += (k ? ", " : "") + number(values[k]);
  return s + "}";
}

}  // namespace

// The goal comes first because the quadratic part takes its sign from it, and the variables
// precede the rows, which need their number and the point.
RandomRun randomRun(uint64_t seed) {
  Draw d(seed);
  RandomRun run;
  QpModel &m = run.model;
  m.goal = d.chance(25) ? 1 : 0;
  V point;
  const int n = kMinVars + d.below(kVarSpread), rows = kMinRows + d.below(kRowSpread);
  for (int j = 0; j < n; ++j) drawVariable(d, m, point);
  for (int i = 0; i < rows; ++i) drawRow(d, m, point);
  if (d.chance(50)) drawQuadratic(d, m);
  drawParams(d, run.params);
  return run;
}

// The comma left after the last element of a list is allowed in a braced initialiser.
std::string describeRun(const RandomRun &run) {
  const QpModel &m = run.model;
  std::ostringstream os;
  os << "goal " << m.goal << ", c " << list(m.c) << ", xLo " << list(m.xLo) << ", xUp " << list(m.xUp)
     << ", terms {";
  for (const Term &t : m.terms) os << "{" << t.row << ", " << t.var << ", " << t.coef << "}, ";
  os << "}, cLo " << list(m.cLo) << ", cUp " << list(m.cUp) << ", products {";
  for (const Product &p : m.products) os << "{" << p.row << ", " << p.i << ", " << p.j << ", " << p.coef << "}, ";
  os << "}, honoured {";
  for (int j : m.honoured) os << j << ", ";
  os << "}, params {";
  for (const auto &[name, value] : run.params) os << "{\"" << name << "\", " << value << "}, ";
  os << "}";
  return os.str();
}

PairOutcome checkPresolveOffAndOn(const RandomRun &run) {
  PairOutcome out;
  // One thread: the multi-algorithm runs then finish alike every time. The
  // models solve in a few dozen iterations; an unbounded one stops early.
  IntParams params = run.params;
  params.push_back({"numthreads", 1});
  params.push_back({"maxit", kIterationLimit});
  // Must stay the last entry, since the second solve switches presolve on through params.back().
  params.push_back({"presolve", 0});
  out.off = solveQpModel(run.model, params);
  params.back().second = 1;
  out.on = solveQpModel(run.model, params);
  out.bothSolved = out.off.rc == 0 && out.on.rc == 0;
  // The fault lists are empty here as well, so a caller has to read bothSolved before taking empty
  // lists as agreement.
  if (!out.bothSolved) return out;
  auto violations = [&](const QpSolution &s) {
    // The largest of 1, the costs and the multipliers: with costs up to 3 and a multiplier of 40,
    // the tolerance becomes 4e-4.
    const double scale = largestMagnitude(s.lambda, largestMagnitude(run.model.c, 1.0));
    return firstOrderViolations(run.model, s.x, s.lambda, kKktTol, kKktTol * scale);
  };
  out.offViolations = violations(out.off);
  if (!out.offViolations.empty()) return out;
  // Relative for large objectives and absolute below 1: at an objective of 50 the two may differ
  // by 5e-3.
  const double fScale = std::max(1.0, std::fabs(out.off.f));
  if (std::fabs(out.on.f - out.off.f) > kObjTol * fScale) {
    char text[120];
    std::snprintf(text, sizeof text, "objective %.10g with presolve on, %.10g off", out.on.f, out.off.f);
    out.faults.push_back(text);
  }
  for (std::string &v : violations(out.on)) out.faults.push_back(std::move(v));
  return out;
}

}  // namespace presolvetest
