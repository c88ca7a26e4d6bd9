// Builders and whole-model loaders are all or nothing: every allocation of
// a build is failed in turn, and the model after the failed call must equal
// the model of a context that made the same calls without it (counts,
// entries, list states, pending changes), the context must take the failed
// call again and the rest of the build, and solving must give what the
// context that never failed gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "eval/eval_callback.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// The code that a failed step must return, whichever of its allocations was refused.
constexpr int kOutOfMemory = -503;

// What the steps of one build share (the callback handle a step made).
struct Host {
  // Written by the step that adds the callback and read by the later steps that set its gradient
  // and Hessian. Each context therefore needs a Host of its own.
  EvalCallback *cb = nullptr;
};
using Step = std::function<int(ZV_context *, Host &)>;

// A scenario is replayed many times on fresh contexts, so its steps must not keep state of their
// own; what they share goes through the Host.
struct Scenario {
  const char *name;
  std::function<void(ZV_context *, Host &)> prepare;  // runs without failures
  std::vector<Step> steps;                              // each allocation of these fails in turn
};

// ---- the model comparison ----

template <typename T>
void expectSameEntries(const char *what, const T *a, const T *b, int64_t n) {
  // With no entries it does not matter whether an array exists, since one context may have
  // allocated it before the failure and the other not.
  if (n <= 0) return;
  // Checked before the loop, which reads both arrays.
  ASSERT_EQ(a == nullptr, b == nullptr) << what;
  if (a == nullptr) return;
  for (int64_t k = 0; k < n; ++k) ASSERT_EQ(a[k], b[k]) << what << "[" << k << "]";
}

// A pending-change array that is missing holds no change.
template <typename T>
void expectSamePending(const char *what, const T *a, const T *b, int64_t n) {
  for (int64_t k = 0; k < n; ++k) {
    // A missing array reads as zeros, so a context whose failed call had already created an empty
    // array equals one that never created it.
    ASSERT_EQ(a != nullptr ? a[k] : T(0), b != nullptr ? b[k] : T(0)) << what << "[" << k << "]";
  }
}

// In these two states the lists carry a tag per entry and mix kinds of terms. In other states the
// comparison takes lengths and kinds from the linear and quadratic stores.
bool open(char state) { return state == LIST_OPEN || state == LIST_REOPENED; }

// Compares states and counts first, because they decide how far the arrays below may be read.
void expectSameLists(const ZV_context *a, const ZV_context *b) {
  const ModelInstance *ma = a->model, *mb = b->model;
  ASSERT_EQ(ma->jacState, mb->jacState);
  ASSERT_EQ(ma->hessState, mb->hessState);
  ASSERT_EQ(ma->rsdState, mb->rsdState);
  ASSERT_EQ(ma->nCJacNnz, mb->nCJacNnz);
  ASSERT_EQ(ma->nHessNnz, mb->nHessNnz);
  ASSERT_EQ(ma->nRJacNnz, mb->nRJacNnz);
  ASSERT_EQ(ma->nCJacNnzPrev, mb->nCJacNnzPrev);
  ASSERT_EQ(ma->nHessNnzPrev, mb->nHessNnzPrev);
  const LinearStore *la = ma->linear;
  const QuadraticStore *qa = ma->quadratic;
  // A list that is not open holds the stored linear terms followed by the quadratic Jacobian
  // entries: with 4 linear terms and 2 quadratic entries, 6 are compared.
  const int64_t jac = open(ma->jacState) ? ma->nCJacNnz : la->nConTerms + qa->nJacEntries;
  expectSameEntries("Jacobian rows", ma->naCJacRows, mb->naCJacRows, jac);
  expectSameEntries("Jacobian columns", ma->naCJacCols, mb->naCJacCols, jac);
  if (open(ma->jacState)) expectSameEntries("Jacobian tags", ma->naCJacTypes, mb->naCJacTypes, jac);
  for (int64_t k = 0; k < jac; ++k) {
    // In an open list the tag tells the kind of an entry; otherwise its place does, as the linear
    // terms come first. With 4 linear terms those are the entries 0 to 3.
    const bool linear = open(ma->jacState) ? ma->naCJacTypes[k] == TERM_LINEAR : k < la->nConTerms;
    if (linear) {
      // Only linear entries have their values compared. For the others the position and, in an
      // open list, the tag must agree.
      ASSERT_EQ(ma->daCJacVals[k], mb->daCJacVals[k]) << "Jacobian value " << k;
    }
  }
  // When the list is not open, its length is the number of stored quadratic terms, so the values
  // of all its entries are compared below.
  const int64_t hess = open(ma->hessState) ? ma->nHessNnz : qa->nTerms;
  expectSameEntries("Hessian rows", ma->naHessRows, mb->naHessRows, hess);
  expectSameEntries("Hessian columns", ma->naHessCols, mb->naHessCols, hess);
  expectSameEntries("Hessian owners", ma->naHessObjConIndex, mb->naHessObjConIndex, hess);
  if (open(ma->hessState)) expectSameEntries("Hessian tags", ma->naHessTypes, mb->naHessTypes, hess);
  for (int64_t k = 0; k < hess; ++k) {
    // In an open list only entries tagged quadratic are compared by value.
    const bool stored = !open(ma->hessState) || ma->naHessTypes[k] == TERM_QUADRATIC;
    if (stored) {
      ASSERT_EQ(ma->daHessVals[k], mb->daHessVals[k]) << "Hessian value " << k;
    }
  }
  // The residual list follows the same rule, but its closed length comes from the linear store
  // alone.
  const int64_t rsd = open(ma->rsdState) ? ma->nRJacNnz : la->nRsdTerms;
  expectSameEntries("residual rows", ma->naRJacRows, mb->naRJacRows, rsd);
  expectSameEntries("residual columns", ma->naRJacCols, mb->naRJacCols, rsd);
}

