// Transportation LP: S sources, T sinks, flows x_st >= 0, supply rows
// sum_t x_st = s_s and demand rows sum_s x_st = d_t (the last one, implied by
// the others, left out). A basic solution from the north-west corner rule and
// potentials u, v are chosen first; costs equal u_s + v_t on its arcs and
// exceed it elsewhere, so it is optimal with value sum u s + sum v d.
#include <algorithm>

#include "scalable.h"

namespace nlpbench {
namespace {

class TransportLp : public Problem {
 public:
  TransportLp(int sources, int sinks) : sources_(sources), sinks_(sinks) {
    resize(sources * sinks, sources + sinks - 1);
    std::vector<double> supply(sources), demand(sinks);
    double total = 0.0;
    for (int s = 0; s < sources; ++s) total += supply[s] = 10.0 + (7 * s) % 11;
    double assigned = 0.0;
    for (int t = 0; t + 1 < sinks; ++t) assigned += demand[t] = total / sinks * (0.75 + 0.5 * ((3 * t) % 5) / 4.0);
    demand[sinks - 1] = total - assigned;
    // North-west corner basic solution.
    std::vector<double> star(n, 0.0), leftS = supply, leftD = demand;
    for (int s = 0, t = 0; s < sources && t < sinks;) {
      const double q = std::min(leftS[s], leftD[t]);
      star[arc(s, t)] = q;
      leftS[s] -= q;
      leftD[t] -= q;
      if (leftS[s] <= leftD[t] && s + 1 < sources)
        ++s;
      else
        ++t;
    }
    cost_.resize(n);
    knownOptimum = 0.0;
    for (int s = 0; s < sources; ++s)
      for (int t = 0; t < sinks; ++t) {
        const double potential = (s % 5) + (t + 1 < sinks ? 0.5 * (t % 7) : 0.0);
        const int a = arc(s, t);
        cost_[a] = potential + (star[a] > 0.0 ? 0.0 : 1.0 + (s + t) % 3);
        knownOptimum += cost_[a] * star[a];
        xl[a] = 0.0;
        x0[a] = total / n;
        jacRows.push_back(s);
        jacCols.push_back(a);
        if (t + 1 < sinks) {
          jacRows.push_back(sources + t);
          jacCols.push_back(a);
        }
      }
    for (int s = 0; s < sources; ++s) gl[s] = gu[s] = supply[s];
    for (int t = 0; t + 1 < sinks; ++t) gl[sources + t] = gu[sources + t] = demand[t];
  }
  double objective(const double *x) const override {
    double f = 0.0;
    for (int a = 0; a < n; ++a) f += cost_[a] * x[a];
    return f;
  }
  void gradient(const double *, double *g) const override { std::copy(cost_.begin(), cost_.end(), g); }
  void constraints(const double *x, double *c) const override {
    std::fill(c, c + m, 0.0);
    for (size_t e = 0; e < jacRows.size(); ++e) c[jacRows[e]] += x[jacCols[e]];
  }
  void jacobian(const double *, double *vals) const override { std::fill(vals, vals + jacRows.size(), 1.0); }
  void hessian(const double *, double, const double *, double *) const override {}

 private:
  int arc(int s, int t) const { return s * sinks_ + t; }
  int sources_, sinks_;
  std::vector<double> cost_;
};

}  // namespace

ProblemPtr makeTransportLp(int sources, int sinks) {
  return scalableProblem(std::make_unique<TransportLp>(sources, sinks),
                         "transport_" + std::to_string(sources) + "x" + std::to_string(sinks), "transport",
                         "manufactured (optimal basis by construction)");
}

}  // namespace nlpbench
