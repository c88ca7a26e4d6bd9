/*
 * Builds small models and trees for the node tests and reads back what was logged. The fixture
 * holds one tree at a time, and the pool flag it was created with is kept beside it, because the
 * release needs both. Log helpers pick node lines out by their shape alone.
 */
#include "classic_fixtures.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {

DebugFile::DebugFile() : file_(std::tmpfile()) {}
DebugFile::~DebugFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string DebugFile::text() const {
  // The stream is left at its end after each call, so ftell gives the size.
  std::fflush(file_);
  const long end = std::ftell(file_);
  std::string text(static_cast<size_t>(end), '\0');
  std::rewind(file_);
  const size_t read = std::fread(text.data(), 1, text.size(), file_);
  text.resize(read);
  // Returns to the end so that later writes append.
  std::fseek(file_, 0, SEEK_END);
  return text;
}

namespace {

bool allDigits(const std::string &word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A mark or blank, a blank, then the node count and the active nodes.
bool isNodeLine(const std::string &s) {
  if (s.size() < 3 || (s[0] != '*' && s[0] != ' ') || s[1] != ' ') return false;
  // Drops the mark: "* 12 3" yields 12 and 3. A missing second word stays empty and is rejected.
  std::istringstream words(s.substr(1));
  std::string node, left;
  words >> node >> left;
  return allDigits(node) && allDigits(left);
}

}  // namespace

std::vector<std::string> mipNodeLines(const std::string &log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string s; std::getline(in, s);) {
    if (isNodeLine(s)) out.push_back(s);
  }
  return out;
}

ClassicTest::ClassicTest(int n, int m) {
  zvtest::variables(zc.get(), std::vector<double>(n, 0.0), std::vector<double>(n, 10.0), {});
  for (int j = 0; j < n; j += 2) EXPECT_EQ(ZV_set_var_type(zc.get(), j, ZVL_VARTYPE_INTEGER), 0);
  EXPECT_EQ(ZV_add_cons(zc.get(), m, nullptr), 0);
}

ClassicTest::~ClassicTest() { TREEfree(tree, treePools); }

MINLPtree *ClassicTest::makeTree(int32_t selectRule, int32_t objGoal, int32_t withPools, int32_t debugOn) {
  // Must run before treePools changes, since the old tree is released with its own flag.
  TREEfree(tree, treePools);
  tree = nullptr;
  treePools = withPools;
  tree = TREEcreate(zc.get(), selectRule, debugOn, debug.get(), objGoal, 0, 0, 0, withPools);
  return tree;
}

MINLPnode *ClassicTest::child(MINLPnode *parent, int32_t k) {
  MINLPnode *node = TREEnewNode(tree, parent, treePools);
  // Slots count from 1, the array from 0.
  parent->pChild[k - 1] = node;
  return node;
}

}  // namespace classictest
