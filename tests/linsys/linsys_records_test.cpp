// Records, forms, storage and fatal exits of the barrier linear systems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/fatal_error.h"
#include "interior/state/barrier_state.h"
#include "linsys/linsys_alloc.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_failure.h"
#include "linsys/linsys_forms.h"
#include "linsys/linsys_size.h"
#include "platform/mkl/mkl_pardiso.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

bool has(const std::string &text, const std::string &fragment) { return text.find(fragment) != std::string::npos; }

// Reports success without touching the request or the result. The tests use it for the effect of
// having a callback registered, not for any numerical answer.
int dummyLinsolver(ZV_context_ptr, LinsolverRequest *, LinsolverResult *, void *) { return 0; }

// With e > n, as here, the expected lengths fit keep = 6n + 2e + 42 and workInts = 5n for MA57,
// and 3n and 2n for MA27. The factor lengths do not depend on the back end.
TEST(LinsysRecords, Ma27AndMa57StorageLengths) {
  struct Case {
    int32_t backEnd;
    int64_t n, e;
    MaStorageLengths expected;
  };
  // For n = 10 and e = 30, h is 91, so both factor lengths rest on the floor of 100000. In the
  // large cases factorReals is h and factorInts is 1.5h rounded down, 1650001.
  for (const Case &c : {Case{ZV_LINSOLVER_MA57, 10, 30, {162, 50, 100000, 100000}},
                        Case{ZV_LINSOLVER_MA27, 10, 30, {30, 20, 100000, 100000}},
                        // h = 2e + 3n + 1 = 1100001: the forecasts pass the floor.
                        Case{ZV_LINSOLVER_MA57, 100000, 400000, {1400042, 500000, 1650001, 1100001}},
                        Case{ZV_LINSOLVER_MA27, 100000, 400000, {300000, 200000, 1650001, 1100001}}}) {
    const MaStorageLengths l = maStorageLengths(c.backEnd, c.n, c.e);
    EXPECT_EQ(l.keep, c.expected.keep);
    EXPECT_EQ(l.workInts, c.expected.workInts);
    EXPECT_EQ(l.factorInts, c.expected.factorInts);
    EXPECT_EQ(l.factorReals, c.expected.factorReals);
  }
}

// nBounds variables with a lower bound, one free variable, optionally a fixed
// one, and the inequality x_free + x_0 <= 1.
void buildBoundRows(ZV_context *zc, int nBounds, bool withFixed) {
  // The bounded variables take indices 0 to nBounds - 1, so the free one follows at nBounds and
  // the fixed one, if present, comes last.
  const int free = nBounds;
  // The ASSERT macros need a void function and return from this helper only; after a failure the
  // calling test carries on with a half-built model.
  ASSERT_EQ(ZV_add_vars(zc, nBounds + 1 + (withFixed ? 1 : 0), nullptr), 0);
  for (int j = 0; j < nBounds; ++j) ASSERT_EQ(ZV_set_var_lobnd(zc, j, 0.0), 0);
  if (withFixed) {
    ASSERT_EQ(ZV_set_var_fxbnd(zc, free + 1, 1.0), 0);
  }
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  // Without bounded variables the free variable is itself variable 0, and listing both would name
  // the same column twice.
  const std::vector<int> vars = nBounds > 0 ? std::vector<int>{free, 0} : std::vector<int>{free};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, static_cast<int>(vars.size()), 0, vars.data(),
                                         std::vector<double>(vars.size(), 1.0).data()),
            0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, free, 1.0), 0);
}

