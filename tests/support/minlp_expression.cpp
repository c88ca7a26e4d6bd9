// Evaluates MINLP expression trees: plain values, and values with their
// gradient and Hessian over the expression's own variables. A value outside
// a function's domain makes the evaluation fail rather than return NaN.
#include "support/minlp_expression.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zvtest {

MinlpExpr MinlpExpr::number(double v) {
  MinlpExpr e;
  e.op = Op::Number;
  e.value = v;
  return e;
}

MinlpExpr MinlpExpr::variable(int index) {
  MinlpExpr e;
  e.op = Op::Variable;
  e.var = index;
  return e;
}

// value is the exponent when op is Pow; the other unary functions do not read it.
MinlpExpr MinlpExpr::unary(Op op, MinlpExpr a, double value) {
  MinlpExpr e;
  e.op = op;
  e.value = value;
  e.args.push_back(std::move(a));
  return e;
}

MinlpExpr MinlpExpr::binary(Op op, MinlpExpr a, MinlpExpr b) {
  MinlpExpr e;
  e.op = op;
  e.args.push_back(std::move(a));
  e.args.push_back(std::move(b));
  return e;
}

bool isConstant(const MinlpExpr &e) {
  if (e.op == MinlpExpr::Op::Variable) return false;
  // A number has no arguments, and all_of over an empty range is true, so the recursion ends
  // there.
  return std::all_of(e.args.begin(), e.args.end(), [](const MinlpExpr &a) { return isConstant(a); });
}

void collectVariables(const MinlpExpr &e, std::vector<int> &vars) {
  // Appends one index per occurrence; splitFunction sorts the list and removes the repeats.
  if (e.op == MinlpExpr::Op::Variable) vars.push_back(e.var);
  for (const MinlpExpr &a : e.args) collectVariables(a, vars);
}

