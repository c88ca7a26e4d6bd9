/*
 * Turns text into numbered files and a loaded model into plain sorted values that tests can
 * compare. Linear objective terms come from the linear store, linear constraint terms from the
 * Jacobian list and quadratic terms from the Hessian list, so these must be filled before
 * modelTerms() runs. The bounds and types go through the public getters instead, whose return
 * codes are checked on the way.
 */
#include "cbf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace cbftest {

// One directory for the whole test program, removed at its end.
std::string writeFile(const std::string &text) {
  static const zvtest::ScratchDir dir;
  // Numbers the files model0.cbf, model1.cbf and so on, so a path handed out earlier keeps its
  // content.
  static std::atomic<int> serial{0};
  return dir.file("model" + std::to_string(serial++) + ".cbf", text);
}

std::vector<Term> modelTerms(ZV_context *zc) {
  const ModelInstance *m = zc->model;
  std::vector<Term> terms;
  const LinearStore *lin = m->linear;
  for (int64_t k = 0; k < lin->nObjTerms; ++k) terms.push_back({-1, lin->objVars[k], -1, lin->objCoefs[k]});
  for (int64_t k = 0; k < m->nCJacNnz; ++k) {
    if (m->naCJacTypes[k] == TERM_LINEAR) terms.push_back({m->naCJacRows[k], m->naCJacCols[k], -1, m->daCJacVals[k]});
  }
  // The Hessian list holds 2c on the diagonal.
  for (int64_t k = 0; k < m->nHessNnz; ++k) {
    if (m->naHessTypes[k] != TERM_QUADRATIC) continue;
    const int i = m->naHessRows[k];
    const int j = m->naHessCols[k];
    // A term 3 * x0 * x0 is stored as 6 and comes back as 3; off the diagonal the stored value
    // already is the coefficient.
    terms.push_back({m->naHessObjConIndex[k], i, j, i == j ? m->daHessVals[k] / 2 : m->daHessVals[k]});
  }
  std::sort(terms.begin(), terms.end());
  return terms;
}

ModelShape modelShape(ZV_context *zc) {
  int n = 0;
  int m = 0;
  EXPECT_EQ(ZV_get_number_vars(zc, &n), 0);
  EXPECT_EQ(ZV_get_number_cons(zc, &m), 0);
  ModelShape s{std::vector<double>(n), std::vector<double>(n), std::vector<int>(n), std::vector<double>(m),
               std::vector<double>(m)};
  // The data() of an empty vector may be null, so the getters are called only when there is
  // something to fill.
  if (n > 0) {
    EXPECT_EQ(ZV_get_var_lobnds_all(zc, s.varLo.data()), 0);
    EXPECT_EQ(ZV_get_var_upbnds_all(zc, s.varUp.data()), 0);
    EXPECT_EQ(ZV_get_var_types_all(zc, s.varTypes.data()), 0);
  }
  if (m > 0) {
    EXPECT_EQ(ZV_get_con_lobnds_all(zc, s.conLo.data()), 0);
    EXPECT_EQ(ZV_get_con_upbnds_all(zc, s.conUp.data()), 0);
  }
  return s;
}

}  // namespace cbftest