// Runs just the layout inside the barrier slot and then reads the form recorded for each system,
// so the large models cost no factorisation in the test body.
TEST(LinsysRecords, FormChoices) {
  const auto example = [](ZV_context *zc) { zvtest::buildBarrierExample(zc); };
  // The inner lambda captures by copy because it runs long after this call's parameters are gone.
  const auto bounds = [](int n, bool fixed) { return [=](ZV_context *zc) { buildBoundRows(zc, n, fixed); }; };
  struct Case {
    const char *what;
    std::function<void(ZV_context *)> build;
    int barLinsys;
    int form;
  };
  // The size limits are pinned from both sides and differ by one: elimination of inequalities with
  // a fixed variable falls back to form 1 at 10000 bound rows and to form 2 at 10001, while the
  // automatic choice moves from form 1 to form 2 between 9999 and 10000.
  const std::vector<Case> cases{
      {"full is slacks", example, ZV_BAR_LINSYS_FULL, 1},
      {"slacks", example, ZV_BAR_LINSYS_COMPACT1, 1},
      {"bounds", example, ZV_BAR_LINSYS_COMPACT2, 2},
      {"bounds without bound rows", bounds(0, false), ZV_BAR_LINSYS_COMPACT2, 1},
      {"ineqs", example, ZV_BAR_LINSYS_ELIMINATE_INEQS, 3},
      {"ineqs with a fixed variable", bounds(2, true), ZV_BAR_LINSYS_ELIMINATE_INEQS, 1},
      {"ineqs with a fixed variable, 10001 bound rows", bounds(10001, true), ZV_BAR_LINSYS_ELIMINATE_INEQS, 2},
      {"ineqs with a fixed variable, 10000 bound rows", bounds(10000, true), ZV_BAR_LINSYS_ELIMINATE_INEQS, 1},
      {"auto, 10000 bound rows", bounds(10000, false), ZV_BAR_LINSYS_AUTO, 2},
      {"auto, 9999 bound rows", bounds(9999, false), ZV_BAR_LINSYS_AUTO, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    c.build(zc.get());
    ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_LINSYS, c.barLinsys}}, zvtest::layOutBarrier), 0);
    // The two systems must agree on the form, whichever setting led to it.
    EXPECT_EQ(zc->linsysData[LINSYS_AUG].form, c.form);
    EXPECT_EQ(zc->linsysData[LINSYS_KKT].form, c.form);
  }
}

// Every case lays out the same model, so a different outcome comes from the settings or the
// callback alone.
TEST(LinsysRecords, SharedStorageChoices) {
  const int lowmem = ZV_BAR_LINSYS_STORAGE_LOWMEM;
  struct Case {
    const char *what;
    zvtest::IntSettings settings;
    bool callback;
    int shared;
  };
  // The automatic setting shares storage when the problem is declared convex or a callback is
  // registered. An explicit low-memory request is still turned down with L-BFGS, dense QR, form 3
  // or the CG algorithm.
  const std::vector<Case> cases{
      {"lowmem", {{ZV_PARAM_BAR_LINSYS_STORAGE, lowmem}}, false, 1},
      {"auto", {}, false, 0},
      {"auto, convex yes", {{ZV_PARAM_CONVEX, ZV_CONVEX_YES}}, false, 1},
      {"auto, linear-solver callback", {}, true, 1},
      {"lowmem, lbfgs", {{ZV_PARAM_BAR_LINSYS_STORAGE, lowmem}, {ZV_PARAM_HESSOPT, ZV_HESSOPT_LBFGS}}, false, 0},
      {"lowmem, qr", {{ZV_PARAM_BAR_LINSYS_STORAGE, lowmem}, {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}}, false, 0},
      {"lowmem, form 3",
       {{ZV_PARAM_BAR_LINSYS_STORAGE, lowmem}, {ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_ELIMINATE_INEQS}},
       false,
       0},
      {"lowmem, CG", {{ZV_PARAM_BAR_LINSYS_STORAGE, lowmem}, {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}}, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    if (c.callback) {
      ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), dummyLinsolver, nullptr), 0);
    }
    ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), c.settings, zvtest::layOutBarrierStorage), 0);
    EXPECT_EQ(zc->barrierState->linsysShared, c.shared);
    EXPECT_EQ(zc->resolvedBarLinsysStorage, c.shared);
    // When storage is shared, the AUG record stays empty and the KKT record carries the matrix, so
    // code that reads AUG values directly would find a null pointer.
    if (c.shared == 1) {
      const LinsysData &aug = zc->linsysData[LINSYS_AUG];
      EXPECT_EQ(aug.dim, 0);
      EXPECT_EQ(aug.values, nullptr);
      EXPECT_EQ(zc->linsysData[LINSYS_KKT].dim, 5);
    }
  }
}

