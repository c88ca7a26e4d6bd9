// Expression trees of the plain-text MINLP models and their evaluation with
// exact first and second derivatives (forward-over-forward dual numbers over
// the variables the expression reads).
#pragma once

#include <utility>
#include <vector>

namespace zvtest {

struct MinlpExpr {
  enum class Op { Number, Variable, Add, Sub, Mul, Div, Neg, Pow, Exp, Log, Sqrt, Abs };
  Op op = Op::Number;
  double value = 0.0;  // the number, or the exponent of Pow
  int var = -1;        // the variable of Variable
  std::vector<MinlpExpr> args;

  static MinlpExpr number(double v);
  static MinlpExpr variable(int index);
  static MinlpExpr unary(Op op, MinlpExpr a, double value = 0.0);
  static MinlpExpr binary(Op op, MinlpExpr a, MinlpExpr b);
};

// True when e reads no variable.
bool isConstant(const MinlpExpr &e);
// Appends the variables e reads (with repeats).
void collectVariables(const MinlpExpr &e, std::vector<int> &vars);

// A function split as constant + sum of linear terms + sum of nonlinear terms.
struct MinlpFunction {
  double constant = 0.0;
  std::vector<std::pair<int, double>> linear;  // (variable, coefficient), one entry per variable
  std::vector<MinlpExpr> nonlinear;
  std::vector<int> nonlinearVars;  // sorted, distinct: the variables the nonlinear terms read

  bool isLinear() const { return nonlinear.empty(); }
};

// Splits e into the parts of a MinlpFunction.
MinlpFunction splitFunction(const MinlpExpr &e);

// Values and derivatives of the nonlinear part of f at x (the full point):
// grad has one entry per nonlinearVars entry, hess the full symmetric
// k x k matrix over them (row-major). False on a domain error (log or sqrt
// of a value outside its domain, division by zero, a non-finite value).
bool nonlinearValue(const MinlpFunction &f, const double *x, double &value);
bool nonlinearSecondOrder(const MinlpFunction &f, const double *x, double &value, std::vector<double> &grad,
                          std::vector<double> &hess);

// The whole function (constant, linear and nonlinear parts) at x.
bool functionValue(const MinlpFunction &f, const double *x, double &value);

}  // namespace zvtest
