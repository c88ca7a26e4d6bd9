// Runners and checks shared by the MA57 tests.
#pragma once

#include <string>
#include <vector>

#include "context/context.h"
#include "ldlt/ma57_controls.h"
#include "support/ma57_fixtures.h"

namespace ma57test {

struct Analysis {
  int64_t n = 0, ne = 0;
  std::vector<int64_t> keep, iwork;
  Ma57Controls ctl;
  Ma57Info inf;
  int64_t info(int i) const { return inf.info[i - 1]; }
  double rinfo(int i) const { return inf.rinfo[i - 1]; }
  int64_t k(int64_t pos) const { return keep[pos - 1]; }
};

// Defaults with the given ordering and amalgamation threshold.
Ma57Controls controls(int64_t ordering = 2, int64_t nemin = 16);
// Runs MA57AD on the pattern of a (whose index arrays it may change); with
// lkeep 0 the minimum length is used. given = pivot positions for ordering 1.
Analysis analyse(ldltfix::SparseSym &a, const Ma57Controls &ctl, int64_t lkeep = 0,
                 const std::vector<int64_t> *given = nullptr);
// Empty string when KEEP is consistent with the entries of a: positions form
// a permutation, nodes are consecutive in position order and form a tree
// through NSTK, every entry sits in the row of its earlier variable with the
// other variable as column, and each column is eliminated at the row's node
// or one of its ancestors. Otherwise a description of the first fault.
std::string keepFault(const ldltfix::SparseSym &a, const Analysis &an);

// A zero-filled context with the negative-pivot limit switched off and the
// BLAS back end chosen (0 built-in, 1 the platform library).
struct Context {
  explicit Context(int blasSelection = 0);
  ~Context();
  ZV_context *zc;
};

struct Factors {
  int64_t lfact = 0, lifact = 0;
  std::vector<double> fact;
  std::vector<int64_t> ifact;
  Ma57Info inf;
  int64_t info(int i) const { return inf.info[i - 1]; }
  double rinfo(int i) const { return inf.rinfo[i - 1]; }
};

// MA57BD on the values of a with the analysis an; lengths 0 use the
// analysis forecasts (INFO(11), INFO(12)) doubled.
Factors factorise(const ldltfix::SparseSym &a, Analysis &an, ZV_context *zc, int64_t lfact = 0,
                  int64_t lifact = 0);
// MA57CD with one or more right-hand sides (columns of length n, in place).
int64_t solve(const Analysis &an, const Factors &f, std::vector<double> &rhs, int64_t nrhs,
              int64_t job, ZV_context *zc);

}  // namespace ma57test
