// Shorthand for writing the Hock-Schittkowski problems once, in the book's
// 1-based numbering: X(i) is variable i, C(i) constraint i. The first me
// constraints are equalities C(i) = 0, the others inequalities C(i) >= 0.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ad_problem.h"

namespace nlpbench {
namespace hs {

using std::cos;
using std::exp;
using std::log;
using std::pow;
using std::sin;
using std::sqrt;

constexpr double F = kInf;  // no bound

#define X(i) x[(i)-1]
#define C(i) c[(i)-1]
#define HS_DEF(NAME, N, M)                    \
  struct NAME {                               \
    static constexpr int kN = N, kM = M;      \
    template <class T>                        \
    static void eval(const T *x, T &f, T *c); \
  };                                          \
  template <class T>                          \
  void NAME::eval([[maybe_unused]] const T *x, T &f, [[maybe_unused]] T *c)

// One problem: me equalities first, then inequalities; empty bound lists mean free.
template <class Def>
void add(std::vector<ProblemPtr> &out, const std::string &name, int me, const std::vector<double> &x0, double optimum,
         const std::vector<double> &lo = {}, const std::vector<double> &up = {}) {
  auto p = std::make_unique<AdProblem<Def>>();
  const size_t n = static_cast<size_t>(p->n);
  if (x0.size() != n || (!lo.empty() && lo.size() != n) || (!up.empty() && up.size() != n))
    throw std::logic_error(name + ": a start point or bound list has the wrong length");
  p->name = name;
  p->set = "small";
  p->family = "hs";
  p->x0 = x0;
  if (!lo.empty()) p->xl = lo;
  if (!up.empty()) p->xu = up;
  for (int i = 0; i < p->m; ++i) {
    p->gl[i] = 0.0;
    p->gu[i] = i < me ? 0.0 : kInf;
  }
  p->knownOptimum = optimum;
  p->hasKnownOptimum = true;
  p->optimumSource = "Hock and Schittkowski (1981)";
  out.push_back(std::move(p));
}

void addProblems1To49(std::vector<ProblemPtr> &out);
void addProblems50To113(std::vector<ProblemPtr> &out);

}  // namespace hs
}  // namespace nlpbench