// The hybrid choice depends on size for the AUG system only: one more variable takes n + m from
// 9999 to 10000 and its back end from MA27 to MA57, while the KKT system has MA57 in both cases. A
// registered callback overrides the configured solver for both systems.
TEST(LinsysRecords, BackEndsAndTheirIndexArrays) {
  struct Case {
    const char *what;
    int linsolver;
    int vars;  // presolved variables, with one constraint
    bool callback;
    int32_t augBackEnd, kktBackEnd;
  };
  for (const Case &c :
       {Case{"hybrid, n + m = 9999", ZV_LINSOLVER_HYBRID, 9998, false, ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57},
        Case{"hybrid, n + m = 10000", ZV_LINSOLVER_HYBRID, 9999, false, ZV_LINSOLVER_MA57, ZV_LINSOLVER_MA57},
        Case{"mklpardiso", ZV_LINSOLVER_MKLPARDISO, 3, false, ZV_LINSOLVER_MKLPARDISO, ZV_LINSOLVER_MKLPARDISO},
        Case{"callback over mklpardiso", ZV_LINSOLVER_MKLPARDISO, 3, true, kLinsysCallback, kLinsysCallback},
        Case{"ma97", ZV_LINSOLVER_MA97, 3, false, ZV_LINSOLVER_MA97, ZV_LINSOLVER_MA97}}) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    // c.vars - 1 bounded variables plus the free one make c.vars; the single constraint brings n +
    // m to the size named in the case, for example 9998 + 1 = 9999.
    buildBoundRows(zc.get(), c.vars - 1, false);
    if (c.callback) {
      ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), dummyLinsolver, nullptr), 0);
    }
    // Separate storage is requested explicitly because the callback case would otherwise share it
    // and leave the AUG record empty, with nothing to check.
    ASSERT_EQ(
        zvtest::solveInBarrierSlot(
            zc.get(), {{ZV_PARAM_LINSOLVER, c.linsolver}, {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
            zvtest::layOutBarrierStorage),
        0);
    for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
      const LinsysData &sys = zc->linsysData[id];
      const int32_t backEnd = id == LINSYS_AUG ? c.augBackEnd : c.kktBackEnd;
      EXPECT_EQ(sys.backEnd, backEnd);
      // Each back end gets just the index arrays its input format needs: 64-bit columns and a
      // permutation for PARDISO, row and column indices per entry for MA27 and MA57, and 32-bit
      // row starts for MA97.
      const bool pardiso = backEnd == ZV_LINSOLVER_MKLPARDISO;
      const bool ma = backEnd == ZV_LINSOLVER_MA27 || backEnd == ZV_LINSOLVER_MA57;
      EXPECT_EQ(sys.colIndex64 != nullptr, pardiso);
      EXPECT_EQ(sys.rowPerm != nullptr, pardiso);
      EXPECT_EQ(sys.colIndex != nullptr, !pardiso);
      EXPECT_EQ(sys.rowIndex != nullptr, ma);
      EXPECT_EQ(sys.rowStart32 != nullptr, backEnd == ZV_LINSOLVER_MA97);
      // MA27 works in the context slots of systems 1 and 2, MA57 in the record.
      EXPECT_EQ(zc->ma27IW[id] != nullptr, backEnd == ZV_LINSOLVER_MA27);
      EXPECT_EQ(sys.keep != nullptr, backEnd == ZV_LINSOLVER_MA57);
      // Ties the allocated length to the formula tested above, evaluated at the dimension and
      // entry count the layout really produced.
      if (ma) {
        EXPECT_EQ(sys.keepLen, maStorageLengths(backEnd, sys.dim, sys.nnz).keep);
      }
    }
  }
}

TEST(LinsysRecords, DenseQrKeepsNoSystems) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}},
                                       [](ZV_context *z) {
                                         // The frees run on systems that were not set up, so they
                                         // must accept empty records.
                                         zvtest::layOutBarrier(z);
                                         freeaug(z);
                                         barrierKKTfree(z);
                                       }),
            0);
  for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
    const LinsysData &sys = zc->linsysData[id];
    EXPECT_EQ(sys.dim, 0);
    EXPECT_EQ(sys.nnz, 0);
    EXPECT_EQ(sys.values, nullptr);
    EXPECT_EQ(sys.rowStart, nullptr);
  }
  // The QR matrix belongs to the barrier state, not to either record, and must outlive both frees.
  EXPECT_NE(zc->barrierState->qrJacobian, nullptr);
}

