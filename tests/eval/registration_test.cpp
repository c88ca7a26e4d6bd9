// What the registration calls store: callback records, the coordinate
// entries they add to the model's lists, settings, removal and queries.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "eval_fixture.h"
#include "support/model_builders.h"

namespace {

using evaltest::HostScript;
using evaltest::scriptedRoutine;
using Pairs = std::vector<std::pair<int, int>>;

class Registration : public evaltest::EvalModel {
 protected:
  ModelInstance *model() const { return ctx()->model; }
  // Entries [from, end) of the model's Jacobian (Hessian, residual) list.
  Pairs jacEntries(int64_t from = 0) const {
    Pairs p;
    for (int64_t k = from; k < model()->nCJacNnz; ++k) p.emplace_back(model()->naCJacRows[k], model()->naCJacCols[k]);
    return p;
  }
  Pairs hessEntries(int64_t from = 0) const {
    Pairs p;
    for (int64_t k = from; k < model()->nHessNnz; ++k) p.emplace_back(model()->naHessRows[k], model()->naHessCols[k]);
    return p;
  }
  Pairs rsdEntries() const {
    Pairs p;
    for (int64_t k = 0; k < model()->nRJacNnz; ++k) p.emplace_back(model()->naRJacRows[k], model()->naRJacCols[k]);
    return p;
  }
  HostScript script;
};

TEST_F(Registration, CreationRecordsItemsAndMarksComputedConstraints) {
  make(2, 8);
  EvalCallback *both = callback(1, {4, 7}, &script);
  EvalCallback *objOnly = nullptr;
  ASSERT_EQ(ZV_add_eval_callback_one(ctx(), -1, scriptedRoutine, &objOnly), 0);
  EvalCallback *nothing = callback(0, {}, &script);
  EvalCallback *shared = nullptr;
  ASSERT_EQ(ZV_add_eval_callback_one(ctx(), 4, scriptedRoutine, &shared), 0);

  EXPECT_EQ(model()->nCallbacks, 4);
  EXPECT_EQ(both->nId, 0);
  EXPECT_EQ(shared->nId, 3);
  EXPECT_EQ(std::vector<int>(both->indexCons, both->indexCons + both->nC), (std::vector<int>{4, 7}));
  EXPECT_EQ(both->bHaveSetCons, 1);
  EXPECT_EQ(objOnly->bEvalObj, 1);
  EXPECT_EQ(objOnly->nC, 0);
  EXPECT_EQ(nothing->bEvalObj, 0);
  EXPECT_EQ(nothing->bHaveSetCons, 0);
  EXPECT_EQ(shared->bEvalObj, 0);  // a constraint given: no objective
  EXPECT_EQ(ctx()->objType, 0);
  const std::vector<int> types(ctx()->app_cType, ctx()->app_cType + 8);
  EXPECT_EQ(types, (std::vector<int>{-1, -1, -1, -1, 0, -1, -1, 0}));
  int nC = -1;
  EXPECT_EQ(ZV_get_cb_number_cons(ctx(), both, &nC), 0);
  EXPECT_EQ(nC, 2);
}

TEST_F(Registration, AllShapeCoversEveryItem) {
  make(2, 3);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback_all(ctx(), scriptedRoutine, &cb), 0);
  EXPECT_EQ(std::vector<int>(cb->indexCons, cb->indexCons + cb->nC), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(cb->bEvalObj, 1);
  evaltest::addResiduals(ctx(), 2);
  EvalCallback *lsq = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback_all(ctx(), scriptedRoutine, &lsq), 0);
  EXPECT_EQ(std::vector<int>(lsq->indexRsds, lsq->indexRsds + lsq->nR), (std::vector<int>{0, 1}));
  EXPECT_EQ(lsq->rsdCallback, &scriptedRoutine);
  EXPECT_EQ(lsq->funcCallback, nullptr);
}

// The host's handle of the first callback stays usable while the list grows.
TEST_F(Registration, HandlesStayValidWhileCallbacksAreAdded) {
  make(3, 2);
  EvalCallback *first = callback(1, {0}, &script);
  for (int k = 0; k < 64; ++k) callback(0, {1}, &script);
  EXPECT_EQ(model()->callbacks[0], first);
  ASSERT_EQ(ZV_set_cb_grad(ctx(), first, -1, nullptr, -2, nullptr, nullptr, scriptedRoutine), 0);
  int64_t nnz = 0;
  EXPECT_EQ(ZV_get_cb_jacobian_nnz(ctx(), first, &nnz), 0);
  EXPECT_EQ(nnz, 3);
  int objNnz = 0;
  EXPECT_EQ(ZV_get_cb_objgrad_nnz(ctx(), first, &objNnz), 0);
  EXPECT_EQ(objNnz, 3);
}