// The stores keep the terms and the deletions still to be applied. A call that fails halfway must
// leave neither extra terms nor extra deletions in them.
void expectSameStores(const ZV_context *a, const ZV_context *b) {
  const LinearStore *la = a->model->linear, *lb = b->model->linear;
  ASSERT_EQ(la->nObjTerms, lb->nObjTerms);
  expectSameEntries("objective variables", la->objVars, lb->objVars, la->nObjTerms);
  expectSameEntries("objective coefficients", la->objCoefs, lb->objCoefs, la->nObjTerms);
  ASSERT_EQ(la->nConTerms, lb->nConTerms);
  ASSERT_EQ(la->nRsdTerms, lb->nRsdTerms);
  ASSERT_EQ(la->nObjDeletes, lb->nObjDeletes);
  expectSameEntries("objective deletions", la->objDeleteVars, lb->objDeleteVars, la->nObjDeletes);
  ASSERT_EQ(la->nConDeletes, lb->nConDeletes);
  expectSameEntries("deleted rows", la->conDeleteCons, lb->conDeleteCons, la->nConDeletes);
  expectSameEntries("deleted columns", la->conDeleteVars, lb->conDeleteVars, la->nConDeletes);
  const QuadraticStore *qa = a->model->quadratic, *qb = b->model->quadratic;
  ASSERT_EQ(qa->nTerms, qb->nTerms);
  ASSERT_EQ(qa->nObjTerms, qb->nObjTerms);
  ASSERT_EQ(qa->nConTerms, qb->nConTerms);
  ASSERT_EQ(qa->nJacEntries, qb->nJacEntries);
  ASSERT_EQ(qa->nDeletes, qb->nDeletes);
  ASSERT_EQ(qa->deleteAllObj, qb->deleteAllObj);
  expectSameEntries("quadratic deletions", qa->deleteVars1, qb->deleteVars1, qa->nDeletes);
}

