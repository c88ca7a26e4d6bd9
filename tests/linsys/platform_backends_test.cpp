// The PARDISO, MA97 and MA86 back ends of the barrier systems: set-up controls,
// the sorted row pattern with its value permutation, inertia and solves
// against MA57 on the same assembled systems, and memory failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interior/state/barrier_state.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "linsys/linsys_setup.h"
#include "linsys/linsys_solve.h"
#include "linsys/pardiso_calls.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

// The expected control is ten times the decimal exponent of the tolerance plus 2: 1e-4 gives 4 *
// 10 + 2 = 42. Tolerances of 0.5 and 1.0 both use exponent 1, and 0, which has no logarithm, uses
// exponent 3. The second half checks that the parameter reaches both linear systems.
TEST(PlatformBackEnds, InexactToleranceSetsTheSolverControl) {
  const std::vector<std::pair<double, int64_t>> cases = {{0.001, 32}, {1e-4, 42}, {0.5, 12}, {1.0, 12}, {0.0, 32}};
  for (const auto &[tol, iparm3] : cases) EXPECT_EQ(pardisoInexactControl(tol), iparm3) << tol;

  for (int ordering : {ZV_LINSOLVER_ORDERING_AMD, ZV_LINSOLVER_ORDERING_METIS}) {
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_LINSOLVER_INEXACTTOL, 1e-4), 0);
    const int rc = zvtest::solveInBarrierSlot(zc.get(),
                                              {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MKLPARDISO},
                                               {ZV_PARAM_LINSOLVER_INEXACT, ZV_LINSOLVER_INEXACT_YES},
                                               {ZV_PARAM_LINSOLVER_ORDERING, ordering},
                                               {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                                              [&](ZV_context *z) {
                                                zvtest::layOutBarrierStorage(z);
                                                // The inexact flag is set by hand on the barrier
                                                // state, and before the two set-up calls, whose
                                                // resulting controls are examined below.
                                                z->barrierState->pardisoInexact = 1;
                                                augLinsolverSetup(z);
                                                barrierKKTlinsolverSetup(z);
                                                for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
                                                  const LinsysData &sys = z->linsysData[id];
                                                  EXPECT_EQ(sys.pardisoInitialised, 1);
                                                  // 42 corresponds to the tolerance 1e-4 set on the
                                                  // context above.
                                                  EXPECT_EQ(sys.pardisoIparm[3], 42);
                                                  // PARDISO's reordering choice: 0 is minimum degree,
                                                  // 2 is nested dissection from METIS.
                                                  EXPECT_EQ(sys.pardisoIparm[1],
                                                            ordering == ZV_LINSOLVER_ORDERING_AMD ? 0 : 2);
                                                  // The pivot perturbation is given as a negative
                                                  // power of ten, so the augmented system starts with
                                                  // 1e-12 and the KKT system with 1e-8.
                                                  EXPECT_EQ(sys.pardisoIparm[9], id == LINSYS_AUG ? 12 : 8);
                                                }
                                              });
    EXPECT_EQ(rc, 0);
  }
}

// The KKT pivot perturbation follows the diagonal floor; a floor of 0 keeps
// the last finite exponent.
TEST(PlatformBackEnds, PivotPerturbationFollowsTheDiagonalFloor) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  const int rc = zvtest::solveInBarrierSlot(zc.get(),
                                            {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MKLPARDISO},
                                             {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                                            [&](ZV_context *z) {
                                              zvtest::layOutBarrier(z);
                                              zvtest::seedBarrierValues(z);
                                              BarrierState *bs = z->barrierState;
                                              // A reference, not a copy, so the loop sees the
                                              // controls that each factorisation writes.
                                              const LinsysData &kkt = z->linsysData[LINSYS_KKT];
                                              bs->kktNeedAnalysis = 1;
                                              // The order of the cases matters. The floor 0.0
                                              // comes directly after 1e-10 and must still show 10,
                                              // the exponent left by that case. For 3e-9 the
                                              // negative logarithm is about 8.52, which gives 9.
                                              for (const auto &[floor, exponent] :
                                                   {std::pair{1e-10, 10}, std::pair{0.0, 10}, std::pair{3e-9, 9}}) {
                                                // The matrix is assembled anew before every
                                                // factorisation. The exponent is read only after
                                                // barrierKKTfactor, since the new floor takes effect
                                                // in that call.
                                                barrierKKTform(z, 1);
                                                bs->pardisoDiagFloor = floor;
                                                ASSERT_EQ(barrierKKTfactor(z, kkt.dim + 1), LINSYS_FACTOR_USABLE);
                                                EXPECT_EQ(kkt.pardisoIparm[9], exponent) << floor;
                                              }
                                            });
  EXPECT_EQ(rc, 0);
}