TEST_F(Registration, DenseJacobianPatterns) {
  struct Case {
    int64_t form;
    Pairs entries;
  };
  const std::vector<Case> cases{
      {-2, {{4, 0}, {4, 1}, {4, 2}, {7, 0}, {7, 1}, {7, 2}}},
      {-3, {{4, 0}, {7, 0}, {4, 1}, {7, 1}, {4, 2}, {7, 2}}},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture fresh;
    ASSERT_EQ(ZV_add_vars(fresh.get(), 3, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(fresh.get(), 8, nullptr), 0);
    const int cons[] = {4, 7};
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(fresh.get(), 1, 2, cons, scriptedRoutine, &cb), 0);
    ASSERT_EQ(ZV_set_cb_grad(fresh.get(), cb, -1, nullptr, c.form, nullptr, nullptr, scriptedRoutine), 0);
    const ModelInstance *m = fresh->model;
    Pairs listed;
    for (int64_t k = 0; k < m->nCJacNnz; ++k) {
      listed.emplace_back(m->naCJacRows[k], m->naCJacCols[k]);
      EXPECT_EQ(m->naCJacTypes[k], TERM_CALLBACK);
      EXPECT_EQ(cb->naCJacIndexMod[k], k);
    }
    EXPECT_EQ(listed, c.entries) << c.form;
    EXPECT_EQ(cb->nCJacNnz, 6);
    EXPECT_EQ(std::vector<int>(cb->objIndexVars, cb->objIndexVars + cb->nnzObj), (std::vector<int>{0, 1, 2}));
  }
}

TEST_F(Registration, HessianPatternsLieInTheUpperTriangle) {
  struct Case {
    int64_t nnz;
    std::vector<int> v1, v2;
    Pairs entries;
  };
  const std::vector<Case> cases{
      {2, {2, 0}, {0, 1}, {{0, 2}, {0, 1}}},
      {-2, {}, {}, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}}},
      {-3, {}, {}, {{0, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}}},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture fresh;
    ASSERT_EQ(ZV_add_vars(fresh.get(), 3, nullptr), 0);
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(fresh.get(), 1, 0, nullptr, scriptedRoutine, &cb), 0);
    ASSERT_EQ(ZV_set_cb_hess(fresh.get(), cb, c.nnz, c.v1.data(), c.v2.data(), scriptedRoutine), 0);
    const ModelInstance *m = fresh->model;
    Pairs listed;
    for (int64_t k = 0; k < m->nHessNnz; ++k) listed.emplace_back(m->naHessRows[k], m->naHessCols[k]);
    EXPECT_EQ(listed, c.entries) << c.nnz;
    EXPECT_EQ(cb->nHessNnz, static_cast<int64_t>(c.entries.size()));
    EXPECT_EQ(cb->hessCallback, &scriptedRoutine);
  }
}