void expectSameCallbacks(const ZV_context *a, const ZV_context *b) {
  ASSERT_EQ(a->model->nCallbacks, b->model->nCallbacks);
  for (int32_t i = 0; i < a->model->nCallbacks; ++i) {
    // Callbacks are matched by index, so the order of registration must agree too.
    const EvalCallback *ca = a->model->callbacks[i], *cbb = b->model->callbacks[i];
    ASSERT_EQ(ca->nC, cbb->nC);
    // These flags and counts show whether a gradient or Hessian call took effect; one that ran out
    // of memory must not leave its flag set or its count raised.
    ASSERT_EQ(ca->bEvalObj, cbb->bEvalObj);
    ASSERT_EQ(ca->bHaveSetGrad, cbb->bHaveSetGrad);
    ASSERT_EQ(ca->bHaveSetHess, cbb->bHaveSetHess);
    ASSERT_EQ(ca->nnzObj, cbb->nnzObj);
    ASSERT_EQ(ca->nCJacNnz, cbb->nCJacNnz);
    ASSERT_EQ(ca->nHessNnz, cbb->nHessNnz);
    expectSameEntries("callback constraints", ca->indexCons, cbb->indexCons, ca->nC);
    expectSameEntries("callback gradient", ca->objIndexVars, cbb->objIndexVars, ca->nnzObj);
  }
}

// The sizes are compared before the arrays, since they give the lengths to read. The ASSERT macros
// return from the current function only, and they require it to return void, as all these helpers
// do.
void expectSameModel(const ZV_context *a, const ZV_context *b) {
  // The failed call must not leave an error behind in the context, or later calls could not be
  // expected to work.
  ASSERT_EQ(a->stickyError, 0);
  ASSERT_EQ(a->app_n, b->app_n);
  ASSERT_EQ(a->app_m, b->app_m);
  ASSERT_EQ(a->rsd_n, b->rsd_n);
  ASSERT_EQ(a->app_ncc, b->app_ncc);
  ASSERT_EQ(a->objGoal, b->objGoal);
  ASSERT_EQ(a->objType, b->objType);
  ASSERT_EQ(a->modelChangeLevel, b->modelChangeLevel);
  const ModelInstance *ma = a->model, *mb = b->model;
  // Walks over pointers to members, so a new counter needs one more entry here. The braced list
  // compiles only when all the fields have the same type.
  for (auto field : {&ModelInstance::varsAdded, &ModelInstance::consAdded, &ModelInstance::objAdded,
                     &ModelInstance::rsdsAdded, &ModelInstance::nVars, &ModelInstance::nCons,
                     &ModelInstance::nRsds, &ModelInstance::nL2Norms, &ModelInstance::conLinearAdded,
                     &ModelInstance::objLinearAdded, &ModelInstance::conQuadraticAdded,
                     &ModelInstance::objQuadraticAdded}) {
    ASSERT_EQ(ma->*field, mb->*field);
  }
  const int64_t n = a->app_n, m = a->app_m;
  expectSameEntries("lower variable bounds", a->app_xLoBnds, b->app_xLoBnds, n);
  expectSameEntries("upper variable bounds", a->app_xUpBnds, b->app_xUpBnds, n);
  expectSameEntries("variable types", a->app_xType, b->app_xType, n);
  expectSameEntries("start point", a->app_x, b->app_x, n);
  // One array holds the multipliers of the constraints and of the variables, hence the length m +
  // n.
  expectSameEntries("multipliers", a->app_l, b->app_l, m + n);
  expectSameEntries("lower constraint bounds", a->app_cLoBnds, b->app_cLoBnds, m);
  expectSameEntries("upper constraint bounds", a->app_cUpBnds, b->app_cUpBnds, m);
  expectSameEntries("constraint types", a->app_cType, b->app_cType, m);
  expectSameEntries("constraint constants", a->app_cConstants, b->app_cConstants, m);
  expectSameEntries("residual constants", a->rsd_constants, b->rsd_constants, a->rsd_n);
  expectSameEntries("first of a pair", a->app_ccIndexList1, b->app_ccIndexList1, a->app_ncc);
  expectSameEntries("second of a pair", a->app_ccIndexList2, b->app_ccIndexList2, a->app_ncc);
  // Pending changes use the lenient comparison, in which an absent array equals one full of zeros.
  expectSamePending("pending constants", ma->daConConstantsAdd, mb->daConConstantsAdd, m);
  expectSamePending("pending constant deletions", ma->baConConstantsDel, mb->baConConstantsDel, m);
  expectSameLists(a, b);
  expectSameStores(a, b);
  expectSameCallbacks(a, b);
}

// ---- the solve ----

struct Result {
  int rc;
  double f;
  std::vector<double> x;
};

