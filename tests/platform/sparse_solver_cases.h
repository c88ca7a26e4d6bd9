// Test matrices of the sparse solver stand-ins in the layouts their calls
// take, and MA57 called directly as the reference they are held to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ldlt_harness.h"

namespace solvercase {

using ldlt_test::UpperRows;
using ldlt_test::upperRows;

struct Case {
  std::string name;
  ldlt_test::CooMatrix a;
  bool rankDeficient = false;
};

// gridKkt, randomSparseMatrix, kktMatrix, a rank-deficient KKT matrix and a
// diagonal matrix.
std::vector<Case> standardCases();

// MA57 with its defaults and the zero-pivot level CNTL(2) = zeroPivot:
// negative pivots INFO(24) and rank INFO(25).
struct Ma57Reference {
  int64_t negative = -1, rank = -1;
};
Ma57Reference ma57Reference(const ldlt_test::CooMatrix &a, double zeroPivot);

}  // namespace solvercase
