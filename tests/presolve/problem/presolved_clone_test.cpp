/*
 * Checks that cloning a presolved context gives an independent copy. It presolves a small model in
 * the fixture's context, creates the clone and then copies the model and parameters into it. Sizes
 * and array contents must match the source while the compared pointers must differ, and the clone
 * is freed at the end, with the source still alive.
 */
#include <gtest/gtest.h>

#include "context/clone.h"
#include "presolve/presolve_data.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolve_linear_terms.h"

namespace presolvetest {
namespace {

using PresolvedClone = PresolveModel;

// A clone that takes over the presolved problem holds copies of its own of
// every presolved array and map, the presolve data and the linear-term
// record; the sanitizer build checks the copied lengths and the release.
TEST_F(PresolvedClone, OwnsCopiesOfThePresolvedProblem) {
  buildFreeAndRangedModel(ctx());
  presolve();
  ZV_context *p = ctx();
  ASSERT_NE(p->presolveData, nullptr);
  ASSERT_NE(p->presolveLinearTerms, nullptr);
  // Set by hand after presolve, so that finding 3 in the clone shows that the contents were copied
  // and not just a new record allocated.
  p->presolveData->opsTotal = 3;
  ZV_context *clone = cloneSolverInstance(p, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(copyModelAndParams(p, clone, 1, 1, 1), 0);
  EXPECT_EQ(clone->modelChangeLevel, -1);
  EXPECT_EQ(clone->pre_n, p->pre_n);
  EXPECT_EQ(clone->pre_m, p->pre_m);
  EXPECT_EQ(clone->pre_nnzJ, p->pre_nnzJ);
  EXPECT_EQ(clone->pre_mBase, p->pre_mBase);
  EXPECT_EQ(asVector(clone->pre_jacIndexCons, p->pre_nnzJ), asVector(p->pre_jacIndexCons, p->pre_nnzJ));
  EXPECT_EQ(asVector(clone->pre_jacIndexVars, p->pre_nnzJ), asVector(p->pre_jacIndexVars, p->pre_nnzJ));
  EXPECT_EQ(asVector(clone->pre_jacTwinPos, p->pre_nnzJ), asVector(p->pre_jacTwinPos, p->pre_nnzJ));
  EXPECT_EQ(asVector(clone->pre_cCompanionRow, p->pre_m), asVector(p->pre_cCompanionRow, p->pre_m));
  EXPECT_EQ(asVector(clone->pre_cLoBnds, p->pre_m), asVector(p->pre_cLoBnds, p->pre_m));
  EXPECT_EQ(asVector(clone->app_cPresolveIndex, p->app_m), asVector(p->app_cPresolveIndex, p->app_m));
  EXPECT_EQ(asVector(clone->app_jacMap, p->app_nnzJ), asVector(p->app_jacMap, p->app_nnzJ));
  EXPECT_NE(clone->pre_jacIndexCons, p->pre_jacIndexCons);
  ASSERT_NE(clone->presolveData, nullptr);
  EXPECT_NE(clone->presolveData, p->presolveData);
  EXPECT_EQ(clone->presolveData->opsTotal, 3);
  ASSERT_NE(clone->presolveLinearTerms, nullptr);
  EXPECT_NE(clone->presolveLinearTerms, p->presolveLinearTerms);
  EXPECT_EQ(clone->presolveLinearTerms->terms.count, p->presolveLinearTerms->terms.count);
  // The fixed count keeps the comparison above from passing when both records are empty.
  EXPECT_EQ(clone->presolveLinearTerms->terms.count, 6);
  // Freed while the source still holds its arrays: one shared by both would be left dangling in
  // the source.
  EXPECT_EQ(ZV_free(&clone), 0);
}

}  // namespace
}  // namespace presolvetest