// Both systems through forms 2 and 1 and back to nothing, for each back end.
TEST(LinsysRecords, ResetsSwitchFormsAndFreeEverything) {
  for (int linsolver : {ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57}) {
    SCOPED_TRACE(linsolver);
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    ASSERT_EQ(
        zvtest::solveInBarrierSlot(
            zc.get(), {{ZV_PARAM_LINSOLVER, linsolver}, {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
            [](ZV_context *z) {
              zvtest::layOutBarrier(z);
              LinsysData *sys = z->linsysData;
              BarrierState *bs = z->barrierState;
              // The second pass goes from the smaller system (5 rows, 10 entries) to the larger
              // one (7 rows, 14 entries), so arrays sized for form 2 would be too short if they
              // were kept.
              for (int32_t form : {2, 1}) {
                // Each flag is set to the opposite of what the resets must leave, so the checks
                // below cannot pass on a value left over from the layout.
                sys[LINSYS_AUG].formSwitchRequest = sys[LINSYS_KKT].formSwitchRequest = 1;
                bs->augFactored = 1;
                bs->augAnalysisDue = bs->kktNeedAnalysis = 0;
                resetaug(z, form);
                barrierKKTreset(z, form);
                const int32_t dim = form == 2 ? 5 : 7;
                for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
                  EXPECT_EQ(sys[id].form, form);
                  EXPECT_EQ(sys[id].dim, dim);
                  EXPECT_EQ(sys[id].nnz, form == 2 ? 10 : 14);
                  EXPECT_EQ(sys[id].formSwitchRequest, 0);
                  // The scaling array exists only while bound rows are eliminated; going back to
                  // form 1 must release it.
                  EXPECT_EQ(sys[id].elimScale != nullptr, form == 2);
                  // icntl[6] is ICNTL(7) in MA57's Fortran numbering, its pivoting control, where
                  // 1 asks for threshold pivoting. The setting has to hold after each reset.
                  if (sys[id].backEnd == ZV_LINSOLVER_MA57) {
                    EXPECT_EQ(sys[id].icntl[6], 1);
                  }
                }
                EXPECT_EQ(bs->augAnalysisDue, 1);
                EXPECT_EQ(bs->augFactored, 0);
                EXPECT_EQ(bs->kktNeedAnalysis, 1);
              }
              freeaug(z);
              barrierKKTfree(z);
              for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
                EXPECT_EQ(sys[id].values, nullptr);
                EXPECT_EQ(sys[id].rowStart, nullptr);
                EXPECT_EQ(sys[id].keep, nullptr);
                // MA27's work array lives in the context rather than in the record, so clearing
                // the record alone would leave it allocated.
                EXPECT_EQ(z->ma27IW[id], nullptr);
              }
              EXPECT_EQ(bs->kktDiagPos, nullptr);
            }),
        0);
  }
}

// Re-forming the AUG system releases an initialised PARDISO handle before
// the set-up starts a new one; the teardown releases both systems' handles.
// Analyses the 1 x 1 matrix [2] into the system's PARDISO handle, so that
// the solver holds data behind it that only a release frees.
void holdPardisoAnalysis(LinsysData &sys) {
  // pardiso_64 takes its scalar arguments by address and as 64-bit integers, so even constants
  // need named variables. The value one serves as factor count, matrix number, order and number of
  // right-hand sides.
  const int64_t one = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, phase = PARDISO_PHASE_ANALYSIS, msglvl = 0;
  // One-based compressed rows: row 1 covers entries 1 up to but not including 2, and its one entry
  // is in column 1.
  const int64_t ia[2] = {1, 2}, ja[1] = {1};
  const double a[1] = {2.0};
  // A zero first element makes PARDISO fill in its default parameters, which include the one-based
  // indexing used here.
  int64_t iparm[PARDISO_IPARM_SIZE] = {};
  int64_t error = 0;
  // The permutation, right-hand side and solution may be null because the analysis phase with
  // default parameters does not use them.
  pardiso_64(sys.pardisoPt, &one, &one, &mtype, &phase, &one, a, ia, ja, nullptr, &one, iparm, &msglvl, nullptr,
             nullptr, &error);
  ASSERT_EQ(error, 0);
  // A non-null handle proves that PARDISO holds memory behind it; otherwise the release checks
  // would pass with nothing to release.
  ASSERT_NE(sys.pardisoPt[0], nullptr);
  // The direct call above sees only the handle, so the record's own flag has to be set by hand.
  sys.pardisoInitialised = 1;
}

TEST(LinsysRecords, PardisoHandlesAreReleased) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(),
                                       {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MKLPARDISO},
                                        {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                                       [](ZV_context *z) {
                                         zvtest::layOutBarrierStorage(z);
                                         LinsysData *sys = z->linsysData;
                                         // Only AUG is filled at first, since resetaug is the call
                                         // under test; both systems are filled again before the
                                         // teardown.
                                         holdPardisoAnalysis(sys[LINSYS_AUG]);
                                         // The held analysis is released before the new set-up.
                                         resetaug(z, 2);
                                         // Flag 1 with a null handle means a new, still unused
                                         // handle: the old analysis is gone and the set-up has run
                                         // again.
                                         EXPECT_EQ(sys[LINSYS_AUG].pardisoInitialised, 1);
                                         EXPECT_EQ(sys[LINSYS_AUG].pardisoPt[0], nullptr);
                                         for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
                                           holdPardisoAnalysis(sys[id]);
                                         }
                                         // The teardown must clear the flags as well as the index
                                         // arrays, or a later release would treat the old handle
                                         // as live.
                                         releaseLinearSystems(z);
                                         for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
                                           EXPECT_EQ(sys[id].pardisoInitialised, 0);
                                           EXPECT_EQ(sys[id].colIndex64, nullptr);
                                         }
                                       }),
            0);
}

