// The plain-text MINLP models of tests/data/minlp: one file per model with a
// variables section, one objective line, constraint rows and `end`. The
// reader splits every function into its linear structure and a nonlinear rest.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/minlp_expression.h"
#include "zorvan.h"

namespace zvtest {

constexpr double kMinlpInfinity = 1e20;  // the model's "inf" as a bound

enum class MinlpVarType { Continuous, Integer, Binary };

struct MinlpVariable {
  std::string name;
  MinlpVarType type = MinlpVarType::Continuous;
  double lower = -kMinlpInfinity, upper = kMinlpInfinity;
  bool hasStart = false;
  double start = 0.0;
};

struct MinlpRow {
  std::string label;
  double lower = -kMinlpInfinity, upper = kMinlpInfinity;
  MinlpFunction f;
};

struct MinlpModel {
  std::string name;
  std::vector<MinlpVariable> vars;
  bool maximize = false;
  MinlpFunction objective;
  std::vector<MinlpRow> rows;
  bool hasOptimum = false;
  double optimum = 0.0;           // from the "# optimum:" header
  std::string convex = "unknown";  // "yes", "no" or "unknown" from the "# convex:" header

  int n() const { return static_cast<int>(vars.size()); }
  int m() const { return static_cast<int>(rows.size()); }
};

// Parses the model text; on failure returns false with "line N: what" in error.
bool parseMinlpText(const std::string &text, MinlpModel &model, std::string &error);
// Reads and parses "<path>"; the model's name is the file name without ".txt".
bool readMinlpFile(const std::string &path, MinlpModel &model, std::string &error);

// The model's names, sorted: every "<name>.txt" file of dir.
std::vector<std::string> minlpModelNames(const std::string &dir);

// Objective value (in the model's own sense) and largest bound, row and
// integrality violation at x; false on a domain error.
bool minlpObjective(const MinlpModel &model, const double *x, double &objective);
double minlpViolation(const MinlpModel &model, const double *x);

// Builds the model in zc through the ZV_ builders: variables with types and
// bounds, each row's and the objective's linear terms and constants as
// structure, and one evaluation callback for the nonlinear rest with exact
// gradients and Lagrangian Hessian. The model and callbackData (what the
// callback reads) must outlive the context. Returns 0 or the first failing
// call's code.
//
// fault, when given, is called after every successful evaluation of the
// callback (values, gradients, Hessians; possibly from several threads at
// once) and returns the routine's code in its place; it may change the results.
using MinlpEvalFault = std::function<int(const EvalRequest &request, EvalResult &result)>;
int loadMinlpModel(ZV_context *zc, const MinlpModel &model, std::shared_ptr<void> &callbackData,
                   MinlpEvalFault fault = {});

}  // namespace zvtest
