// Shared pieces of the CBF tests: files written from text, and the model a
// load built, read back through the getters and the term stores.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "context/context.h"

namespace cbftest {

// Writes `text` to a new file in the tests' scratch directory.
std::string writeFile(const std::string &text);

// A term c * x[v1] * x[v2] (v2 = -1: the linear term c * x[v1]) of
// constraint con (-1: the objective).
struct Term {
  int con, v1, v2;
  double coef;
  bool operator<(const Term &o) const { return std::tie(con, v1, v2, coef) < std::tie(o.con, o.v1, o.v2, o.coef); }
  bool operator==(const Term &o) const { return std::tie(con, v1, v2, coef) == std::tie(o.con, o.v1, o.v2, o.coef); }
};

// Every linear and quadratic term of the model, objective and constraints,
// quadratic pairs with the lower index first, sorted.
std::vector<Term> modelTerms(ZV_context *zc);

// The model's variables and constraints through the getters.
struct ModelShape {
  std::vector<double> varLo, varUp;
  std::vector<int> varTypes;
  std::vector<double> conLo, conUp;
};
ModelShape modelShape(ZV_context *zc);

}  // namespace cbftest