TEST_F(Registration, ResidualJacobianPatterns) {
  make(2, 0);
  evaltest::addResiduals(ctx(), 3);
  const int rsds[] = {2, 0};
  EvalCallback *a = nullptr;
  EvalCallback *b = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback(ctx(), 2, rsds, scriptedRoutine, &a), 0);
  ASSERT_EQ(ZV_add_lsq_eval_callback_one(ctx(), 1, scriptedRoutine, &b), 0);
  EXPECT_EQ(std::vector<int>(ctx()->rsd_type, ctx()->rsd_type + 3), (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(ZV_set_cb_rsd_jac(ctx(), a, -3, nullptr, nullptr, scriptedRoutine), 0);
  const int r[] = {1, 1};
  const int v[] = {1, 1};  // duplicates are merged by the assembly
  ASSERT_EQ(ZV_set_cb_rsd_jac(ctx(), b, 2, r, v, scriptedRoutine), 0);
  EXPECT_EQ(rsdEntries(), (Pairs{{2, 0}, {0, 0}, {2, 1}, {0, 1}, {1, 1}, {1, 1}}));
  EXPECT_EQ(std::vector<int64_t>(b->naRJacIndex, b->naRJacIndex + b->nRJacNnz), (std::vector<int64_t>{4, 5}));
  int64_t nnz = 0;
  EXPECT_EQ(ZV_get_cb_rsd_jacobian_nnz(ctx(), a, &nnz), 0);
  EXPECT_EQ(nnz, 4);
  EXPECT_EQ(ctx()->modelChangeLevel, 0);
}

TEST_F(Registration, PatternCallsWithoutPatternMayRepeat) {
  make(2, 1);
  EvalCallback *cb = callback(1, {0}, &script);
  ASSERT_EQ(ZV_set_cb_grad(ctx(), cb, 0, nullptr, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(ZV_set_cb_grad(ctx(), cb, 0, nullptr, 0, nullptr, nullptr, scriptedRoutine), 0);
  EXPECT_EQ(cb->gradCallback, &scriptedRoutine);
  EXPECT_EQ(cb->bHaveSetGrad, 1);
}

TEST_F(Registration, IgnoredPatternsWarn) {
  make(2, 1);
  EvalCallback *conOnly = callback(0, {0}, &script);
  EvalCallback *objOnly = callback(1, {}, &script);
  zvtest::OutputCapture out(ctx());
  const int vars[] = {0, 1};
  ASSERT_EQ(ZV_set_cb_grad(ctx(), conOnly, 2, vars, 0, nullptr, nullptr, scriptedRoutine), 0);
  ASSERT_EQ(ZV_set_cb_grad(ctx(), objOnly, 0, nullptr, 2, vars, vars, scriptedRoutine), 0);
  EXPECT_EQ(out.text(),
            "WARNING: The objective function is not part of the callback in ZV_set_cb_grad() (evalObj is FALSE),\n"
            "         however nV is positive.  The objective gradient sparsity pattern will be ignored.\n"
            "WARNING: The constraints are not part of the callback in ZV_set_cb_grad() (nC <= 0),\n"
            "         however nnzJ is positive.  The Jacobian sparsity pattern will be ignored.\n");
  EXPECT_EQ(conOnly->nnzObj, 0);
  EXPECT_EQ(objOnly->nCJacNnz, 0);
  EXPECT_EQ(model()->nCJacNnz, 0);
}

TEST_F(Registration, FailedPatternStillCountsAsGiven) {
  make(3, 8);
  EvalCallback *cb = callback(1, {4, 7}, &script);
  const int cons[] = {4, 5};
  const int vars[] = {0, 0};
  const zvtest::OutputCapture quiet(ctx());
  EXPECT_EQ(ZV_set_cb_grad(ctx(), cb, 0, nullptr, 2, cons, vars, scriptedRoutine), -510);
  EXPECT_EQ(cb->bHaveSetGrad, 1);
  EXPECT_EQ(cb->nCJacNnz, 0);
  EXPECT_EQ(model()->nCJacNnz, 0);
  EXPECT_EQ(cb->gradCallback, nullptr);
}

// After a solve, callbacks may still be added and described; the change
// level asks the next solve to rebuild the patterns.
TEST_F(Registration, AddingAfterASolve) {
  make(2, 2);
  EvalCallback *old = callback(1, {0}, &script);
  ASSERT_EQ(ZV_set_cb_grad(ctx(), old, -1, nullptr, -2, nullptr, nullptr, scriptedRoutine), 0);
  zvtest::finalizeAsSolve(ctx());
  EvalCallback *added = callback(0, {1}, &script);
  EXPECT_EQ(ctx()->modelChangeLevel, 3);
  const int cons[] = {1};
  const int vars[] = {1};
  ASSERT_EQ(ZV_set_cb_grad(ctx(), added, 0, nullptr, 1, cons, vars, scriptedRoutine), 0);
  zvtest::finalizeAsSolve(ctx());
  EXPECT_EQ(ctx()->app_nnzJ, 3);
  EXPECT_EQ(added->naCJacIndex[0], 2);  // (1, 1) after (0, 0) and (0, 1)
}

TEST_F(Registration, SettingsAreStored) {
  make(3, 1);
  EvalCallback *cb = callback(1, {0}, &script);
  for (int g = 0; g <= 5; ++g) {
    EXPECT_EQ(ZV_set_cb_gradopt(ctx(), cb, g), 0);
    EXPECT_EQ(cb->gradopt, g);
  }
  zvtest::OutputCapture out(ctx());
  EXPECT_EQ(ZV_set_cb_user_params(ctx(), cb, nullptr), 0);
  EXPECT_EQ(out.text(), "WARNING: userParams structure passed to ZV_set_cb_user_params() is NULL.\n");
  EXPECT_EQ(cb->userParams, nullptr);

  const double all[] = {0.1, 0.2, 0.3};
  ASSERT_EQ(ZV_set_cb_relstepsizes_all(ctx(), cb, all), 0);
  ASSERT_EQ(ZV_set_cb_relstepsize(ctx(), cb, 1, 0.5), 0);
  EXPECT_EQ(std::vector<double>(cb->xRelStepSizes, cb->xRelStepSizes + 3), (std::vector<double>{0.1, 0.5, 0.3}));
}

TEST_F(Registration, StepsBeforeABadOneStayStored) {
  make(3, 0);
  EvalCallback *cb = callback(1, {}, &script);
  const int vars[] = {2, 0};
  const double steps[] = {1e-4, std::nan("")};
  const zvtest::OutputCapture quiet(ctx());
  EXPECT_EQ(ZV_set_cb_relstepsizes(ctx(), cb, 2, vars, steps), -521);
  EXPECT_EQ(std::vector<double>(cb->xRelStepSizes, cb->xRelStepSizes + 3), (std::vector<double>{0.0, 0.0, 1e-4}));
}

TEST_F(Registration, RemovingTheObjectivePartRecomputesTheObjectiveType) {
  make(2, 0);
  appendLinearObjTerms(model()->linear, 1, std::vector<int>{0}.data(), std::vector<double>{2.0}.data());
  EvalCallback *a = callback(1, {}, &script);
  EvalCallback *b = callback(1, {}, &script);
  zvtest::finalizeAsSolve(ctx());
  ASSERT_EQ(ZV_del_obj_eval_callback(ctx(), a), 0);
  EXPECT_EQ(a->bDelEvalObj, 1);
  EXPECT_EQ(ctx()->objType, 0);  // b still computes the objective
  EXPECT_EQ(ctx()->modelChangeLevel, 3);
  ASSERT_EQ(ZV_del_obj_eval_callback(ctx(), b), 0);
  EXPECT_EQ(ctx()->objType, 1);
}

// Deleting the callbacks drops their entries from the lists, solved or not;
// the next assembly sees only the terms of the stores.
TEST_F(Registration, DeletingCallbacksDropsTheirEntries) {
  for (bool solvedFirst : {false, true}) {
    zvtest::ContextFixture fresh;
    ZV_context *zc = fresh.get();
    ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
    appendLinearConTerms(zc->model->linear, 1, std::vector<int>{1}.data(), std::vector<int>{0}.data(),
                         std::vector<double>{3.0}.data());
    const int cons[] = {0, 1};
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(zc, 1, 2, cons, scriptedRoutine, &cb), 0);
    ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, -2, nullptr, nullptr, scriptedRoutine), 0);
    ASSERT_EQ(ZV_set_cb_hess(zc, cb, -2, nullptr, nullptr, scriptedRoutine), 0);
    if (solvedFirst) zvtest::finalizeAsSolve(zc);
    ASSERT_EQ(ZV_del_eval_callbacks(zc), 0);
    EXPECT_EQ(zc->model->nCallbacks, 0);
    EXPECT_EQ(zc->model->nCJacNnz, 1);
    EXPECT_EQ(zc->model->nHessNnz, 0);
    EXPECT_EQ(zc->objType, -1);
    EXPECT_EQ(zc->modelChangeLevel, solvedFirst ? 3 : 0);
    zvtest::finalizeAsSolve(zc);
    EXPECT_EQ(zc->app_nnzJ, 1) << solvedFirst;
    EXPECT_EQ(zc->app_nnzH, 0) << solvedFirst;
  }
}

