/*
 * Starts a problem with all bounds absent, and measures how far a point breaks its bounds, taking
 * the worst over variables and constraints.
 */
#include "problem.h"

#include <algorithm>
#include <cmath>

namespace nlpbench {

void Problem::resize(int nVars, int nCons) {
  n = nVars;
  m = nCons;
  xl.assign(n, -kInf);
  xu.assign(n, kInf);
  x0.assign(n, 0.0);
  gl.assign(m, -kInf);
  gu.assign(m, kInf);
}

namespace {
double violation(double v, double lo, double up) {
  double viol = 0.0;
  if (lo > -kInf) viol = std::max(viol, (lo - v) / std::max(1.0, std::fabs(lo)));
  if (up < kInf) viol = std::max(viol, (v - up) / std::max(1.0, std::fabs(up)));
  return viol;
}
}  // namespace

double maxViolation(const Problem &p, const double *x) {
  double viol = 0.0;
  for (int j = 0; j < p.n; ++j) viol = std::max(viol, violation(x[j], p.xl[j], p.xu[j]));
  std::vector<double> c(p.m);
  if (p.m > 0) p.constraints(x, c.data());
  for (int i = 0; i < p.m; ++i) viol = std::max(viol, violation(c[i], p.gl[i], p.gu[i]));
  return viol;
}

}  // namespace nlpbench
