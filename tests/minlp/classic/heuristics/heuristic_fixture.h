// Fixture of the classic heuristic tests: a model of the probes with its
// classic solve object, the log of the model context, the solve arrays of
// the heuristics and a tree whose root holds a solved relaxation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/tree.h"
#include "support/test_support.h"

namespace classictest {

class HeuristicTest : public ::testing::Test {
 protected:
  ~HeuristicTest() override { release(); }
  // Releases the search, the tree and the solve object.
  void release();
  // Finalises the model built on zc, starts the mixed-integer clock and makes
  // the solve object and the arrays; the log is collected from here on.
  void start();
  // A search whose work node is the one its calls use.
  HEURsearch *makeSearch(int32_t outLevel = 1);
  // One call of the search with the fixture's arrays.
  int searchOnce();
  // The root of a tree with its relaxation over lo, up built and solved; the
  // relaxation point is in x.
  MINLPnode *solvedRoot(const std::vector<double> &lo, const std::vector<double> &up);
  bool logHas(const std::string &text) const { return log.find(text) != std::string::npos; }

  zvtest::ContextFixture zc;
  MINLPsolver *solver = nullptr;
  HEURsearch *heur = nullptr;
  MINLPtree *tree = nullptr;
  std::string log;
  std::vector<double> x, lambda, c, objGrad, jac;
  double obj = 0.0, absFeas = 0.0, relFeas = 0.0, absOpt = 0.0, relOpt = 0.0;
};

}  // namespace classictest
