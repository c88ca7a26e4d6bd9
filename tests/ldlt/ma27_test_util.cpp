/*
 * Drives the MA27 phases for tests through the integer and real arrays that a context holds for
 * one linear system. The object carries controls, tree data and INFO from phase to phase, so
 * analyse must precede factorise, and factorise must precede solve. The destructor frees the
 * slot's arrays, so the context must outlive the object.
 */
#include "ma27_test_util.h"

#include <algorithm>

#include "context/alloc.h"
#include "ldlt/ma27_analyse.h"
#include "ldlt/ma27_controls.h"
#include "ldlt/ma27_factorise.h"
#include "ldlt/ma27_solve.h"

namespace ma27_test {

Ma27Run::Ma27Run(ZV_context *zc, int32_t systemId)
    : zc_(zc), id_(systemId), slot_(std::min(std::max(systemId, 1), 4) - 1) {
  ma27Defaults(icntl, cntl);
  icntl[0] = 0;
  icntl[1] = 0;
  zc_->ldltGrowthDivisor = 4;
}

Ma27Run::~Ma27Run() {
  freeSizes(&zc_->ma27IW[slot_]);
  freeDoubles(&zc_->ma27A[slot_]);
  zc_->ma27LIW[slot_] = 0;
  zc_->ma27LA[slot_] = 0;
}

void Ma27Run::analyse(const ldlt_test::CooMatrix &m, int64_t iflag, int64_t liw) {
  n = m.n;
  const int64_t nz = m.ne();
  // With n = 5 and nz = 7 this gives 23 when iflag is 1 and 30 otherwise.
  if (liw == 0) liw = (iflag == 1 ? nz : 2 * nz) + 3 * n + 1;
  std::vector<int64_t> work(liw);
  ikeep.resize(3 * std::max<int64_t>(n, 1));
  iw1.assign(2 * std::max<int64_t>(n, 1), 0);
  MA27AD(&n, &nz, m.irn.data(), m.jcn.data(), work.data(), &liw, ikeep.data(), iw1.data(),
         &nsteps, &iflag, icntl, cntl, info, &ops);
}

void Ma27Run::factorise(const ldlt_test::CooMatrix &m, int64_t la, int64_t liw) {
  const int64_t nz = m.ne();
  if (la == 0) la = info[4];
  if (liw == 0) liw = info[5];
  freeSizes(&zc_->ma27IW[slot_]);
  freeDoubles(&zc_->ma27A[slot_]);
  allocSizes(zc_, &zc_->ma27IW[slot_], static_cast<uint64_t>(liw));
  allocDoubles(zc_, &zc_->ma27A[slot_], static_cast<uint64_t>(la));
  zc_->ma27LIW[slot_] = liw;
  zc_->ma27LA[slot_] = la;
  // MA27BD overwrites the values with the factors, so each call copies them anew; la must be at
  // least their number.
  std::copy(m.val.begin(), m.val.end(), zc_->ma27A[slot_]);
  MA27BD(&n, &nz, m.irn.data(), m.jcn.data(), zc_->ma27A[slot_], &zc_->ma27LA[slot_],
         zc_->ma27IW[slot_], &zc_->ma27LIW[slot_], ikeep.data(), &nsteps, &maxfrt, iw1.data(),
         icntl, cntl, info, zc_, id_);
}

std::vector<double> Ma27Run::solve(const std::vector<double> &b) const {
  std::vector<double> x = b;
  std::vector<double> w(std::max<int64_t>(maxfrt, 1));
  std::vector<int64_t> steps(std::max<int64_t>(nsteps, 1));
  // A local INFO array leaves the member info as the factorisation set it.
  int64_t solveInfo[20] = {};
  const int64_t la = this->la();
  const int64_t liw = this->liw();
  MA27CD(&n, a(), &la, iw(), &liw, w.data(), &maxfrt, x.data(), steps.data(), &nsteps, icntl,
         solveInfo);
  return x;
}

std::vector<double> solveWithRandomRhs(Ma27Run &run, const ldlt_test::CooMatrix &a,
                                       std::vector<double> *b) {
  run.analyse(a);
  run.factorise(a);
  *b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 99));
  return run.solve(*b);
}

}  // namespace ma27_test