// Row 0 assembled with columns 7, 3, 5; row 1 already ascending.
TEST(PlatformBackEnds, RowsAreStoredInColumnOrder) {
  // Row starts and columns count from 1: row 0 owns entries 1 to 3 and row 1 entries 4 and 5. The
  // final start, 6, is one past the last entry.
  std::vector<int64_t> rowStart{1, 4, 6}, col{7, 3, 5, 2, 4}, perm(5);
  std::vector<double> values{70.0, 30.0, 50.0, 0.5, 20.0};
  // The struct only points into the vectors above, which must outlive it. Fields not assigned here
  // are zero.
  LinsysData sys{};
  sys.dim = 2;
  sys.nnz = 5;
  sys.rowStart = rowStart.data();
  sys.colIndex64 = col.data();
  sys.rowPerm = perm.data();
  sys.values = values.data();
  sortPardisoRows(&sys);
  EXPECT_EQ(col, (std::vector<int64_t>{3, 5, 7, 2, 4}));
  // The permutation counts from 0 within each row and names the assembly position an entry came
  // from. In row 0, column 3 was at position 1, column 5 at position 2 and column 7 at position 0,
  // hence 1, 2, 0.
  EXPECT_EQ(perm, (std::vector<int64_t>{1, 2, 0, 0, 1}));
  // Values arrive in assembly order again at every assembly.
  for (int pass = 0; pass < 2; ++pass) {
    values = {70.0, 30.0, 50.0, 0.5, 20.0};
    reorderPardisoValues(&sys, 2, 1.0);
    // Row 0 becomes 30, 50, 70 by following the permutation. The 0.5 leading row 1 comes back as
    // 1.0, the last argument of the call, while the larger values keep their size.
    EXPECT_EQ(values, (std::vector<double>{30.0, 50.0, 70.0, 1.0, 20.0}));
    // The permutation must survive the call unchanged, because the pattern is sorted once but the
    // values are reordered after every assembly.
    EXPECT_EQ(perm, (std::vector<int64_t>{1, 2, 0, 0, 1}));
  }
}

struct KktRun {
  // Stays at -1 if the callback never gets as far as a factorisation, a value no real eigenvalue
  // count can take.
  int64_t negEig = -1;
  std::vector<double> primal, dual;
};

