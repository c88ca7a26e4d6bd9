/*
 * Builds the list of named test matrices and runs MA57 through analysis and factorisation to get
 * the reference counts for one matrix.
 */
#include "sparse_solver_cases.h"

#include "support/ma57_support.h"

namespace solvercase {

std::vector<Case> standardCases() {
  std::vector<Case> cases;
  cases.push_back({"grid2d", ldltfix::gridKkt(12, 2)});
  cases.push_back({"grid3d", ldltfix::gridKkt(5, 3)});
  cases.push_back({"random", ldlt_test::randomSparseMatrix(300, 4, 11)});
  cases.push_back({"kkt", ldlt_test::kktMatrix(200, 80, 4, 1e-8, 12)});
  cases.push_back({"rank_deficient", ldlt_test::kktWithDuplicatedRows(120, 50, 3, 4, 13), true});
  cases.push_back({"diagonal", ldlt_test::diagonalMatrix(40, 14)});
  return cases;
}

Ma57Reference ma57Reference(const ldlt_test::CooMatrix &a, double zeroPivot) {
  ldlt_test::CooMatrix copy = a;
  Ma57Controls ctl = ma57test::controls();
  // The array counts from 0, so this is CNTL(2), while f.info below takes MA57's own numbers,
  // which count from 1.
  ctl.cntl[1] = zeroPivot;
  ma57test::Analysis an = ma57test::analyse(copy, ctl);
  ma57test::Context ctx;
  ma57test::Factors f = ma57test::factorise(copy, an, ctx.zc);
  return {f.info(24), f.info(25)};
}

}  // namespace solvercase