namespace {

using Op = MinlpExpr::Op;

// A value with its gradient and full Hessian over k local variables.
struct Dual2 {
  double v = 0.0;
  // g[i] belongs to local variable i, and h holds entry (i, j) at i * k + j with both triangles
  // filled.
  std::vector<double> g, h;
  Dual2(double value, size_t k) : v(value), g(k, 0.0), h(k * k, 0.0) {}
  size_t size() const { return g.size(); }
};

// phi(a) with phi'(a.v) = d1 and phi''(a.v) = d2.
Dual2 chain(const Dual2 &a, double value, double d1, double d2) {
  const size_t k = a.size();
  Dual2 r(value, k);
  for (size_t i = 0; i < k; ++i) {
    r.g[i] = d1 * a.g[i];
    // The second term comes from the curvature of phi. For (3x)^2 at x = 2, a.v = 6, d1 = 12 and
    // d2 = 2, so the gradient is 12 * 3 = 36 and the Hessian 2 * 3 * 3 = 18.
    for (size_t j = 0; j < k; ++j) r.h[i * k + j] = d1 * a.h[i * k + j] + d2 * a.g[i] * a.g[j];
  }
  return r;
}

Dual2 product(const Dual2 &a, const Dual2 &b) {
  const size_t k = a.size();
  Dual2 r(a.v * b.v, k);
  for (size_t i = 0; i < k; ++i) {
    r.g[i] = a.g[i] * b.v + b.g[i] * a.v;
    // Both cross terms are needed to keep the Hessian symmetric: for x * y, entry (0, 1) gets its
    // 1 from the first and entry (1, 0) from the second.
    for (size_t j = 0; j < k; ++j)
      r.h[i * k + j] = a.h[i * k + j] * b.v + b.h[i * k + j] * a.v + a.g[i] * b.g[j] + a.g[j] * b.g[i];
  }
  return r;
}

Dual2 sum(const Dual2 &a, const Dual2 &b, double sign) {
  // Serves addition with sign 1 and subtraction with -1. Both operands must be over the same local
  // variables, since the loops take their lengths from a.
  Dual2 r(a.v + sign * b.v, a.size());
  for (size_t i = 0; i < a.g.size(); ++i) r.g[i] = a.g[i] + sign * b.g[i];
  for (size_t i = 0; i < a.h.size(); ++i) r.h[i] = a.h[i] + sign * b.h[i];
  return r;
}

// Value and first two derivatives of a unary function at t; false outside its domain.
bool unaryDerivatives(Op op, double t, double p, double &f, double &d1, double &d2) {
  switch (op) {
    case Op::Neg:
      f = -t, d1 = -1.0, d2 = 0.0;
      return true;
    case Op::Exp:
      f = d1 = d2 = std::exp(t);
      // A large argument overflows to infinity, which counts as a failed evaluation.
      return std::isfinite(f);
    case Op::Log:
      // Written as a negated comparison so that NaN is rejected too.
      if (!(t > 0.0)) return false;
      f = std::log(t), d1 = 1.0 / t, d2 = -1.0 / (t * t);
      return true;
    case Op::Sqrt:
      if (!(t > 0.0)) return false;  // the derivative is infinite at 0
      // Reuses the root in f: at t = 4, f = 2, d1 = 0.25 and d2 = -0.25 / 8 = -0.03125.
      f = std::sqrt(t), d1 = 0.5 / f, d2 = -0.25 / (f * t);
      return true;
    case Op::Abs:
      // At 0, where no derivative exists, the slope is taken as 1.
      f = std::fabs(t), d1 = t >= 0.0 ? 1.0 : -1.0, d2 = 0.0;
      return true;
    case Op::Pow: {
      const bool whole = p == std::floor(p);
      // A negative base is accepted only with a whole exponent, and a zero base only with a
      // non-negative one.
      if (!whole && t < 0.0) return false;
      if (p < 0.0 && t == 0.0) return false;
      f = std::pow(t, p);
      d1 = p == 0.0 ? 0.0 : p * std::pow(t, p - 1.0);
      // The special cases avoid 0 times infinity: for p = 1 at t = 0, pow(0, -1) is infinite and
      // the product would be NaN.
      d2 = p == 0.0 || p == 1.0 ? 0.0 : p * (p - 1.0) * std::pow(t, p - 2.0);
      // All three results must be finite: 0 to the power 1.5 has value 0 and slope 0, but its
      // second derivative is infinite, so it fails.
      return std::isfinite(f) && std::isfinite(d1) && std::isfinite(d2);
    }
    default:
      return false;
  }
}

// ok is only ever cleared here, so the caller must set it to true first. Once it is false the
// returned number has no meaning.
double plainValue(const MinlpExpr &e, const double *x, bool &ok) {
  switch (e.op) {
    case Op::Number:
      return e.value;
    case Op::Variable:
      return x[e.var];
    case Op::Add:
      return plainValue(e.args[0], x, ok) + plainValue(e.args[1], x, ok);
    case Op::Sub:
      return plainValue(e.args[0], x, ok) - plainValue(e.args[1], x, ok);
    case Op::Mul:
      return plainValue(e.args[0], x, ok) * plainValue(e.args[1], x, ok);
    case Op::Div: {
      const double num = plainValue(e.args[0], x, ok), den = plainValue(e.args[1], x, ok);
      if (den == 0.0) ok = false;
      return ok ? num / den : 0.0;
    }
    default: {
      const double t = plainValue(e.args[0], x, ok);
      // Handled before unaryDerivatives, which refuses 0 because of the infinite slope, although
      // the value itself is well defined.
      if (e.op == Op::Sqrt && t == 0.0) return 0.0;
      double f = 0.0, d1 = 0.0, d2 = 0.0;
      if (!unaryDerivatives(e.op, t, e.value, f, d1, d2)) ok = false;
      return ok ? f : 0.0;
    }
  }
}

// local maps a variable's index in x to its place in the gradient. It must hold every variable of
// e, since at() throws for one it lacks.
Dual2 dualValue(const MinlpExpr &e, const double *x, const std::map<int, size_t> &local, bool &ok) {
  const size_t k = local.size();
  switch (e.op) {
    case Op::Number:
      return Dual2(e.value, k);
    case Op::Variable: {
      Dual2 r(x[e.var], k);
      // A variable has slope 1 in its own direction and no curvature; all other derivatives grow
      // from this seed by the sum, product and chain rules.
      r.g[local.at(e.var)] = 1.0;
      return r;
    }
    case Op::Add:
      return sum(dualValue(e.args[0], x, local, ok), dualValue(e.args[1], x, local, ok), 1.0);
    case Op::Sub:
      return sum(dualValue(e.args[0], x, local, ok), dualValue(e.args[1], x, local, ok), -1.0);
    case Op::Mul:
      return product(dualValue(e.args[0], x, local, ok), dualValue(e.args[1], x, local, ok));
    case Op::Div: {
      const Dual2 den = dualValue(e.args[1], x, local, ok);
      if (den.v == 0.0) {
        ok = false;
        // Even a failed result has k entries, so the sums and products further up can still loop
        // over it.
        return Dual2(0.0, k);
      }
      const double inv = 1.0 / den.v;
      // The quotient is computed as numerator times 1/den. The reciprocal has derivatives -1/den^2
      // and 2/den^3: for den = 2 the three numbers are 0.5, -0.25 and 0.25.
      return product(dualValue(e.args[0], x, local, ok), chain(den, inv, -inv * inv, 2.0 * inv * inv * inv));
    }
    default: {
      const Dual2 a = dualValue(e.args[0], x, local, ok);
      double f = 0.0, d1 = 0.0, d2 = 0.0;
      if (!unaryDerivatives(e.op, a.v, e.value, f, d1, d2)) {
        ok = false;
        return Dual2(0.0, k);
      }
      return chain(a, f, d1, d2);
    }
  }
}

// Judges the form of the tree and does no algebra: x * x - x * x is not recognised as affine
// although it always equals 0.
bool isAffine(const MinlpExpr &e) {
  switch (e.op) {
    case Op::Number:
    case Op::Variable:
      return true;
    case Op::Add:
    case Op::Sub:
      return isAffine(e.args[0]) && isAffine(e.args[1]);
    case Op::Neg:
      return isAffine(e.args[0]);
    case Op::Mul:
      // One factor must be free of variables; two affine factors that both contain variables would
      // make a quadratic.
      return (isConstant(e.args[0]) && isAffine(e.args[1])) || (isConstant(e.args[1]) && isAffine(e.args[0]));
    case Op::Div:
      return isConstant(e.args[1]) && isAffine(e.args[0]);
    default:
      return isConstant(e);
  }
}

double constantValue(const MinlpExpr &e) {
  bool ok = true;
  // The null pointer is acceptable only because a constant tree has no Variable node, the one
  // place where x is read.
  return plainValue(e, nullptr, ok);
}

// Adds scale * e (affine) to the constant and the linear terms.
void addAffine(const MinlpExpr &e, double scale, double &constant, std::map<int, double> &linear) {
  // Taking constants out first means the switch below meets only affine trees that contain a
  // variable, which is what lets its default case stand for division alone.
  if (isConstant(e)) {
    constant += scale * constantValue(e);
    return;
  }
  switch (e.op) {
    case Op::Variable:
      // Repeated occurrences of a variable merge into one coefficient, which can become 0.
      linear[e.var] += scale;
      return;
    case Op::Add:
    case Op::Sub:
      addAffine(e.args[0], scale, constant, linear);
      addAffine(e.args[1], e.op == Op::Add ? scale : -scale, constant, linear);
      return;
    case Op::Neg:
      addAffine(e.args[0], -scale, constant, linear);
      return;
    case Op::Mul:
      // The constant factor moves into the scale: 3 * (x + 2) adds 3 to the coefficient of x and 6
      // to the constant.
      if (isConstant(e.args[0])) {
        addAffine(e.args[1], scale * constantValue(e.args[0]), constant, linear);
      } else {
        addAffine(e.args[0], scale * constantValue(e.args[1]), constant, linear);
      }
      return;
    default:  // Div by a constant
      addAffine(e.args[0], scale / constantValue(e.args[1]), constant, linear);
      return;
  }
}

void splitTerms(const MinlpExpr &e, double scale, double &constant, std::map<int, double> &linear,
                std::vector<MinlpExpr> &nonlinear) {
  // Affine subtrees are taken whole, and other sums are opened with their signs passed down. 2x -
  // (exp(y) - 3) gives coefficient 2 for x, constant 3 and the nonlinear term -1 * exp(y). A
  // product such as 2 * (x + exp(y)) is not expanded and stays nonlinear as a whole, x included.
  if (isAffine(e)) {
    addAffine(e, scale, constant, linear);
  } else if (e.op == Op::Add || e.op == Op::Sub) {
    splitTerms(e.args[0], scale, constant, linear, nonlinear);
    splitTerms(e.args[1], e.op == Op::Add ? scale : -scale, constant, linear, nonlinear);
  } else if (e.op == Op::Neg) {
    splitTerms(e.args[0], -scale, constant, linear, nonlinear);
  } else {
    // scale is 1 or -1 here, since splitTerms only ever flips its sign; a term negated twice is
    // therefore stored without a wrapper.
    nonlinear.push_back(scale == 1.0 ? e : MinlpExpr::binary(Op::Mul, MinlpExpr::number(scale), e));
  }
}

}  // namespace