// The objective and the point are read whatever the solver returns. The return code is part of the
// result, so two runs that end in the same way still compare equal.
Result solve(ZV_context *zc) {
  Result r{ZV_solve(zc), 0.0, std::vector<double>(static_cast<size_t>(zc->app_n), 0.0)};
  ZV_get_obj_value(zc, &r.f);
  // Skipped for a model without variables, where the vector may have no storage to point to.
  if (!r.x.empty()) ZV_get_var_primal_values_all(zc, r.x.data());
  return r;
}

// ---- the builds ----

int fc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  zvtest::hs071Values(rq->x, rs->obj, rs->c);
  return 0;
}

// Fills the objective gradient and the Jacobian, in the order of the index arrays given with the
// callback's gradient structure.
int ga(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  zvtest::hs071Derivatives(rq->x, rs->objGrad, rs->jac);
  return 0;
}

// The count is captured by value, because the step is called long after this function has
// returned.
Step addVars(int n) {
  return [n](ZV_context *zc, Host &) { return ZV_add_vars(zc, n, nullptr); };
}
Step addCons(int m) {
  return [m](ZV_context *zc, Host &) { return ZV_add_cons(zc, m, nullptr); };
}
Step conLinear(std::vector<int> cons, std::vector<int> vars, std::vector<double> coefs) {
  // Copies the three vectors into the step, which outlives the arguments and runs once or more in
  // each round. The vectors must have equal lengths, as only the first gives the count.
  return [=](ZV_context *zc, Host &) {
    return ZV_add_con_linear_struct(zc, static_cast<int64_t>(cons.size()), cons.data(), vars.data(), coefs.data());
  };
}

// min (x0 - 1)^2 + x1^2 + x0 x2 + x3 s.t. x0 + 2 x1 >= 1, x1 x2 + x3 <= 4,
// x2 + x3 = 1 (plus a ranged row of an L2 norm), x in [0, 3], a pair
// x2 _|_ x3: a build of every kind of structure, before a first solve.
Scenario firstBuild() {
  // Nothing is prepared, so even the allocations for the first variables are among those that
  // fail.
  return {"first build",
          [](ZV_context *, Host &) {},
          {addVars(4),
           [](ZV_context *zc, Host &) {
             const double lo[4] = {0, 0, 0, 0};
             return ZV_set_var_lobnds_all(zc, lo);
           },
           [](ZV_context *zc, Host &) {
             const double up[4] = {3, 3, 3, 3};
             return ZV_set_var_upbnds_all(zc, up);
           },
           addCons(4),
           [](ZV_context *zc, Host &) {
             // Here 1e20 in size stands for an absent bound: row 0 is only bounded below, rows 1
             // and 3 only above, and row 2 has both bounds at 1, which makes it an equation.
             const double lo[4] = {1, -1e20, 1, -1e20};
             return ZV_set_con_lobnds_all(zc, lo);
           },
           [](ZV_context *zc, Host &) {
             const double up[4] = {1e20, 4, 1, 2};
             return ZV_set_con_upbnds_all(zc, up);
           },
           conLinear({0, 0, 1, 2, 2}, {0, 1, 3, 2, 3}, {1, 2, 1, 1, 1}),
           [](ZV_context *zc, Host &) {
             // Adds x1 x2 to row 1, whose linear part x3 was added by the step before.
             const int cons[1] = {1}, v1[1] = {1}, v2[1] = {2};
             const double coefs[1] = {1.0};
             return ZV_add_con_quadratic_struct(zc, 1, cons, v1, v2, coefs);
           },
           [](ZV_context *zc, Host &) {
             // Read in columns, the pairs are x0 x0, x1 x1 and x0 x2.
             const int v1[3] = {0, 1, 0}, v2[3] = {0, 1, 2};
             const double coefs[3] = {1, 1, 1};
             return ZV_add_obj_quadratic_struct(zc, 3, v1, v2, coefs);
           },
           [](ZV_context *zc, Host &) {
             // Expanding (x0 - 1)^2 gives x0^2 - 2 x0 + 1: the square is in the step above, the -2
             // is here, and the constant 1 follows in the next step.
             const int vars[2] = {0, 3};
             const double coefs[2] = {-2, 1};
             return ZV_add_obj_linear_struct(zc, 2, vars, coefs);
           },
           [](ZV_context *zc, Host &) { return ZV_add_obj_constant(zc, 1.0); },
           [](ZV_context *zc, Host &) {
             // Coordinate 0 of the norm is x0 and coordinate 1 is x1, so row 3 limits the length
             // of (x0, x1) to 2.
             const int coords[2] = {0, 1}, vars[2] = {0, 1};
             const double coefs[2] = {1, 1};
             return ZV_add_con_L2norm(zc, 3, 2, 2, coords, vars, coefs, nullptr);
           },
           [](ZV_context *zc, Host &) {
             const int types[1] = {ZV_CCTYPE_VAR}, a[1] = {2}, b[1] = {3};
             return ZV_add_compcons(zc, 1, types, a, b, nullptr);
           }}};
}

