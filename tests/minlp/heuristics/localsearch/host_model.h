// Host models for the local-search tests, built through the exported calls,
// and the local-search model the build makes of them.
#pragma once

#include <cfloat>
#include <string>

#include "minlp/heuristics/localsearch/local_search_model.h"
#include "minlp/heuristics/localsearch/local_search_parameters.h"
#include "support/test_support.h"

namespace lstest {

class HostModel {
 public:
  ZV_context *get() const { return zc_.get(); }

  // A variable of type 0 continuous, 1 integer or 2 binary; its index.
  int variable(double lo, double up, int type = 0);
  // A row lo <= ... <= up; its index.
  int row(double lo, double up);
  void linear(int row, int variable, double coefficient);
  // coefficient * x_a * x_b as the host adds it.
  void quadratic(int row, int a, int b, double coefficient);
  void objective_linear(int variable, double coefficient);
  void objective_quadratic(int a, int b, double coefficient);

  // ZV_update, then the local-search model with this context as sub-problem
  // and host alike; what the build writes to standard output into printed.
  zorvan::LocalSearchModel build(const zorvan::LocalSearchParameters &parameters = {},
                                 double incumbent = DBL_MAX, std::string *printed = nullptr);

 private:
  zvtest::ContextFixture zc_;
};

}  // namespace lstest
