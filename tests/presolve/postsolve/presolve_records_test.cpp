// The records a presolve leaves: linear terms, the presolve data with its
// operation stack and error record, and their copies into clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/alloc.h"
#include "eval/eval_protocol.h"
#include "presolve/postsolve/postsolve.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/presolve_release.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;

// Checks by hand-made data what presolve leaves behind: linear terms, the operation stack, the
// error record and the maps between application and presolved arrays. newData attaches a presolve
// data block to the context and fills its stack with the given id, type and type index triples, so
// the copy, error and postsolve tests can run without a real presolve. It keeps one spare entry,
// and top is the index of the last operation, -1 for an empty list. The Maps tests instead run the
// presolve on a small model.
PresolveData *newData(ZV_context *zc, const std::vector<PresolveOp> &ops) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(PresolveData));
  auto *pd = static_cast<PresolveData *>(block);
  zc->presolveData = pd;
  clearPresolveError(pd);
  pd->recordOps = 1;
  block = nullptr;
  allocBytes(zc, &block, sizeof(PresolveOpStack));
  pd->opStack = static_cast<PresolveOpStack *>(block);
  block = nullptr;
  allocBytes(zc, &block, sizeof(PresolveOp) * (ops.size() + 1));
  pd->opStack->entries = static_cast<PresolveOp *>(block);
  std::copy(ops.begin(), ops.end(), pd->opStack->entries);
  pd->opStack->capacity = static_cast<int32_t>(ops.size() + 1);
  pd->opStack->top = static_cast<int32_t>(ops.size()) - 1;
  return pd;
}

// Three terms add 2 x1 to row 0 and -x0 + 4 x1 to row 1, while dense holds the objective
// coefficients 3 and 5.
TEST(LinearTerms, AddToValuesAndDerivativesAndCopyIntoClones) {
  zvtest::ContextFixture zc, clone;
  zc->pre_n = 2;
  PresolveLinearTerms *terms = newPresolveLinearTerms(zc.get());
  terms->objConstant = 1.5;
  LinearTermList &list = terms->terms;
  resizeLinearTerms(zc.get(), &list, 2);
  list.values[0] = 2.0, list.varIndex[0] = 1, list.conIndex[0] = 0, list.position[0] = 2;
  // The second argument group is an increment, so the list goes from 2 to 3 terms, and the new
  // slots are filled only afterwards.
  growLinearTerms(zc.get(), &list, 1);
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.values[0], 2.0);  // growing keeps the terms
  list.values[1] = -1.0, list.varIndex[1] = 0, list.conIndex[1] = 1, list.position[1] = 0;
  list.values[2] = 4.0, list.varIndex[2] = 1, list.conIndex[2] = 1, list.position[2] = 1;
  allocDoubles(zc.get(), &list.dense, 2);
  list.dense[0] = 3.0, list.dense[1] = 5.0;

  const V x{2.0, 10.0};
  double obj = 1.0;
  V c{0.5, 0.5}, grad{1.0, 1.0}, jac{0.0, 0.0, 0.0};
  // At x = (2, 10) the objective is 1 + 3*2 + 5*10 = 57 and the rows are 0.5 + 20 and 0.5 - 2 +
  // 40. Results are added to what the outputs hold, and objConstant takes no part.
  EXPECT_EQ(evalLinearTerms(zc.get(), &list, 2, x.data(), &obj, c.data()), 0);
  EXPECT_EQ(obj, 57.0);
  EXPECT_EQ(c, (V{20.5, 38.5}));
  EXPECT_EQ(addLinearTermsGradient(zc.get(), &list, 2, x.data(), grad.data(), jac.data()), 0);
  EXPECT_EQ(grad, (V{4.0, 6.0}));
  // Each coefficient lands at its position entry, not in list order: 2 goes to slot 2, -1 to slot
  // 0 and 4 to slot 1.
  EXPECT_EQ(jac, (V{-1.0, 4.0, 2.0}));

  copyPresolveLinearTerms(zc.get(), clone.get());
  // Overwriting the source after the copy would show up in the clone if the two shared arrays.
  list.values[0] = 99.0;
  list.dense[1] = 99.0;
  const PresolveLinearTerms *copy = clone->presolveLinearTerms;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->objConstant, 1.5);
  EXPECT_EQ(asVector(copy->terms.values, 3), (V{2.0, -1.0, 4.0}));
  EXPECT_EQ(asVector(copy->terms.position, 3), (std::vector<int64_t>{2, 0, 1}));
  EXPECT_EQ(asVector(copy->terms.dense, 2), (V{3.0, 5.0}));

  // Freeing must accept both a pointer to null and a null list.
  PresolveLinearTerms *none = nullptr;
  freePresolveLinearTerms(&none);
  freeLinearTerms(nullptr);
}