TEST_F(Registration, QueriesWithoutHandleLeaveTheErrorRecordAlone) {
  make(1, 0);
  zvtest::OutputCapture out(ctx());
  int n32 = 0;
  int64_t n64 = 0;
  const std::vector<std::pair<const char *, int>> calls{
      {"ZV_get_cb_number_cons", ZV_get_cb_number_cons(ctx(), nullptr, &n32)},
      {"ZV_get_cb_number_rsds", ZV_get_cb_number_rsds(ctx(), nullptr, &n32)},
      {"ZV_get_cb_objgrad_nnz", ZV_get_cb_objgrad_nnz(ctx(), nullptr, &n32)},
      {"ZV_get_cb_jacobian_nnz", ZV_get_cb_jacobian_nnz(ctx(), nullptr, &n64)},
      {"ZV_get_cb_rsd_jacobian_nnz", ZV_get_cb_rsd_jacobian_nnz(ctx(), nullptr, &n64)},
      {"ZV_get_cb_hessian_nnz", ZV_get_cb_hessian_nnz(ctx(), nullptr, &n64)},
  };
  std::string expected;
  for (const auto &[name, rc] : calls) {
    EXPECT_EQ(rc, -517) << name;
    expected += std::string("ERROR: Callback structure cb passed to ") + name + "() is NULL.\n";
  }
  EXPECT_EQ(out.text(), expected);
  EXPECT_EQ(ctx()->stickyError, 0);
  EXPECT_EQ(ctx()->returnCode, 0);
  EvalCallback *cb = callback(1, {}, &script);
  EXPECT_EQ(ZV_get_cb_hessian_nnz(nullptr, cb, &n64), 0);  // a valid handle needs no context
  EXPECT_EQ(ZV_get_cb_hessian_nnz(ctx(), cb, nullptr), -517);
}

}  // namespace
