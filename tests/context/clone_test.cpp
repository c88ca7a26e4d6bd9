/*
 * Checks that a solver context can be cloned, filled from its parent, changed, solved again and
 * freed without the two affecting each other. Most tests run one path: buildParent sets up a rich
 * model, cloneOf creates the clone and then fills it, and viewOf reads either context into a
 * ModelView that compares by value. Equal views together with unequal pointers therefore show a
 * deep copy. The remaining tests cover the flags of each clone kind, presolved data, a library
 * that cannot be loaded, a parent from the older interface, and allocations that fail.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/clone.h"
#include "context/fatal_error.h"
#include "context/lifecycle.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "lp/clp_handle.h"
#include "lp/clp_model.h"
#include "platform/mkl/mkl_service.h"
#include "support/model_builders.h"
#include "support/structure_eval.h"
#include "support/test_support.h"

namespace {

// A null pointer gives an empty vector whatever n is, so an absent array equals another absent one
// but differs from a present array of positive length.
template <typename T>
std::vector<T> values(const T *p, int64_t n) {
  return p == nullptr ? std::vector<T>{} : std::vector<T>(p, p + n);
}

// Memory comes from allocBytes on the given context, because the callers store the result in that
// context's own fields. Callers name T explicitly so that the element size matches the field:
// block<double> with three items asks for three doubles.
template <typename T>
T *block(ZV_context *zc, std::initializer_list<T> items) {
  void *p = nullptr;
  allocBytes(zc, &p, sizeof(T) * items.size());
  std::copy(items.begin(), items.end(), static_cast<T *>(p));
  return static_cast<T *>(p);
}

// Everything the copy must carry over, read by value: the application
// arrays, the values of the model's structure at a point, its Hessian, and
// the callback record.
struct ModelView {
  std::vector<double> xLo, xUp, x, cLo, cUp, cConstants, xFeasTols, lambda, cbStepSizes;
  std::vector<int32_t> xType, cType, jacVars, jacCons, hessVars1, hessVars2, cbObjVars, cbCons;
  std::vector<int64_t> jacRowStarts, cbJacPositions, cbHessPositions;
  double cste = 0.0;
  zvtest::StructureValues structure;
  std::vector<double> hessian;

  // Comparison is exact, with no tolerance. That works because both sides put the same stored
  // numbers through the same evaluation; a NaN anywhere would make a view unequal even to itself.
  bool operator==(const ModelView &o) const {
    const auto sameStructure = [](const zvtest::StructureValues &a, const zvtest::StructureValues &b) {
      return a.f == b.f && a.c == b.c && a.grad == b.grad && a.jac == b.jac;
    };
    return xLo == o.xLo && xUp == o.xUp && x == o.x && cLo == o.cLo && cUp == o.cUp &&
           cConstants == o.cConstants && xFeasTols == o.xFeasTols && lambda == o.lambda && xType == o.xType &&
           cType == o.cType && jacVars == o.jacVars && jacCons == o.jacCons && hessVars1 == o.hessVars1 &&
           hessVars2 == o.hessVars2 && cbObjVars == o.cbObjVars && cbCons == o.cbCons &&
           cbStepSizes == o.cbStepSizes && cbJacPositions == o.cbJacPositions &&
           cbHessPositions == o.cbHessPositions && jacRowStarts == o.jacRowStarts && cste == o.cste && sameStructure(structure, o.structure) &&
           hessian == o.hessian;
  }
};

// Needs a model with at least one callback and a set cste, since both are dereferenced unchecked.
// Contexts from buildParent and their clones qualify.
ModelView viewOf(ZV_context *zc) {
  const int64_t n = zc->app_n;
  const int64_t m = zc->app_m;
  ModelView v;
  v.xLo = values(zc->app_xLoBnds, n);
  v.xUp = values(zc->app_xUpBnds, n);
  v.x = values(zc->app_x, n);
  v.cLo = values(zc->app_cLoBnds, m);
  v.cUp = values(zc->app_cUpBnds, m);
  v.cConstants = values(zc->app_cConstants, m);
  v.xFeasTols = values(zc->app_xFeasTols, n);
  v.lambda = values(zc->app_l, m + n);
  v.xType = values(zc->app_xType, n);
  v.cType = values(zc->app_cType, m);
  v.jacVars = values(zc->app_jacIndexVars, zc->app_nnzJ);
  v.jacCons = values(zc->app_jacIndexCons, zc->app_nnzJ);
  v.hessVars1 = values(zc->app_hessIndexVars1, zc->app_nnzH);
  v.hessVars2 = values(zc->app_hessIndexVars2, zc->app_nnzH);
  // Row starts have one entry more than there are rows, so the four constraints of buildParent
  // give five values.
  v.jacRowStarts = values(zc->app_jacRowStarts, m + 1);
  const EvalCallback *cb = zc->model->callbacks[0];
  v.cbObjVars = values(cb->objIndexVars, cb->nnzObj);
  v.cbCons = values(cb->indexCons, cb->nC);
  // Step sizes are read for all n variables, not just for those the callback uses.
  v.cbStepSizes = values(cb->xRelStepSizes, n);
  v.cbJacPositions = values(cb->naCJacIndex, cb->nCJacNnz);
  v.cbHessPositions = values(cb->naHessIndex, cb->nHessNnz);
  v.cste = *zc->model->cste;
  // The packed structure is compared through its values at a point with every variable at 0.5, not
  // array by array, so a different internal layout with the same meaning still counts as equal.
  v.structure = zvtest::evalStructure(zc, std::vector<double>(static_cast<size_t>(n), 0.5));
  // One weight of 1.0 per constraint lets the quadratic terms of the constraints show up in the
  // Hessian; with zero weights a lost term would go unnoticed.
  v.hessian = zvtest::quadraticHessian(zc, std::vector<double>(static_cast<size_t>(m), 1.0), true);
  return v;
}

// Only the address matters: it serves as a recognisable user pointer, and its value is never read.
int marker = 0;

// Does nothing and reports success, since these tests look at the callback's record and sparsity
// pattern and not at what it computes.
int noEvaluation(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *, void *) { return 0; }

// The small QP plus a binary variable in a quadratic constraint, an L2-norm
// constraint, a constraint and an objective part evaluated by a callback,
// names, tolerances and a MIP incumbent; solved once.
void buildParent(ZV_context *zc) {
  zvtest::buildSmallQp(zc);
  int j = -1;
  int i = -1;
  // The small QP has variables 0 and 1, so this one gets index 2. The literal 2 in the variable
  // lists below relies on that.
  ASSERT_EQ(ZV_add_var(zc, &j), 0);
  ASSERT_EQ(ZV_set_var_type(zc, j, 2), 0);
  ASSERT_EQ(ZV_add_con(zc, &i), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, i, 0, j, 3.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, i, 1, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, i, 5.0), 0);
  ASSERT_EQ(ZV_add_con(zc, &i), 0);
  // The arrays pair up by position: the norm is taken of (1.0 * x0 + 0.5, 2.0 * x2 - 1.0). At the
  // point viewOf uses this is (1.0, 0.0), which is not zero, so the gradient is defined there.
  const int coords[] = {0, 1};
  const int vars[] = {0, 2};
  const double coefs[] = {1.0, 2.0};
  const double constants[] = {0.5, -1.0};
  ASSERT_EQ(ZV_add_con_L2norm(zc, i, 2, 2, coords, vars, coefs, constants), 0);
  ASSERT_EQ(ZV_add_con(zc, &i), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 1, &i, noEvaluation, &cb), 0);
  const int gradVars[] = {2};
  // Row 3 is the index ZV_add_con has just stored in i. Adding another constraint further up would
  // shift it, and these literals would have to follow.
  const int jacCons[] = {3, 3};
  const int jacVars[] = {0, 2};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 1, gradVars, 2, jacCons, jacVars, nullptr), 0);
  const int hessVars[] = {0};
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, 1, hessVars, hessVars, nullptr), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, &marker), 0);
  const double steps[] = {1e-6, 2e-6, 3e-6};
  ASSERT_EQ(ZV_set_cb_relstepsizes_all(zc, cb, steps), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, 1.5), 0);
  // Zeroed slots leave variables 1 and 2 without a name, so the name array is only partly filled.
  zc->app_xNames = static_cast<char **>(std::calloc(3, sizeof(char *)));
  zc->app_xNames[0] = strdup("x0");
  zc->objName = strdup("cost");
  zc->namesSet = 1;
  zc->app_xFeasTols = block<double>(zc, {1e-7, 1e-8, 1e-9});
  zc->feasTolsSet = 1;
  zc->app_cHonorBnds = block<int32_t>(zc, {1, 0, 1, 0});
  zc->conHonorBndsSet = 1;
  // The incumbent is written by hand. CloneOfACloneBelongsToTheHostsFamily expects these same
  // numbers in a copy that keeps integrality, and cleared fields in one that drops it.
  zc->integerModel = 1;
  zc->mipIncumbentFound = 1;
  zc->mipIncumbentObj = -3.0;
  zc->mipIncumbentBound = -4.0;
  zc->app_xMipIncumbent = block<double>(zc, {0.5, 1.5, 1.0});
  // Has to stay last, so that the terms, patterns and arrays set above are all in place when the
  // model is finalised.
  zvtest::finalizeAsSolve(zc);
}

// A clone made and filled as the sub-solve code does it; the test fails when
// either step does.
ZV_context *cloneOf(ZV_context *parent, CloneKind kind, int copyIntegrality, int copyPresolved = 0) {
  ZV_context *clone = cloneSolverInstance(parent, nullptr, nullptr, &marker, kind);
  // ASSERT macros need a function returning void, so failures are recorded with EXPECT and the
  // null case is skipped by hand.
  EXPECT_NE(clone, nullptr);
  if (clone != nullptr) {
    // The copy can also raise ZvFatalError, which is not caught here. Tests that expect an error
    // call the two steps themselves.
    EXPECT_EQ(copyModelAndParams(parent, clone, copyIntegrality, copyPresolved, 0), 0);
  }
  return clone;
}

TEST(Clone, KindsSetTheirFlagOnly) {
  const struct {
    CloneKind kind;
    // A pointer to member lets the table name a field before any context exists; nullptr marks a
    // kind that sets none of the flags.
    int32_t ZV_context::*flag;
  } cases[] = {
      {CLONE_NODE_SUBPROBLEM, &ZV_context::isNodeSubproblem},
      {CLONE_MULTISTART, &ZV_context::isMultistartRun},
      {CLONE_MULTI_ALG, &ZV_context::isMultiAlgRun},
      {CLONE_TUNER, &ZV_context::isTunerRun},
      {CLONE_SQP_QP, &ZV_context::isSqpQpSubproblem},
      {CLONE_INTVAR_REFORMULATION, &ZV_context::isIntvarReformulation},
      {CLONE_NCVX_QCQP_INIT, &ZV_context::isNcvxQcqpInit},
      {CLONE_NODE_SUBPROBLEM_B, &ZV_context::isNodeSubproblem},
      {CLONE_NODE_SUBPROBLEM_C, &ZV_context::isNodeSubproblem},
      {CLONE_MULTIPLIER_LP, nullptr},
      {CLONE_OLD_MULTISTART, &ZV_context::isOldMultistartRun},
      {CLONE_AUGLAG_SUBPROBLEM, nullptr},
      {CLONE_OLD_MULTISTART_START, nullptr},
  };
  // Must list each flag used in the table above, otherwise one set by the wrong kind would go
  // unseen.
  int32_t ZV_context::*const flags[] = {
      &ZV_context::isNodeSubproblem,  &ZV_context::isMultistartRun,       &ZV_context::isMultiAlgRun,
      &ZV_context::isTunerRun,        &ZV_context::isSqpQpSubproblem,     &ZV_context::isIntvarReformulation,
      &ZV_context::isNcvxQcqpInit,    &ZV_context::isOldMultistartRun,
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    ZV_context *zc = newCloneContext(nullptr, &marker, c.kind);
    ASSERT_NE(zc, nullptr);
    EXPECT_EQ(zc->cloneKind, c.kind);
    // For CLONE_MULTISTART this expects 1 in isMultistartRun and 0 in the rest. With a nullptr
    // entry no flag matches, so all must be 0.
    for (auto flag : flags) EXPECT_EQ(zc->*flag, flag == c.flag ? 1 : 0);
    EXPECT_EQ(zc->freeMklBuffers, 0);
    EXPECT_EQ(zc->rootContext, nullptr);
    EXPECT_EQ(zc->userParams, &marker);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_READY);
    EXPECT_EQ(zc->model, nullptr);
    // No model was attached, and the context is released through ZVL_free; the filled clones in
    // the other tests go through ZV_free.
    EXPECT_EQ(ZVL_free(&zc), 0);
  }
}

TEST(Clone, CloneOfACloneBelongsToTheHostsFamily) {
  zvtest::ContextFixture host;
  buildParent(host.get());
  ZV_context *first = cloneOf(host.get(), CLONE_NODE_SUBPROBLEM, 1);
  ZV_context *second = cloneOf(first, CLONE_MULTISTART, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->rootContext, host.get());
  // The root is the host at the top of the chain, not the clone that was copied from.
  EXPECT_EQ(second->rootContext, host.get());
  EXPECT_NE(&second->apiMutex, &first->apiMutex);
  EXPECT_TRUE(zvtest::contextMutexIsFree(first));
  EXPECT_TRUE(zvtest::contextMutexIsFree(second));
  // The kind flag comes from the clone's own kind and is not inherited from the node clone it was
  // copied from.
  EXPECT_EQ(second->isMultistartRun, 1);
  EXPECT_EQ(second->isNodeSubproblem, 0);
  EXPECT_EQ(second->userParams, &marker);
  // No names, no constraint honour-bounds flags; integrality dropped by the
  // second copy only.
  for (ZV_context *clone : {first, second}) {
    EXPECT_EQ(clone->app_xNames, nullptr);
    EXPECT_EQ(clone->objName, nullptr);
    EXPECT_EQ(clone->namesSet, 0);
    EXPECT_EQ(clone->app_cHonorBnds, nullptr);
    EXPECT_EQ(clone->conHonorBndsSet, 0);
  }
  EXPECT_EQ(values(first->app_xType, 3), (std::vector<int32_t>{0, 0, 2}));
  EXPECT_EQ(values(second->app_xType, 3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(values(host->app_xType, 3), (std::vector<int32_t>{0, 0, 2}));
  EXPECT_EQ(first->integerModel, 1);
  EXPECT_EQ(first->mipIncumbentObj, -3.0);
  EXPECT_EQ(values(first->app_xMipIncumbent, 3), (std::vector<double>{0.5, 1.5, 1.0}));
  EXPECT_EQ(second->integerModel, 0);
  EXPECT_EQ(second->mipIncumbentFound, 0);
  // DBL_MAX stands for no incumbent value, and goes with the cleared found flag and the null
  // point.
  EXPECT_EQ(second->mipIncumbentObj, DBL_MAX);
  EXPECT_EQ(second->mipIncumbentBound, DBL_MAX);
  EXPECT_EQ(second->app_xMipIncumbent, nullptr);
  // Apart from the types, the grandchild holds the host's model.
  ModelView expected = viewOf(host.get());
  expected.xType = {0, 0, 0};
  EXPECT_TRUE(viewOf(second) == expected);

  // Counters are read first so that the two releases can be measured alone: freeing a clone must
  // not shut down MKL or drop its buffers while the host is still alive.
  const MklServiceRecord start = mklServiceRecord();
  EXPECT_EQ(ZV_free(&second), 0);
  EXPECT_EQ(ZV_free(&first), 0);
  EXPECT_EQ(mklServiceRecord().finalizeCalls, start.finalizeCalls);
  EXPECT_EQ(mklServiceRecord().freeBuffersCalls, start.freeBuffersCalls);
}

int hostRoutine(ZV_context *, const double *, const double *, void *) { return 0; }

// The new-point routine goes with the problem; the LP engine hook belongs to
// the sub-problem it was set on.
TEST(Clone, CopiesKeepTheNewPointRoutineAndDropTheLpEngineHook) {
  zvtest::ContextFixture host;
  buildParent(host.get());
  ASSERT_EQ(ZV_set_newpt_callback(host.get(), hostRoutine, &marker), 0);
  // The same routine is used for both hooks, so the checks below can only tell them apart by
  // field: one must survive the copy, the other must be null.
  host->lpEngineHook = hostRoutine;
  host->lpEngineHookUserParams = &marker;
  for (const CloneKind kind : {CLONE_NODE_SUBPROBLEM, CLONE_MULTI_ALG}) {
    SCOPED_TRACE(kind);
    ZV_context *clone = cloneOf(host.get(), kind, 1);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->newptCallback, hostRoutine);
    EXPECT_EQ(clone->newptUserParams, &marker);
    EXPECT_EQ(clone->lpEngineHook, nullptr);
    EXPECT_EQ(clone->lpEngineHookUserParams, nullptr);
    EXPECT_EQ(ZV_free(&clone), 0);
  }
}

// Changes made to a clone through the builders, after its first solve.
void changeClone(ZV_context *clone) {
  EXPECT_EQ(ZV_set_var_lobnd(clone, 0, -3.0), 0);
  EXPECT_EQ(ZV_set_var_type(clone, 1, 1), 0);
  // Changing replaces the coefficient, so the Jacobian entry later reads exactly 7.0, whatever the
  // small QP had there.
  EXPECT_EQ(ZV_chg_con_linear_term(clone, 0, 0, 7.0), 0);
  EXPECT_EQ(ZV_add_con_linear_term(clone, 1, 0, 2.0), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_term(clone, 1, 2, 4.0), 0);
  EXPECT_EQ(ZV_add_obj_constant(clone, 9.0), 0);
  int j = -1;
  EXPECT_EQ(ZV_add_var(clone, &j), 0);
  // Writes straight into the clone's arrays. If the parent shared them, its view would change too.
  clone->app_xFeasTols[1] = 0.25;
  clone->app_x[0] = 42.0;
  EXPECT_EQ(ZV_set_cb_relstepsize(clone, clone->model->callbacks[0], 0, 0.5), 0);
  zvtest::finalizeAsSolve(clone);
}

TEST(Clone, ChangingACloneLeavesItsParentAlone) {
  // A node clone keeps its copied Hessian list through its first solve, a
  // multi-algorithm clone finalises it again; either release order.
  for (const CloneKind kind : {CLONE_NODE_SUBPROBLEM, CLONE_MULTI_ALG}) {
    for (const bool parentFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << (parentFirst ? ", parent released first" : ""));
      // Raw pointers instead of the fixture, because the test decides itself which of the two is
      // released first.
      ZV_context *parent = nullptr;
      ASSERT_EQ(ZV_new(&parent), 0);
      buildParent(parent);
      const ModelView before = viewOf(parent);
      ZV_context *clone = cloneOf(parent, kind, 1);
      ASSERT_NE(clone, nullptr);
      EXPECT_TRUE(viewOf(clone) == before);
      EXPECT_NE(clone->app_xLoBnds, parent->app_xLoBnds);
      EXPECT_NE(clone->model->callbacks[0], parent->model->callbacks[0]);
      // The user pointer is carried over as it is; what it points to belongs to the application.
      EXPECT_EQ(clone->model->callbacks[0]->userParams, &marker);
      zvtest::finalizeAsSolve(clone);
      EXPECT_TRUE(viewOf(clone) == before);

      changeClone(clone);
      const ModelView changed = viewOf(clone);
      EXPECT_EQ(changed.structure.jacAt(0, 0), 7.0);
      // Row 1 now holds 2 * x0 + 3 * x0 * x2, whose derivative in x0 at x2 = 0.5 is 2 + 1.5 = 3.5.
      EXPECT_EQ(changed.structure.jacAt(1, 0), 2.0 + 3.0 * 0.5);
      EXPECT_EQ(changed.xType, (std::vector<int32_t>{0, 1, 2, 0}));
      EXPECT_EQ(changed.cste, 1.5 + 9.0);
      EXPECT_TRUE(viewOf(parent) == before);

      ZV_context *&first = parentFirst ? parent : clone;
      ZV_context *&second = parentFirst ? clone : parent;
      EXPECT_EQ(ZV_free(&first), 0);
      // Reading the survivor after the other is gone touches each array in the view, so one still
      // shared would be read after its release.
      EXPECT_TRUE(viewOf(second) == (parentFirst ? changed : before));
      EXPECT_EQ(ZV_free(&second), 0);
    }
  }
  // An absolute zero, so no context from elsewhere in the process may be alive at this point.
  EXPECT_EQ(liveContextCount(), 0);
}

TEST(Clone, PresolvedCopyStartsSolvedAndOwnsItsArrays) {
  zvtest::ContextFixture parent;
  buildParent(parent.get());
  // Presolve results are filled in by hand, with sizes that match the arrays below: two variables,
  // one constraint, two Jacobian entries.
  parent->pre_n = 2;
  parent->pre_m = 1;
  parent->pre_nnzJ = 2;
  parent->pre_x = block<double>(parent.get(), {1.0, 2.0});
  parent->pre_jacIndexVars = block<int32_t>(parent.get(), {0, 1});
  parent->pre_isLinear = 1;
  parent->app_cPresolveIndex = block<int32_t>(parent.get(), {0, -1, 0, 1});
  // One row x0 + x1 <= 1 in the LP subproblem's model; the multiplier LP's
  // model is not copied.
  const int starts[] = {0, 1, 2};
  const int rows[] = {0, 0};
  const double ones[] = {1.0, 1.0};
  const double up[] = {1.0};
  parent->lpClpHandle = clpcNewModel();
  parent->lp2ClpHandle = clpcNewModel();
  ASSERT_EQ(clpcLoadProblem(parent->lpClpHandle, 2, 1, starts, rows, ones, nullptr, nullptr, ones, nullptr, up), 0);

  // The two clones differ only in the copyPresolved argument, so any difference between them comes
  // from that switch.
  ZV_context *plain = cloneOf(parent.get(), CLONE_NODE_SUBPROBLEM, 1, 0);
  ZV_context *presolved = cloneOf(parent.get(), CLONE_NODE_SUBPROBLEM, 1, 1);
  ASSERT_NE(presolved, nullptr);
  EXPECT_EQ(plain->modelChangeLevel, 0);
  EXPECT_EQ(plain->pre_x, nullptr);
  EXPECT_EQ(plain->pre_n, 0);
  EXPECT_EQ(presolved->modelChangeLevel, -1);
  EXPECT_EQ(presolved->pre_n, 2);
  EXPECT_EQ(presolved->pre_isLinear, 1);
  EXPECT_EQ(values(presolved->pre_x, 2), (std::vector<double>{1.0, 2.0}));
  EXPECT_NE(presolved->pre_x, parent->pre_x);
  EXPECT_EQ(values(presolved->pre_jacIndexVars, 2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(values(presolved->app_cPresolveIndex, 4), (std::vector<int32_t>{0, -1, 0, 1}));
  EXPECT_EQ(plain->lpClpHandle, nullptr);
  ASSERT_NE(presolved->lpClpHandle, nullptr);
  EXPECT_NE(presolved->lpClpHandle, parent->lpClpHandle);
  EXPECT_EQ(clpcNumberColumns(presolved->lpClpHandle), 2);
  EXPECT_EQ(clpcRowUpper(presolved->lpClpHandle)[0], 1.0);
  EXPECT_EQ(presolved->lp2ClpHandle, nullptr);
  EXPECT_EQ(ZV_free(&plain), 0);
  EXPECT_EQ(ZV_free(&presolved), 0);
}

TEST(Clone, AnXpressProblemNeedsTheLpEngine) {
  zvtest::ContextFixture parent;
  zvtest::buildSmallLp(parent.get());
  zvtest::finalizeAsSolve(parent.get());
  // Any non-null pointer makes the copy try to load the library. The test needs a machine where
  // that load fails.
  parent->xpressProblem = &marker;
  ZV_context *clone = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(clone, nullptr);
  {
    // The message is captured on the clone, and the inner scope ends the capture before the clone
    // is freed.
    zvtest::OutputCapture out(clone);
    int code = 0;
    try {
      copyModelAndParams(parent.get(), clone, 1, 1, 0);
    } catch (const ZvFatalError &e) {
      code = e.code;
    }
    EXPECT_EQ(code, -501);
    const std::string text = out.text();
    // Searching backwards from position 0 can match only at the very start. The loader's own
    // wording in between varies by system, so only the two ends are checked.
    EXPECT_EQ(text.rfind("\nERROR: Failed to load XPRESS library, error 'libxprs.so", 0), 0u) << text;
    EXPECT_NE(text.find("'.\n       Tried libxprs.so\n"), std::string::npos) << text;
  }
  // Cleared before the fixture releases the parent, since marker is not a real problem object.
  parent->xpressProblem = nullptr;
  EXPECT_EQ(ZV_free(&clone), 0);
}

TEST(Clone, OlderInterfaceParentLeavesTheModelEmpty) {
  ZV_context *older = ZVL_new();
  ASSERT_NE(older, nullptr);
  older->app_n = 2;
  older->app_xLoBnds = block<double>(older, {-1.0, 0.0});
  ZV_context *clone = cloneOf(older, CLONE_TUNER, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->rootContext, older);
  // Application arrays are still copied from such a parent; only the clone's model stays without
  // variables.
  EXPECT_EQ(values(clone->app_xLoBnds, 2), (std::vector<double>{-1.0, 0.0}));
  EXPECT_EQ(clone->model->nVars, 0);
  EXPECT_EQ(ZV_free(&clone), 0);
  EXPECT_EQ(ZVL_free(&older), 0);
}

TEST(Clone, FailedAllocationsLeaveNothingBehind) {
  zvtest::ContextFixture parent;
  buildParent(parent.get());
  const ModelView before = viewOf(parent.get());
  const int liveBefore = liveContextCount();
  // Every allocation of making and filling a clone fails once in turn: the
  // clone is refused or the copy raises -503, and releasing the clone frees
  // all it got (the sanitizer build checks for leaks).
  bool filled = false;
  // Each round lets one more allocation through before the failure, and the loop ends with the
  // first round in which both steps succeed.
  for (long allowed = 0; !filled; ++allowed) {
    SCOPED_TRACE(allowed);
    // Output from the failing rounds is captured and thrown away to keep it out of the test log.
    testing::internal::CaptureStdout();
    ZV_context *clone = nullptr;
    int code = 0;
    {
      // The failure is confined to this scope, so releasing the clone and reading the parent
      // afterwards run with normal allocation.
      const zvtest::ForcedAllocationFailure failure(allowed);
      try {
        clone = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
        if (clone != nullptr) copyModelAndParams(parent.get(), clone, 1, 1, 1);
      } catch (const ZvFatalError &e) {
        code = e.code;
      }
    }
    testing::internal::GetCapturedStdout();
    filled = clone != nullptr && code == 0;
    // Code 0 covers two outcomes: a full success, and a clone refused with a null pointer and no
    // exception.
    EXPECT_TRUE(code == 0 || code == -503) << code;
    if (clone != nullptr) ZV_free(&clone);
    EXPECT_EQ(liveContextCount(), liveBefore);
    // Stops the loop if the copy never succeeds, for instance when it keeps failing for another
    // reason.
    ASSERT_LT(allowed, 2000);
  }
  EXPECT_TRUE(viewOf(parent.get()) == before);
}

}  // namespace