TEST(PresolveData, CopiesIntoACloneWithRoomAndAClearErrorRecord) {
  zvtest::ContextFixture source, clone;
  // A source without presolve data leaves the clone without any, and this is no error.
  copyPresolveData(clone.get(), source.get());
  EXPECT_EQ(clone->presolveData, nullptr);

  PresolveData *pd = newData(source.get(), {{0, 1, 0}, {1, 13, 0}, {2, 1, 1}});
  pd->opsTotal = 3;
  pd->errComponent = PRESOLVE_ERR_VARIABLE;
  pd->errIndex = 2;
  pd->errCode = -205;
  pd->errViolation = 0.5;
  // The clone's own sizes decide the room its stack gets, so they are set before the copy.
  clone->app_n = 3;
  clone->app_m = 1;
  copyPresolveData(clone.get(), source.get());
  const PresolveData *copy = clone->presolveData;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->opsTotal, 3);
  EXPECT_EQ(copy->recordOps, 1);
  EXPECT_EQ(copy->errComponent, 0);
  EXPECT_EQ(copy->errIndex, -1);
  EXPECT_EQ(copy->errCode, 0);
  ASSERT_NE(copy->opStack, nullptr);
  EXPECT_EQ(copy->opStack->top, 2);
  // The room is the top index 2, plus 2 * (3 + 1) for the clone's variables and rows, plus 1; the
  // source's capacity of 4 is not carried over.
  EXPECT_EQ(copy->opStack->capacity, 2 + 8 + 1);
  EXPECT_EQ(copy->opStack->entries[1].type, 13);
  EXPECT_EQ(copy->opStack->entries[2].typeIndex, 1);
  // These counts were set by hand with no variables or rows added, so they return to zero before
  // the context is torn down.
  clone->app_n = clone->app_m = 0;
  freePresolveData(clone.get(), nullptr);
}