MinlpFunction splitFunction(const MinlpExpr &e) {
  MinlpFunction f;
  std::map<int, double> linear;
  splitTerms(e, 1.0, f.constant, linear, f.nonlinear);
  // Drops coefficients that cancelled, so x + y - x keeps only y. The map also leaves the terms in
  // ascending order of variable.
  for (const auto &term : linear)
    if (term.second != 0.0) f.linear.push_back(term);
  for (const MinlpExpr &t : f.nonlinear) collectVariables(t, f.nonlinearVars);
  // nonlinearSecondOrder needs this list free of repeats: it uses the list position as gradient
  // index but sizes the gradient by the number of distinct variables, so a repeat would lead to an
  // index past the end.
  std::sort(f.nonlinearVars.begin(), f.nonlinearVars.end());
  f.nonlinearVars.erase(std::unique(f.nonlinearVars.begin(), f.nonlinearVars.end()), f.nonlinearVars.end());
  return f;
}

bool nonlinearValue(const MinlpFunction &f, const double *x, double &value) {
  bool ok = true;
  value = 0.0;
  for (const MinlpExpr &t : f.nonlinear) value += plainValue(t, x, ok);
  // The finite test also catches a sum that overflowed although each term was within its domain.
  // Without nonlinear terms the value is 0 and the call succeeds.
  return ok && std::isfinite(value);
}

// grad and hess follow the order of f.nonlinearVars, not the indices of x; hess is a full square
// matrix. The constant and linear terms are left out.
bool nonlinearSecondOrder(const MinlpFunction &f, const double *x, double &value, std::vector<double> &grad,
                          std::vector<double> &hess) {
  std::map<int, size_t> local;
  for (size_t i = 0; i < f.nonlinearVars.size(); ++i) local[f.nonlinearVars[i]] = i;
  bool ok = true;
  Dual2 total(0.0, local.size());
  for (const MinlpExpr &t : f.nonlinear) total = sum(total, dualValue(t, x, local, ok), 1.0);
  value = total.v;
  grad = std::move(total.g);
  hess = std::move(total.h);
  return ok && std::isfinite(value);
}

bool functionValue(const MinlpFunction &f, const double *x, double &value) {
  double nonlinear = 0.0;
  const bool ok = nonlinearValue(f, x, nonlinear);
  // value is written even when the nonlinear part fails, so the returned flag decides whether it
  // may be used.
  value = f.constant + nonlinear;
  for (const auto &term : f.linear) value += term.second * x[term.first];
  return ok;
}

}  // namespace zvtest