// HS071 through an evaluation callback.
Scenario callbackBuild() {
  // The order of the steps matters: the handle stored by the fourth step from the end of the build
  // is what the gradient and Hessian steps work on.
  return {"callback build",
          [](ZV_context *, Host &) {},
          {addVars(4),
           [](ZV_context *zc, Host &) {
             const double lo[4] = {1, 1, 1, 1};
             return ZV_set_var_lobnds_all(zc, lo);
           },
           [](ZV_context *zc, Host &) {
             const double up[4] = {5, 5, 5, 5};
             return ZV_set_var_upbnds_all(zc, up);
           },
           [](ZV_context *zc, Host &) {
             // The start point is set while the model has variables but no constraints yet, so the
             // constraints added next have to keep it.
             const double x0[4] = {1, 5, 5, 1};
             return ZV_set_var_primal_init_values_all(zc, x0);
           },
           addCons(2),
           [](ZV_context *zc, Host &) { return ZV_set_con_lobnd(zc, 0, 25.0); },
           [](ZV_context *zc, Host &) { return ZV_set_con_eqbnd(zc, 1, 40.0); },
           [](ZV_context *zc, Host &h) {
             // The callback covers the objective and both constraints, and its handle goes to the
             // Host for the two steps below.
             const int cons[2] = {0, 1};
             return ZV_add_eval_callback(zc, 1, 2, cons, fc, &h.cb);
           },
           [](ZV_context *zc, Host &h) {
             // The Jacobian is dense, 2 constraints by 4 variables, and is listed row by row with
             // 8 entries.
             const int gradVars[4] = {0, 1, 2, 3}, jacCons[8] = {0, 0, 0, 0, 1, 1, 1, 1};
             const int jacVars[8] = {0, 1, 2, 3, 0, 1, 2, 3};
             return ZV_set_cb_grad(zc, h.cb, 4, gradVars, 8, jacCons, jacVars, ga);
           },
           [](ZV_context *zc, Host &h) {
             // One triangle of the symmetric 4 by 4 Hessian is enough, diagonal included: 4 * 5 /
             // 2 = 10 entries.
             const int v1[10] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3}, v2[10] = {0, 1, 2, 3, 1, 2, 3, 2, 3, 3};
             return ZV_set_cb_hess(zc, h.cb, 10, v1, v2, zvtest::hs071HessianCallback);
           }}};
}