TEST(PresolveError, ReportsTheRecordOrItsDefaults) {
  zvtest::ContextFixture zc;
  // The sevens show that the call writes its defaults even when there is no presolve data to read.
  int component = 7, index = 7, error = 7;
  double violation = 7.0;
  EXPECT_EQ(ZV_get_presolve_error(zc.get(), &component, &index, &error, &violation), 0);
  EXPECT_EQ(component, 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(violation, 0.0);

  PresolveData *pd = newData(zc.get(), {});
  pd->errComponent = PRESOLVE_ERR_VARIABLE;
  pd->errIndex = 1;
  pd->errCode = -300;
  // The return value is 1 once an error is recorded; violation stays 0 because newData cleared the
  // record and only the other fields were set.
  EXPECT_EQ(ZV_get_presolve_error(zc.get(), &component, &index, &error, &violation), 1);
  EXPECT_EQ(component, 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(error, -300);
  EXPECT_EQ(violation, 0.0);
  // Each output is optional, but a null context gives an error code instead of 0 or 1.
  EXPECT_EQ(ZV_get_presolve_error(zc.get(), nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ZV_get_presolve_error(nullptr, &component, &index, &error, &violation), -516);
}

TEST(Postsolve, WalksTheStackFromTheTopUnlessOperationsAreNotRecorded) {
  struct Case {
    const char *name;
    bool withData;
    int recordOps;
    std::string log;
  };
  // Missing data still logs the entry and the state before, whereas data with recordOps 0 logs
  // nothing. With recording on, operation 1 is undone before operation 0, since later operations
  // build on earlier ones.
  const std::vector<Case> cases{
      {"no presolve data", false, 1, "Enter Presolve Post-Process phase...\n->BEFORE: dualFeas=5.000000e-01\n"},
      {"operations not recorded", true, 0, ""},
      {"two operations", true, 1,
       "Enter Presolve Post-Process phase...\n->BEFORE: dualFeas=5.000000e-01\n"
       "  PSV ID=1: type=7; type_index=1\n  PSV ID=0: type=7; type_index=0\n"
       "->AFTER POST-SOLVE UPDATES: dualFeas=5.000000e-01 compErr=0.000000e+00 dualSignErr=0\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zc->options.presolve_dbg = 2;
    ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    // With no objective and no rows, the logged dualFeas of 0.5 is the larger magnitude of these
    // two bound multipliers.
    setValues(zc->app_l, {0.25, -0.5});
    PresolveData *pd = c.withData ? newData(zc.get(), {{0, 7, 0}, {1, 7, 1}}) : nullptr;
    if (pd != nullptr) pd->recordOps = c.recordOps;
    zvtest::OutputCapture out(zc.get());
    presolvePostProcess(zc.get(), pd);
    EXPECT_EQ(out.text(), c.log);
    EXPECT_EQ(asVector(zc->app_l, 2), (V{0.25, -0.5}));
  }
}

class Maps : public PresolveModel {
 protected:
  void SetUp() override {
    ctx()->options.presolve = 0;
    buildFreeAndRangedModel(ctx());
    // Three row multipliers come first, then three for the variable bounds; row 0 is the free row,
    // which has no presolved counterpart.
    setValues(ctx()->app_l, {0.0, 0.6, 0.7, 0.1, 0.2, 0.3});
    presolve();
  }
};

TEST_F(Maps, ApplicationOnlyMappingLeavesThePresolvedArraysAlone) {
  ZV_context *zc = ctx();
  zc->app_f = 3.0;
  // The value -1 differs from app_f, so a write to the presolved objective would be noticed.
  zc->pre_f = -1.0;
  setValues(zc->app_x, {4.0, 5.0, 6.0});
  const EvalArraySet arrays = getEvalArrays(zc);
  EXPECT_EQ(mapFCToPresolved(zc, arrays, 1, 0), 0);
  EXPECT_EQ(mapFCToPresolved(zc, arrays, 1, 1), 0);
  EXPECT_EQ(zc->pre_f, -1.0);
  EXPECT_EQ(asVector(zc->pre_x, 3), (V{0.0, 0.0, 0.0}));
  EXPECT_EQ(presolveExpandPoint(zc, zc->presolveData, zc->app_x), 0);

  // A full map writes fresh values and clears their scaled and sign bits.
  zc->transformState = TRANSFORM_FACTORS | TRANSFORM_POINT | TRANSFORM_MULTIPLIERS | TRANSFORM_OBJECTIVE |
                       TRANSFORM_CONSTRAINTS | 0x800 | 0x1000;
  // The nines are stale values that the full map has to replace in every slot, the twin row's
  // included.
  setValues(zc->pre_l, {9.0, 9.0, 9.0, 9.0, 9.0, 9.0});
  EXPECT_EQ(mapFCToPresolved(zc, arrays, 0, 0), 0);
  EXPECT_EQ(zc->transformState, TRANSFORM_FACTORS);
  EXPECT_EQ(zc->pre_f, 3.0);
  EXPECT_EQ(asVector(zc->pre_x, 3), (V{4.0, 5.0, 6.0}));
  // Rows 1 and 2 move up to slots 0 and 1, the ranged row's twin gets 0, and the bound multipliers
  // follow.
  EXPECT_EQ(asVector(zc->pre_l, 6), (V{0.6, 0.7, 0.0, 0.1, 0.2, 0.3}));
}

TEST_F(Maps, CompressionScalesLikeAPoint) {
  ZV_context *zc = ctx();
  allocDoubles(zc, &zc->pre_varScaleFactors, 3);
  allocDoubles(zc, &zc->pre_varScaleShifts, 3);
  setValues(zc->pre_varScaleFactors, {2.0, 4.0, 0.5});
  setValues(zc->pre_varScaleShifts, {1.0, 0.0, -1.0});
  V dst(3);
  const V src{3.0, 8.0, 1.0};
  compressToPresolved(zc, src.data(), dst.data());
  // Each entry is (src - shift) / factor: (3 - 1) / 2 = 1, 8 / 4 = 2 and (1 + 1) / 0.5 = 4.
  EXPECT_EQ(dst, (V{1.0, 2.0, 4.0}));
  // With scaling switched off the factors are ignored although they are still allocated, so the
  // values pass unchanged.
  zc->options.scale = ZV_SCALE_NEVER;
  compressToPresolved(zc, src.data(), dst.data());
  EXPECT_EQ(dst, src);
}

}  // namespace
}  // namespace presolvetest