// Forms, factors and solves the KKT system of the indefinite QP; inexact:
// PARDISO factorises inside the solve.
KktRun factorAndSolve(int linsolver, int ordering, int form, bool inexact = false) {
  KktRun run;
  ContextFixture zc;
  zvtest::buildIndefiniteQp(zc.get());
  const int rc = zvtest::solveInBarrierSlot(
      zc.get(),
      {{ZV_PARAM_LINSOLVER, linsolver},
       {ZV_PARAM_LINSOLVER_ORDERING, ordering},
       {ZV_PARAM_BAR_LINSYS, form},
       {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT},
       {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
      [&](ZV_context *z) {
        zvtest::layOutBarrier(z);
        zvtest::seedBarrierValues(z);
        BarrierState *bs = z->barrierState;
        bs->pardisoInexact = inexact ? 1 : 0;
        for (int32_t i = 0; i < bs->numSlacks; ++i) {
          const int32_t pos = bs->numVars + i;
          // If x holds the slack s and slackDiagInv holds s / λ, the quotient is λ s: with s = 2
          // and λ = 3 it is 4 / (2 / 3) = 6. The seeding above must come first, as it supplies
          // both values.
          bs->slackDiag[i] = bs->x[pos] * bs->x[pos] / bs->slackDiagInv[i];  // λ s
        }
        // Two factorisations and solves on one handle: the second reuses the analysis.
        for (int round = 0; round < 2; ++round) {
          bs->kktNeedAnalysis = round == 0 ? 1 : 0;
          // The values are assembled again in each round, so the second factorisation starts from
          // a fresh matrix and not from what the first one left.
          barrierKKTform(z, 1);
          ASSERT_EQ(barrierKKTfactor(z, z->linsysData[LINSYS_KKT].dim + 1), LINSYS_FACTOR_USABLE);
          run.negEig = bs->negEig;
          const size_t size = static_cast<size_t>(bs->numPrimal + bs->numDual);
          std::vector<double> rhs(size), v1(size), v2(size), v3(size);
          // Rebuilt in each round because the solve overwrites the right-hand side. The entries
          // cycle through 0.25, 1.25, 2.25, 3.25 and 4.25.
          for (size_t i = 0; i < size; ++i) rhs[i] = 0.25 + static_cast<double>(i % 5);
          // The second round replaces the results of the first, so the returned solution and
          // inertia come from the factorisation that reused the analysis.
          run.primal.assign(bs->numPrimal, 0.0);
          run.dual.assign(bs->numDual, 0.0);
          barrierKKTsolve(z, run.primal.data(), run.dual.data(), rhs.data(), v1.data(), v2.data(), v3.data(), 0, 0);
        }
      });
  EXPECT_EQ(rc, 0);
  return run;
}

TEST(PlatformBackEnds, InertiaAndSolutionMatchMa57) {
  for (int form : {1, 2, 3}) {
    // MA57 is run once per form and serves as reference for all other solvers on that form.
    // Different forms are not compared with each other.
    const KktRun ma57 = factorAndSolve(ZV_LINSOLVER_MA57, ZV_LINSOLVER_ORDERING_AUTO, form);
    for (int ordering : {ZV_LINSOLVER_ORDERING_AMD, ZV_LINSOLVER_ORDERING_METIS, ZV_LINSOLVER_ORDERING_BEST}) {
      SCOPED_TRACE("form " + std::to_string(form) + " ordering " + std::to_string(ordering));
      const KktRun pardiso = factorAndSolve(ZV_LINSOLVER_MKLPARDISO, ordering, form);
      EXPECT_EQ(pardiso.negEig, ma57.negEig);
      // The sizes have to agree before the loops index both vectors, so a mismatch ends the test
      // here.
      ASSERT_EQ(pardiso.primal.size(), ma57.primal.size());
      for (size_t i = 0; i < ma57.primal.size(); ++i) EXPECT_NEAR(pardiso.primal[i], ma57.primal[i], 1e-9);
      for (size_t i = 0; i < ma57.dual.size(); ++i) EXPECT_NEAR(pardiso.dual[i], ma57.dual[i], 1e-9);
    }
    // MA97 and MA86 run form 3 requests on form 1.
    for (int linsolver : {ZV_LINSOLVER_MA97, ZV_LINSOLVER_MA86}) {
      for (int ordering : {ZV_LINSOLVER_ORDERING_AUTO, ZV_LINSOLVER_ORDERING_AMD, ZV_LINSOLVER_ORDERING_BEST}) {
        if (form == 3) break;
        SCOPED_TRACE("linsolver " + std::to_string(linsolver) + " form " + std::to_string(form) + " ordering " +
                     std::to_string(ordering));
        const KktRun hsl = factorAndSolve(linsolver, ordering, form);
        EXPECT_EQ(hsl.negEig, ma57.negEig);
        for (size_t i = 0; i < ma57.primal.size(); ++i) EXPECT_NEAR(hsl.primal[i], ma57.primal[i], 1e-9);
      }
    }
    // With the inexact flag the factorisation belongs to the solve, so this run is judged by its
    // primal solution alone and not by the eigenvalue count.
    const KktRun inexact = factorAndSolve(ZV_LINSOLVER_MKLPARDISO, ZV_LINSOLVER_ORDERING_AUTO, form, true);
    for (size_t i = 0; i < ma57.primal.size(); ++i) EXPECT_NEAR(inexact.primal[i], ma57.primal[i], 1e-9);
  }
}

// Every allocation of the factorisation is made to fail in turn: the solve
// ends with -503 and the solver's message, or factors when nothing failed.
TEST(PlatformBackEnds, MemoryFailureEndsTheSolve) {
  struct Case {
    int linsolver;
    const char *message;
  };
  for (const Case &c : {Case{ZV_LINSOLVER_MKLPARDISO, "ERROR: MKL PARDISO linear solver ran out of memory."},
                        Case{ZV_LINSOLVER_MA97, "ERROR: Not enough memory."},
                        Case{ZV_LINSOLVER_MA86, "ERROR: Not enough memory."}}) {
    SCOPED_TRACE(c.message);
    int failures = 0;
    // The loop has no upper limit. It ends when a run has enough allocations to finish the
    // factorisation, or when an assertion fails.
    for (long allowed = 0;; ++allowed) {
      // Each attempt needs a new context, since the previous one ended its solve with an error.
      ContextFixture zc;
      zvtest::buildBarrierExample(zc.get());
      zvtest::OutputCapture out(zc.get());
      // Set only after barrierKKTfactor has returned. If it is still false after the solve, the
      // failed allocation ended the callback early.
      bool factored = false;
      const int rc = zvtest::solveInBarrierSlot(zc.get(),
                                                {{ZV_PARAM_LINSOLVER, c.linsolver},
                                                 {ZV_PARAM_OUTLEV, 1},
                                                 {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                                                [&](ZV_context *z) {
                                                  zvtest::layOutBarrier(z);
                                                  zvtest::seedBarrierValues(z);
                                                  // Requesting the analysis brings its allocations
                                                  // into the range being tested as well.
                                                  z->barrierState->kktNeedAnalysis = 1;
                                                  barrierKKTform(z, 1);
                                                  // Created after layout, seeding and assembly, so
                                                  // their allocations are not affected. Its scope ends
                                                  // with the callback.
                                                  zvtest::ForcedAllocationFailure failing(allowed);
                                                  EXPECT_EQ(barrierKKTfactor(z, z->linsysData[LINSYS_KKT].dim + 1),
                                                            LINSYS_FACTOR_USABLE);
                                                  factored = true;
                                                });
      if (factored) {
        EXPECT_EQ(rc, 0);
        break;
      }
      // Must be an ASSERT: a run that neither factors nor reports -503 would otherwise let the
      // loop go on with ever larger counts.
      ASSERT_EQ(rc, -503) << "allowed " << allowed;
      EXPECT_NE(out.text().find(c.message), std::string::npos) << out.text();
      ++failures;
    }
    // Requires at least three failing runs, with 0, 1 and 2 allowed allocations, so the test
    // cannot pass merely because the first attempt succeeded.
    EXPECT_GT(failures, 2);
  }
}

}  // namespace
