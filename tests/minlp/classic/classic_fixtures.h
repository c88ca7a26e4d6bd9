// Fixtures of the node and tree tests: a model context of a given size with
// integer and continuous variables, trees made and released by the fixture,
// and the text written to a temporary debug file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "minlp/classic/node_results.h"
#include "minlp/classic/tree.h"
#include "support/test_support.h"

namespace classictest {

// A temporary file and everything written to it so far.
class DebugFile {
 public:
  DebugFile();
  ~DebugFile();
  FILE *get() const { return file_; }
  std::string text() const;

 private:
  FILE *file_;
};

// The node lines of a MIP log ("Node" and "Left" columns first), in order.
std::vector<std::string> mipNodeLines(const std::string &log);

// A model of n variables (the even ones integer) and m empty rows.
class ClassicTest : public ::testing::Test {
 protected:
  explicit ClassicTest(int n = 3, int m = 4);
  ~ClassicTest() override;
  // A tree made and released by the fixture (the last one is kept in tree).
  MINLPtree *makeTree(int32_t selectRule, int32_t objGoal, int32_t withPools = 0, int32_t debug = 0);
  // A child of parent stored in its slot k (1 to 3).
  MINLPnode *child(MINLPnode *parent, int32_t k);

  zvtest::ContextFixture zc;
  DebugFile debug;
  MINLPtree *tree = nullptr;
  int32_t treePools = 0;
};

}  // namespace classictest