// A solved QP changed afterwards: new items, terms added to the reopened
// lists, changes (deletion and addition) and deletions.
Scenario changesAfterASolve() {
  return {"changes after a solve",
          [](ZV_context *zc, Host &) {
            // These calls run without forced failures, so any code other than 0 is an error of the
            // setup itself.
            ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
            const double lo[3] = {-5, -5, -5}, up[3] = {5, 5, 5};
            ASSERT_EQ(ZV_set_var_lobnds_all(zc, lo), 0);
            ASSERT_EQ(ZV_set_var_upbnds_all(zc, up), 0);
            ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
            ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 2.0), 0);
            ASSERT_EQ(ZV_set_con_lobnd(zc, 1, -1.0), 0);
            // The rows are x0 + x1 <= 2 and x1 - x2 >= -1.
            const int cons[4] = {0, 0, 1, 1}, vars[4] = {0, 1, 1, 2};
            const double coefs[4] = {1, 1, 1, -1};
            ASSERT_EQ(ZV_add_con_linear_struct(zc, 4, cons, vars, coefs), 0);
            const int v[3] = {0, 1, 2};
            // With the squares this is x0^2 - 2 x0 + x1^2 - 4 x1 + x2^2 + x2.
            const double q[3] = {1, 1, 1}, c[3] = {-2, -4, 1};
            ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, v, v, q), 0);
            ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, v, c), 0);
            // The solve is the point of the preparation: the steps below then change a model whose
            // lists were already used once, and have to open them again.
            ASSERT_EQ(ZV_solve(zc), 0);
          },
          {addVars(1),
           addCons(1),
           [](ZV_context *zc, Host &) { return ZV_set_var_lobnd(zc, 3, 0.0); },
           [](ZV_context *zc, Host &) { return ZV_set_var_upbnd(zc, 3, 1.0); },
           [](ZV_context *zc, Host &) { return ZV_set_con_upbnd(zc, 2, 3.0); },
           conLinear({2, 2, 0}, {0, 3, 3}, {1, 1, 1}),
           [](ZV_context *zc, Host &) {
             // Both terms go into the new row 2: 0.5 x0 x1 + 0.25 x1^2.
             const int cons[2] = {2, 2}, v1[2] = {0, 1}, v2[2] = {1, 1};
             const double coefs[2] = {0.5, 0.25};
             return ZV_add_con_quadratic_struct(zc, 2, cons, v1, v2, coefs);
           },
           [](ZV_context *zc, Host &) {
             const int v1[1] = {3}, v2[1] = {3};
             const double coefs[1] = {1.0};
             return ZV_add_obj_quadratic_struct(zc, 1, v1, v2, coefs);
           },
           [](ZV_context *zc, Host &) {
             // Replaces existing coefficients: x1 in row 0 goes from 1 to 2, and x2 in row 1 from
             // -1 to -3. Such a change is kept as a deletion and an addition, so a failure between
             // the two must undo both.
             const int cons[2] = {0, 1}, vars[2] = {1, 2};
             const double coefs[2] = {2, -3};
             return ZV_chg_con_linear_struct(zc, 2, cons, vars, coefs);
           },
           [](ZV_context *zc, Host &) {
             // The linear coefficient of x0 in the objective goes from -2 to -1.
             const int vars[1] = {0};
             const double coefs[1] = {-1};
             return ZV_chg_obj_linear_struct(zc, 1, vars, coefs);
           },
           [](ZV_context *zc, Host &) {
             const int cons[1] = {1};
             const double constants[1] = {0.5};
             return ZV_chg_con_constants(zc, 1, cons, constants);
           },
           [](ZV_context *zc, Host &) {
             // Removes x1^2 from the objective, which leaves x1 with a linear term alone. Its
             // bounds of -5 and 5 keep the problem bounded.
             const int v1[1] = {1}, v2[1] = {1};
             return ZV_del_obj_quadratic_struct(zc, 1, v1, v2);
           },
           [](ZV_context *zc, Host &) { return ZV_add_con_linear_term(zc, 1, 0, 1.0); }}};
}

// min sum of (x0 - 1, x1 - 2, x0 + x1)^2 as residuals, x0 <= 0.5.
Scenario leastSquaresBuild() {
  return {"least squares",
          [](ZV_context *, Host &) {},
          {addVars(2),
           [](ZV_context *zc, Host &) { return ZV_set_var_upbnd(zc, 0, 0.5); },
           [](ZV_context *zc, Host &) { return ZV_add_rsds(zc, 3, nullptr); },
           [](ZV_context *zc, Host &) {
             // Residual 2 gets two terms and becomes x0 + x1; the other two get one variable each
             // and their constants in the next step.
             const int rsds[4] = {0, 1, 2, 2}, vars[4] = {0, 1, 0, 1};
             const double coefs[4] = {1, 1, 1, 1};
             return ZV_add_rsd_linear_struct(zc, 4, rsds, vars, coefs);
           },
           [](ZV_context *zc, Host &) {
             const int rsds[2] = {0, 1};
             const double constants[2] = {-1, -2};
             return ZV_add_rsd_constants(zc, 2, rsds, constants);
           }}};
}