// A failure at any point of the layout ends the solve with -503 and leaves
// nothing behind (the sanitizer run checks the release).
TEST(LinsysRecords, AllocationFailureEndsTheSolve) {
  // The counts spread the failure from the start of the layout to its later steps. The largest
  // must stay below the number of allocations the three calls make, since a run that completes
  // would not return -503.
  for (long allowed : {0L, 1L, 4L, 20L, 60L, 90L}) {
    SCOPED_TRACE(allowed);
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    EXPECT_EQ(zvtest::solveInBarrierSlot(zc.get(),
                                         {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA27},
                                          {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                                         [allowed](ZV_context *z) {
                                           // The guard is created inside the slot so that context
                                           // creation and model building are unaffected, and its
                                           // scope ends when the fatal exit unwinds the lambda.
                                           zvtest::ForcedAllocationFailure failure(allowed);
                                           zvtest::layOutBarrier(z);
                                           resetaug(z, 2);
                                           barrierKKTreset(z, 2);
                                         }),
              -503);
    // The state must read as done although the solve was left by a fatal exit, not by its normal
    // end.
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
  }
}

TEST(LinsysRecords, PardisoErrorCheck) {
  struct Case {
    int32_t error;
    int32_t code;  // 0: returns
    const char *message;
  };
  // Zero, a positive value and codes such as -4, PARDISO's zero pivot, return to the caller
  // without a message. The memory errors -2 and -9 share one code and text, and only the last case
  // prints the error number.
  for (const Case &c : {Case{0, 0, ""}, Case{5, 0, ""}, Case{-4, 0, ""}, Case{-7, 0, ""},
                        Case{-2, -503, "ERROR: MKL PARDISO linear solver ran out of memory.\n"},
                        Case{-9, -503, "ERROR: MKL PARDISO linear solver ran out of memory.\n"},
                        Case{-11, -522, "ERROR: Fatal failure from MKL PARDISO routine.\n"},
                        Case{-12, -522, "ERROR: Fatal failure from MKL PARDISO routine. (-12)\n"}}) {
    SCOPED_TRACE(c.error);
    ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    // Starting from a state other than done shows both effects: a fatal error must change it, and
    // a harmless code must leave it alone.
    zc->solveState = SOLVE_STATE_REENTER;
    // Zero stands for a normal return, which matches the code of the cases that must not throw.
    int32_t thrown = 0;
    // The check is called directly, outside a solve, so the test itself has to catch the exception
    // that carries the code.
    try {
      pardisoErrorCheck(zc.get(), c.error);
    } catch (const ZvFatalError &e) {
      thrown = e.code;
    }
    EXPECT_EQ(thrown, c.code);
    EXPECT_EQ(out.text(), c.message);
    if (c.code != 0) {
      EXPECT_EQ(zc->returnCode, c.code);
      EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    } else {
      EXPECT_EQ(zc->solveState, SOLVE_STATE_REENTER);
    }
  }
}

// A failing host callback of the KKT system names linsysID 1, or 0 when
// the KKT storage also holds the AUG system; the solve returns -522.
TEST(LinsysRecords, CallbackFailureEndsTheSolve) {
  for (int storage : {ZV_BAR_LINSYS_STORAGE_NORMAL, ZV_BAR_LINSYS_STORAGE_LOWMEM}) {
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), dummyLinsolver, nullptr), 0);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_OUTLEV, 1}, {ZV_PARAM_BAR_LINSYS_STORAGE, storage}},
                                         [](ZV_context *z) {
                                           zvtest::layOutBarrierStorage(z);
                                           // The registered callback always succeeds, so the
                                           // failure is reported here by hand with status -1.
                                           // kktLinsysId supplies the number, which depends on the
                                           // storage the layout chose.
                                           linsolverCallbackFatal(z, kktLinsysId(z), -1);
                                         }),
              -522);
    const int id = storage == ZV_BAR_LINSYS_STORAGE_LOWMEM ? 0 : 1;
    // Looks for a fragment rather than comparing the whole text, because a solve with output
    // switched on may print other lines as well.
    EXPECT_TRUE(has(out.text(), "ERROR: Fatal failure from linear solver callback routine (linsysID=" +
                                    std::to_string(id) + ").\n"))
        << out.text();
    EXPECT_EQ(zc->returnCode, -522);
  }
}

}  // namespace