// The whole-model loaders into an empty model: after the failure the model
// is empty again and takes the load.
Scenario loader() {
  // The load is a single step, so any failure is at step 0 and the reference it is compared with
  // is an untouched context.
  return {"ZV_load_qcqp",
          [](ZV_context *, Host &) {},
          {[](ZV_context *zc, Host &) {
            const double c[3] = {1, 1, 0}, lo[3] = {-2, -2, 0}, up[3] = {2, 2, 1};
            // Row 0 has no lower bound and row 1 is fixed at 0.5: x2 plus the quadratic terms in
            // x0 and x1 is at most 1, and x0 - x1 = 0.5.
            const double cLo[2] = {-1e20, 0.5}, cUp[2] = {1, 0.5};
            const int jc[3] = {0, 1, 1}, jv[3] = {2, 0, 1};
            const double jx[3] = {1, 1, -1};
            const int h1[1] = {2}, h2[1] = {2};
            const double hx[1] = {1};
            const int qc[2] = {0, 0}, q1[2] = {0, 1}, q2[2] = {0, 1};
            const double qx[2] = {1, 1};
            return ZV_load_qcqp(zc, 3, c, lo, up, 2, cLo, cUp, 3, jc, jv, jx, 1, h1, h2, hx, 2, qc, q1, q2, qx);
          }}};
}

// Runs the steps from `first`; returns the index of the first that did not
// return 0 (the step count when all did), its code in *rc.
size_t runSteps(ZV_context *zc, Host &host, const std::vector<Step> &steps, size_t first, size_t last, int *rc) {
  *rc = 0;
  // The same function serves the full build, the shorter build of the reference (from 0 up to the
  // failed step) and the resumed build (from the failed step to the end).
  for (size_t s = first; s < last; ++s) {
    if ((*rc = steps[s](zc, host)) != 0) return s;
  }
  return last;
}

// Fails the allocations of a build one by one. Each round uses fresh contexts: one that fails, and
// a reference that stops before the failed step. Both must hold the same model, then the failing
// context finishes the build and must solve like the one that never failed.
void walk(const Scenario &scenario) {
  SCOPED_TRACE(scenario.name);
  const size_t count = scenario.steps.size();
  Host neverHost;
  zvtest::ContextFixture never;
  const zvtest::OutputCapture quietNever(never.get());
  scenario.prepare(never.get(), neverHost);
  int rc = 0;
  ASSERT_EQ(runSteps(never.get(), neverHost, scenario.steps, 0, count, &rc), count) << rc;
  // Solved once, before any failure, and used as the expected result in all rounds.
  const Result expected = solve(never.get());
  int failures = 0;
  // With k allocations allowed, the next one is refused, so the failure moves one allocation
  // further in each round. If the steps needed 50 allocations, the rounds 0 to 49 would fail and
  // round 50 would end the loop.
  for (long allowed = 0;; ++allowed) {
    SCOPED_TRACE("allocations allowed " + std::to_string(allowed));
    zvtest::ContextFixture failing;
    Host host;
    zvtest::OutputCapture out(failing.get());
    scenario.prepare(failing.get(), host);
    // Drops what the preparation printed, such as the log of a solve, so the message looked for
    // below can only come from the steps.
    out.clear();
    size_t failedAt = 0;
    {
      // Limits the forced failure to this block. The comparison, the repeated call and the solve
      // after it must be able to allocate.
      const zvtest::ForcedAllocationFailure fail(allowed);
      failedAt = runSteps(failing.get(), host, scenario.steps, 0, count, &rc);
    }
    if (failedAt == count) break;  // every allocation of the build was reached
    ++failures;
    // Comes before rc is reused for the reference build below.
    ASSERT_EQ(rc, kOutOfMemory) << "step " << failedAt;
    // Two texts are accepted, since the message depends on which allocation was refused.
    const bool message = out.text().find("ERROR: Not enough memory.\n") != std::string::npos ||
                         out.text().find("ERROR: Unable to allocate memory") != std::string::npos;
    EXPECT_TRUE(message) << out.text();
    // The model equals that of the same calls without the failed one.
    zvtest::ContextFixture reference;
    Host referenceHost;
    const zvtest::OutputCapture quietReference(reference.get());
    scenario.prepare(reference.get(), referenceHost);
    // Runs the steps before the failed one and not that step itself; for a failure at step 0 the
    // reference stays as prepared.
    ASSERT_EQ(runSteps(reference.get(), referenceHost, scenario.steps, 0, failedAt, &rc), failedAt);
    expectSameModel(failing.get(), reference.get());
    // The context takes the call again and the rest, and solves as the
    // context that never failed.
    ASSERT_EQ(runSteps(failing.get(), host, scenario.steps, failedAt, count, &rc), count)
        << "step " << failedAt << " again: " << rc;
    const Result r = solve(failing.get());
    EXPECT_EQ(r.rc, expected.rc);
    // Compared exactly, without a tolerance: the same model built in the same order must lead the
    // solver through the same arithmetic, so even a difference in the last bit points to a trace
    // of the failure.
    EXPECT_EQ(r.f, expected.f);
    EXPECT_EQ(r.x, expected.x);
    // Ends the test if the build never gets through, where the loop would otherwise have no end.
    ASSERT_LT(allowed, 20000);
  }
  // Guards against an empty test: if no allocation was ever refused, the loop would end in its
  // first round without checking anything.
  EXPECT_GT(failures, 0);
}

TEST(BuilderOutOfMemory, AFailedCallLeavesTheModelAsBeforeAndTheContextUsable) {
  // The scenarios are independent, and the trace set in walk names the one that failed.
  for (const Scenario &s : {firstBuild(), callbackBuild(), changesAfterASolve(), leastSquaresBuild(), loader()}) {
    walk(s);
  }
}

// The older loader: a load that runs out of memory leaves no problem
// loaded, and the next load is the first.
TEST(BuilderOutOfMemory, OlderLoadThatRunsOutOfMemoryLeavesNoProblem) {
  // Two variables in [0, 1] and one row with an upper bound of 1, whose Jacobian has an entry for
  // each variable.
  const double lo[2] = {0, 0}, up[2] = {1, 1}, cLo[1] = {-1e20}, cUp[1] = {1};
  const int cType[1] = {0}, jv[2] = {0, 1}, jc[2] = {0, 0};
  // Kept as one function so that the failed load and its repetition pass exactly the same
  // arguments.
  auto load = [&](ZV_context *zc) {
    return ZVL_init_problem(zc, 2, 0, 1, lo, up, 1, cType, cLo, cUp, 2, jv, jc, 0, nullptr, nullptr, nullptr,
                            nullptr);
  };
  int failures = 0;
  bool loaded = false;
  for (long allowed = 0; !loaded; ++allowed) {
    // Created before the failure is armed, so only the allocations of the load itself are refused.
    ZV_context *zc = ZVL_new();
    ASSERT_NE(zc, nullptr);
    {
      // The inner block ends the capture before the context it is attached to is freed.
      const zvtest::OutputCapture quiet(zc);
      int rc = 0;
      {
        const zvtest::ForcedAllocationFailure fail(allowed);
        rc = load(zc);
      }
      // The first load that succeeds ends the loop; until then the limit rises by one in each
      // round.
      loaded = rc == 0;
      if (!loaded) {
        ++failures;
        EXPECT_EQ(rc, kOutOfMemory) << allowed;
        // Neither the flag nor the size of the problem may remain from the broken load.
        EXPECT_EQ(zc->problemLoaded, 0) << allowed;
        EXPECT_EQ(zc->app_n, 0) << allowed;
        // The same context loads again with allocation back to normal, and the three checks after
        // it show that the sizes and a bound of the new problem arrived.
        EXPECT_EQ(load(zc), 0) << allowed;
        EXPECT_EQ(zc->app_n, 2);
        EXPECT_EQ(zc->app_nnzJ, 2);
        EXPECT_EQ(zc->app_cUpBnds[0], 1.0);
      }
    }
    ZVL_free(&zc);
    // Stops the loop should the load keep failing however many allocations are allowed.
    ASSERT_LT(allowed, 1000);
  }
  // At least one load must have failed, otherwise the checks inside the loop were never reached.
  EXPECT_GT(failures, 0);
}

}  // namespace
