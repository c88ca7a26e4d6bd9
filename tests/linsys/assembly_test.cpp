// Set-up and value assembly of the barrier systems against dense matrices
// built from the block layout of each form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "linsys/aug_assembly.h"
#include "linsys/kkt_assembly.h"
#include "linsys/kkt_regularisation.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_setup.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using Dense = std::vector<std::vector<double>>;

// The upper triangle of a system from its stored entries (duplicates summed).
Dense storedMatrix(const LinsysData &sys) {
  Dense m(sys.dim, std::vector<double>(sys.dim, 0.0));
  for (int32_t i = 0; i < sys.dim; ++i) {
    // Row starts and indices are one-based, so row i covers the zero-based positions rowStart[i] -
    // 1 up to, but not including, rowStart[i + 1] - 1.
    for (int64_t p = sys.rowStart[i] - 1; p < sys.rowStart[i + 1] - 1; ++p) {
      // No entry may lie below the diagonal; the solver would see it as a second copy of its
      // mirror image.
      EXPECT_GE(sys.colIndex[p], i + 1);
      EXPECT_EQ(sys.rowIndex[p], i + 1);
      m[i][sys.colIndex[p] - 1] += sys.values[p];
    }
  }
  return m;
}

// The reference: form 1 of the blocks, then the eliminated rows folded into
// the variable block and removed (D_r = 1 / their term; without δ in the
// AUG matrix, 1/a², and in form 3, λ/s).
Dense referenceMatrix(const ZV_context *zc, int form, bool aug, double eqValue) {
  const BarrierState *bs = zc->barrierState;
  const int32_t nv = bs->numVars, nd = bs->numDual, size = nv + nd;
  Dense m(size, std::vector<double>(size, 0.0));
  // The variable block of the AUG matrix is the identity; that of the KKT matrix is the shift plus
  // the Hessian added below.
  for (int32_t j = 0; j < nv; ++j) m[j][j] = aug ? 1.0 : bs->hessShift;
  if (!aug) {
    for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
      // A Hessian pair may come in either order, so it is turned into the upper triangle, and
      // repeated pairs add up.
      const int32_t r = std::min(zc->pre_hessIndexVars1[k], zc->pre_hessIndexVars2[k]);
      const int32_t c = std::max(zc->pre_hessIndexVars1[k], zc->pre_hessIndexVars2[k]);
      m[r][c] += zc->pre_hess[k];
    }
  }
  // Index of the first slack entry: the Jacobian values hold the variables' entries first, then
  // one entry for each slack, then those of the cones.
  const int64_t slacks = bs->jacNnz - bs->numSlacks - bs->cones.coneDim;
  std::vector<double> term(nd, 0.0);  // the row's term before the sign
  // The pivot used when a row is folded away. It is kept apart from the diagonal term because δ
  // may be in one and not in the other.
  std::vector<double> eliminatedTerm(nd, 0.0);
  // Equality rows come first and have no slack, so their whole term is the regularisation passed
  // in.
  for (int32_t c = 0; c < bs->numEqRows; ++c) term[c] = eqValue;
  for (int32_t f = 0; f < bs->numFixed; ++f) term[bs->numConRows + f] = bs->regDelta;
  for (int32_t e = 0; e < bs->numSlacks; ++e) {
    const double a = bs->jacValues[slacks + e];
    term[bs->jacRow[slacks + e]] = (aug ? a * a : bs->slackDiagInv[e]) + bs->regDelta;
    eliminatedTerm[bs->jacRow[slacks + e]] = aug         ? a * a
                                             : form == 3 ? bs->slackDiagInv[e]
                                                         : term[bs->jacRow[slacks + e]];
  }
  for (int64_t k = 0; k < slacks; ++k) m[bs->jacCol[k]][nv + bs->jacRow[k]] += bs->jacValues[k];
  // The term enters with a minus sign. Eliminating a row with pivot -t therefore adds, rather than
  // subtracts, 1/t times the product of its entries: with t = 4 and entries 2 and 2, the variable
  // block gains 1.
  for (int32_t c = 0; c < nd; ++c) m[nv + c][nv + c] -= term[c];
  std::vector<bool> eliminated(nd, false);
  // Rows are ordered as constraints, fixed variables, then bounds. Form 2 removes every row from
  // here on, while form 3 takes its choice from the flags in rowEliminated.
  const int32_t boundRows = bs->numConRows + bs->numFixed;
  for (int32_t c = 0; c < nd; ++c) {
    eliminated[c] = (form == 2 && c >= boundRows) || (form == 3 && bs->rowEliminated[c] != 0);
  }
  // The rows can be folded in any order: the dual block is diagonal, so eliminating one row
  // changes the variable block alone and leaves the entries of the others as they were.
  for (int32_t c = 0; c < nd; ++c) {
    if (!eliminated[c]) continue;
    const double d = 1.0 / eliminatedTerm[c];
    for (int32_t i = 0; i < nv; ++i) {
      for (int32_t j = i; j < nv; ++j) m[i][j] += d * m[i][nv + c] * m[j][nv + c];
    }
  }
  Dense kept;
  std::vector<int32_t> keep;
  // Kept rows stay in their old order, with the variables first, which is the numbering the stored
  // system must follow.
  for (int32_t i = 0; i < size; ++i) {
    if (i < nv || !eliminated[i - nv]) keep.push_back(i);
  }
  for (int32_t i : keep) {
    kept.emplace_back();
    for (int32_t j : keep) kept.back().push_back(j >= i ? m[i][j] : 0.0);
  }
  return kept;
}

void expectSame(const Dense &got, const Dense &want) {
  // Leaves the helper on a size mismatch, before the loops could index past the smaller matrix.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    for (size_t j = i; j < got.size(); ++j) {
      // The bound is absolute near zero and relative for large entries: an expected 1e8 may be off
      // by about 1e-4.
      EXPECT_NEAR(got[i][j], want[i][j], 1e-12 * (1.0 + std::fabs(want[i][j]))) << "entry " << i << ", " << j;
    }
  }
}

// Runs the body in the barrier's place within a solve and requires the solve to return 0. A failed
// ASSERT leaves this helper but not the calling test, which goes on to its next statement.
void solveInSlot(ZV_context *zc, const zvtest::IntSettings &settings, const std::function<void(ZV_context *)> &body) {
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc, settings, body), 0);
}

TEST(Assembly, PatternsHoldTheAllocatedEntries) {
  for (bool qp : {false, true}) {
    for (int barLinsys : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(qp) + " form " + std::to_string(barLinsys));
      ContextFixture zc;
      qp ? zvtest::buildIndefiniteQp(zc.get()) : zvtest::buildBarrierExample(zc.get());
      solveInSlot(zc.get(),
                  {{ZV_PARAM_BAR_LINSYS, barLinsys},
                   {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57},
                   {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL},
                   {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}},
                  zvtest::layOutBarrier);
      for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
        const LinsysData &sys = zc->linsysData[id];
        // With one-based starts, the last one less 1 is the number of entries laid out, and it has
        // to equal the count in nnz. No values are needed, so the body stops after the layout.
        EXPECT_EQ(sys.rowStart[sys.dim] - 1, sys.nnz);
        EXPECT_EQ(sys.rowStart[0], 1);
      }
    }
  }
}

TEST(Assembly, MatricesMatchTheirBlocks) {
  struct Case {
    bool qp;
    int barLinsys;
    int storage;
    bool augContent;  // KKT storage holding the AUG matrix
  };
  const int normal = ZV_BAR_LINSYS_STORAGE_NORMAL, lowmem = ZV_BAR_LINSYS_STORAGE_LOWMEM;
  // Forms 1 to 3 are each run on both models with separate storage. The low-memory rows check the
  // KKT storage with either content, as selected by augContent.
  for (const Case &c : {Case{false, 1, normal, false}, Case{false, 2, normal, false}, Case{false, 3, normal, false},
                        Case{true, 1, normal, false}, Case{true, 2, normal, false}, Case{true, 3, normal, false},
                        Case{true, 1, lowmem, true}, Case{true, 2, lowmem, true}, Case{true, 1, lowmem, false}}) {
    SCOPED_TRACE(std::to_string(c.qp) + " form " + std::to_string(c.barLinsys) + " storage " +
                 std::to_string(c.storage) + (c.augContent ? " aug content" : ""));
    ContextFixture zc;
    c.qp ? zvtest::buildIndefiniteQp(zc.get()) : zvtest::buildBarrierExample(zc.get());
    solveInSlot(zc.get(),
                {{ZV_PARAM_BAR_LINSYS, c.barLinsys},
                 {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57},
                 {ZV_PARAM_BAR_LINSYS_STORAGE, c.storage},
                 {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}},
                [&](ZV_context *z) {
                  zvtest::layOutBarrier(z);
                  // Values have to be seeded after the layout and before the assembly that reads
                  // them.
                  zvtest::seedBarrierValues(z);
                  BarrierState *bs = z->barrierState;
                  // Regularised systems, so that δ enters every row.
                  bs->regularize_aug = bs->regularize_kkt = 3;
                  // The same errors and mu as in the "three KKT regularisations" rows of
                  // RegularisationRules, where a model with slacks under MA27 gets δ = 1e-9.
                  bs->mu = 1e-9;
                  z->absFeasError = 1e-3;
                  z->absOptError = 1e-2;
                  const LinsysData *sys = z->linsysData;
                  // A shared system has no AUG matrix of its own to form; its AUG content is
                  // checked through the KKT storage further down.
                  if (bs->linsysShared == 0) {
                    formaug(z);
                    // With δ = 0 the comparison could not tell whether δ had been added to the
                    // right rows.
                    EXPECT_GT(bs->regDelta, 0.0);
                    SCOPED_TRACE("AUG");
                    // referenceMatrix reads the δ now in regDelta, a field that serves both
                    // systems, so this comparison is made before the KKT matrix is formed.
                    expectSame(storedMatrix(sys[LINSYS_AUG]),
                               referenceMatrix(z, sys[LINSYS_AUG].form, true, bs->regDeltaAug));
                  }
                  bs->kktHoldsAug = c.augContent ? 1 : 0;
                  // Marked as factored beforehand, so that the last check can see whether forming
                  // the KKT matrix clears the mark.
                  bs->augFactored = 1;
                  barrierKKTform(z, 1);
                  const double eq = c.augContent ? bs->regDeltaAug : bs->regDeltaEq;
                  SCOPED_TRACE("KKT");
                  expectSame(storedMatrix(sys[LINSYS_KKT]), referenceMatrix(z, sys[LINSYS_KKT].form, c.augContent, eq));
                  // The mark is lost only when KKT content is written over storage that the AUG
                  // matrix shares. With separate storage, or when the AUG content itself is
                  // formed, it stays 1.
                  EXPECT_EQ(bs->augFactored, bs->linsysShared != 0 && !c.augContent ? 0 : 1);
                });
  }
}

}  // namespace

namespace {

// min x0 + x1 s.t. x0 + x1 = 1: an equality row and no slacks.
void buildEqualityOnly(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  // The temporary vectors live until the end of the full expression, so their pointers are valid
  // for the whole call and no longer.
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, std::vector<int>{0, 1}.data(), std::vector<double>(2, 1.0).data()),
            0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<double>(2, 1.0).data()), 0);
}

TEST(Assembly, RegularisationRules) {
  // Each row puts the barrier state into one situation and names the two outcomes: delta is what
  // chooseKktRegularisation leaves in regDelta, and eqValue is what it returns for the equality
  // rows. They can differ: the first assembly has δ = 0 but reuses the 3e-10 of the AUG system for
  // the equalities.
  struct Case {
    const char *what;
    bool slacks;
    int linsolver;
    bool aug;
    std::function<void(ZV_context *)> state;
    double delta;
    double eqValue;
  };
  // The lambdas in the table capture this one by reference, so it has to be declared before them
  // and outlive them.
  const auto errors = [](ZV_context *z, double feas, double opt, double mu) {
    z->absFeasError = feas;
    z->absOptError = opt;
    z->barrierState->mu = mu;
  };
  const int ma27 = ZV_LINSOLVER_MA27;
  const std::vector<Case> cases{
      {"first KKT assembly", true, ma27, false, [](ZV_context *z) { z->barrierState->regDeltaAug = 3e-10; }, 0.0,
       3e-10},
      {"three KKT regularisations, slacks", true, ma27, false,
       [&](ZV_context *z) {
         z->barrierState->regularize_kkt = 3;
         errors(z, 1e-3, 1e-2, 1e-9);
       },
       1e-9, 1e-9},
      {"three KKT regularisations, no slacks", false, ma27, false,
       [&](ZV_context *z) {
         // Same input as the row above, but without slacks both values become 1e-8 instead of
         // 1e-9.
         z->barrierState->regularize_kkt = 3;
         errors(z, 1e-3, 1e-2, 1e-9);
       },
       1e-8, 1e-8},
      {"AUG after a singular pivot, first iteration", true, ma27, true,
       [&](ZV_context *z) {
         z->barrierState->augSingular = 1;
         errors(z, 1e-12, 1e-12, 0.0);
       },
       1e-8, 1e-8},
      {"AUG after a singular pivot, later iteration", true, ma27, true,
       [&](ZV_context *z) {
         z->barrierState->augSingular = 1;
         // This count is the sole difference from the row before, and it takes both values from
         // 1e-8 down to 1e-20 after a singular pivot.
         z->barrierState->runIterCount = 1;
         errors(z, 1e-12, 1e-12, 0.0);
       },
       1e-20, 1e-20},
      {"MA57 without pivoting", true, ZV_LINSOLVER_MA57, false,
       [](ZV_context *z) { z->linsysData[LINSYS_KKT].icntl[6] = 2; }, 1e-15, 1e-15},
      {"feasible mode", true, ma27, false,
       [&](ZV_context *z) {
         z->barrierState->regularize_kkt = 3;
         // Feasible mode drops δ to 0, yet the equality rows keep the 1e-9 they get without it.
         z->barrierState->feasMode = 1;
         errors(z, 1e-3, 1e-2, 1e-9);
       },
       0.0, 1e-9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    c.slacks ? zvtest::buildBarrierExample(zc.get()) : buildEqualityOnly(zc.get());
    // No row expects a negative value, so a body that was not run would be noticed.
    double eqValue = -1.0;
    solveInSlot(zc.get(),
                {{ZV_PARAM_LINSOLVER, c.linsolver}, {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                [&](ZV_context *z) {
                  zvtest::layOutBarrier(z);
                  // Applied after the layout and just before the choice, so that nothing in
                  // between can alter the prepared state.
                  c.state(z);
                  eqValue = chooseKktRegularisation(z, c.aug, true);
                });
    EXPECT_DOUBLE_EQ(zc->barrierState->regDelta, c.delta);
    EXPECT_DOUBLE_EQ(eqValue, c.eqValue);
  }
}

// A bound row whose term is 0 puts the cap 1e20 on its variable's diagonal.
TEST(Assembly, ZeroBoundTermInForm2) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  solveInSlot(zc.get(),
              {{ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_COMPACT2},
               {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA27},
               {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
              [](ZV_context *z) {
                zvtest::layOutBarrier(z);
                zvtest::seedBarrierValues(z);
                BarrierState *bs = z->barrierState;
                // Bound row 1 is x2 <= 5; its slack is the last entry of the iterate.
                bs->slackDiagInv[bs->numIneqRows + 1] = 0.0;
                bs->jacValues[bs->jacNnz - 1] = 0.0;
                formaug(z);
                barrierKKTform(z, 1);
                for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
                  const LinsysData &sys = z->linsysData[id];
                  EXPECT_EQ(sys.elimScale[1], 1e20);
                  // The first stored entry of the third row is the diagonal of x2. Other terms may
                  // add to the cap, hence at least 1e20 and not equality.
                  EXPECT_GE(sys.values[sys.rowStart[2] - 1], 1e20);
                }
              });
}

TEST(Assembly, SetUpControls) {
  struct Case {
    const char *what;
    int linsolver;
    int nodeamalg;
    int scaling;
    double pivottol;
    bool classified;  // linear or quadratic
  };
  for (const Case &c : {Case{"MA57, LP", ZV_LINSOLVER_MA57, 0, ZV_LINSOLVER_SCALING_NONE, 1e-8, true},
                        Case{"MA57, general", ZV_LINSOLVER_MA57, 8, ZV_LINSOLVER_SCALING_ALWAYS, 1e-8, false},
                        Case{"MA27", ZV_LINSOLVER_MA27, 0, ZV_LINSOLVER_SCALING_NONE, 1e-6, true},
                        Case{"MA27, zero tolerance", ZV_LINSOLVER_MA27, 0, ZV_LINSOLVER_SCALING_NONE, 0.0, true}}) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    // Set before the solve, since the linear solver controls are derived during the layout.
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_LINSOLVER_PIVOTTOL, c.pivottol), 0);
    solveInSlot(zc.get(),
                {{ZV_PARAM_LINSOLVER, c.linsolver},
                 {ZV_PARAM_LINSOLVER_NODEAMALG, c.nodeamalg},
                 {ZV_PARAM_LINSOLVER_SCALING, c.scaling},
                 {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                [&](ZV_context *z) {
                  // Clearing both flags ahead of the layout makes the set-up treat the model as a
                  // general nonlinear one, which shows in icntl[6] as 1 instead of 3.
                  if (!c.classified) z->pre_isLinear = z->pre_isQuadratic = 0;
                  zvtest::layOutBarrier(z);
                });
    for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
      const LinsysData &sys = zc->linsysData[id];
      if (c.linsolver == ZV_LINSOLVER_MA27) {
        EXPECT_EQ(sys.icntl[0], 0);
        EXPECT_EQ(sys.icntl[1], 0);
        // A zero tolerance is replaced by 2^-52; a positive one is passed on unchanged.
        EXPECT_EQ(sys.cntl[0], c.pivottol > 0.0 ? c.pivottol : 0x1p-52);
        // The checks below index the MA57 controls, whose positions mean other things in MA27.
        continue;
      }
      EXPECT_EQ(sys.icntl[0], -1);
      EXPECT_EQ(sys.icntl[5], 2);
      EXPECT_EQ(sys.icntl[6], c.classified ? 3 : 1);
      EXPECT_EQ(sys.icntl[7], 1);
      // Among the controls checked here, this is the one that differs between the two systems.
      EXPECT_EQ(sys.icntl[8], id == LINSYS_KKT ? 3 : 10);
      // A setting of 0 falls back to 16; a positive one, such as 8, is used as given.
      EXPECT_EQ(sys.icntl[11], c.nodeamalg > 0 ? c.nodeamalg : 16);
      EXPECT_EQ(sys.icntl[14], c.scaling == ZV_LINSOLVER_SCALING_ALWAYS ? 1 : 0);
      EXPECT_EQ(sys.cntl[0], c.pivottol);
    }
  }
}

TEST(Assembly, DiagonalKktPattern) {
  // Without rows, the matrix is just the two Hessian diagonals. Constraint rows bring Jacobian
  // entries off the diagonal, so the flag must then be 0.
  for (bool constrained : {false, true}) {
    ContextFixture zc;
    if (constrained) {
      zvtest::buildBarrierExample(zc.get());
    } else {
      // min x0^2 + x1^2: no rows, a diagonal Hessian.
      ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
      ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), 2, std::vector<int>{0, 1}.data(), std::vector<int>{0, 1}.data(),
                                            std::vector<double>{1.0, 1.0}.data()),
                0);
    }
    solveInSlot(zc.get(), {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57}, {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}},
                zvtest::layOutBarrier);
    EXPECT_EQ(zc->barrierState->kktIsDiagonal, constrained ? 0 : 1);
  }
}

TEST(Assembly, BackEndsMissingFromThisBuild) {
  struct Case {
    int linsolver;
    int32_t forcedBackEnd;  // 0: the linsolver's own
    int code;
    const char *message;
  };
  for (const Case &c : {Case{ZV_LINSOLVER_MA57, ZV_LINSOLVER_APPLE, -522,
                             "APPLE SparseSolve not yet available as a linear solver in Zorvan.\n"}}) {
    SCOPED_TRACE(c.message);
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    zvtest::OutputCapture out(zc.get());
    const int32_t forced = c.forcedBackEnd;
    const auto setUp = [forced](ZV_context *z) {
      // Lays out the storage without setting up the solver, which leaves room to swap the back end
      // before augLinsolverSetup is called by hand.
      zvtest::layOutBarrierStorage(z);
      if (forced != 0) z->linsysData[LINSYS_AUG].backEnd = forced;
      augLinsolverSetup(z);
    };
    const zvtest::IntSettings settings{{ZV_PARAM_LINSOLVER, c.linsolver},
                                       {ZV_PARAM_OUTLEV, 1},
                                       {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}};
    // Calls the slot directly because an error code is expected here, whereas solveInSlot insists
    // on 0. The code raised inside the body has to come back as the result of the solve.
    EXPECT_EQ(zvtest::solveInBarrierSlot(zc.get(), settings, setUp), c.code);
    EXPECT_NE(out.text().find(c.message), std::string::npos) << out.text();
  }
}

}  // namespace

namespace {

// min (x0 - 1)^2 + (x1 - 2)^2 + x2^2 s.t. x0 + x1 + x2 <= 4, x >= 0, x0 ⟂ x1:
// the pair has no Hessian entry, so it gets a KKT entry of its own.
TEST(Assembly, ComplementarityCoupling) {
  ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
  for (int j = 0; j < 3; ++j) ASSERT_EQ(ZV_set_var_lobnd(zc.get(), j, 0.0), 0);
  ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 4.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 3, 0, std::vector<int>{0, 1, 2}.data(),
                                         std::vector<double>(3, 1.0).data()),
            0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), 3, std::vector<int>{0, 1, 2}.data(), std::vector<int>{0, 1, 2}.data(),
                                        std::vector<double>(3, 1.0).data()),
            0);
  // Expanding the squares gives -2 x0 and -4 x1; the constant 5 is left out, as it affects neither
  // the Hessian nor the assembly.
  ASSERT_EQ(
      ZV_add_obj_linear_struct(zc.get(), 2, std::vector<int>{0, 1}.data(), std::vector<double>{-2.0, -4.0}.data()), 0);
  ASSERT_EQ(ZV_add_compcon(zc.get(), ZV_CCTYPE_VAR, 0, 1, nullptr), 0);
  solveInSlot(zc.get(),
              {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57},
               {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT},
               {ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_COMPACT1}},
              [](ZV_context *z) {
                zvtest::layOutBarrier(z);
                const LinsysData &kkt = z->linsysData[LINSYS_KKT];
                // The pair has to survive presolve, or there would be no coupling entry to check.
                ASSERT_EQ(z->pre_ncc, 1);
                EXPECT_EQ(kkt.rowStart[kkt.dim] - 1, kkt.nnz);
                zvtest::seedBarrierValues(z);
                // Set before the assembly, which puts the penalty into the coupling entry of the
                // pair.
                z->mpecPenalty = 7.0;
                barrierKKTform(z, 1);
                Dense want = referenceMatrix(z, 1, false, z->barrierState->regDeltaEq);
                // referenceMatrix knows nothing of complementarity pairs. The penalty is added
                // once, at row 0 and column 1, because only the upper triangle is stored.
                want[0][1] += 7.0;
                expectSame(storedMatrix(kkt), want);
              });
}

}  // namespace

namespace {

// On the switched feasibility problem the proximal term sits on the
// diagonals of the presolved variables.
TEST(Assembly, ProximalTermOfTheSwitchedProblem) {
  for (int switchobj : {ZV_BAR_SWITCHOBJ_SCALARPROX, ZV_BAR_SWITCHOBJ_DIAGPROX}) {
    SCOPED_TRACE(switchobj);
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    solveInSlot(zc.get(),
                {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57},
                 {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT},
                 {ZV_PARAM_BAR_SWITCHOBJ, switchobj},
                 {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}},
                [switchobj](ZV_context *z) {
                  zvtest::layOutBarrier(z);
                  zvtest::seedBarrierValues(z);
                  BarrierState *bs = z->barrierState;
                  // Together with restartKind below, this puts the state on the switched problem,
                  // so the assembly adds the proximal term.
                  bs->switchMode = 1;
                  z->restartKind = 3;
                  bs->proxWeight = 2.0;
                  bs->proxScalar = 0.5;
                  allocDoubles(z, &bs->proxDiag, 3);
                  // One entry for each of the three variables: 0.25, 0.5 and 0.75. They differ, so
                  // a term placed on the wrong diagonal would show.
                  for (int j = 0; j < 3; ++j) bs->proxDiag[j] = 0.25 * (j + 1);
                  barrierKKTform(z, 1);
                  Dense want = referenceMatrix(z, 1, false, bs->regDeltaEq);
                  for (int j = 0; j < 3; ++j) {
                    // The scalar enters squared, the diagonal as stored. With weight 2 the scalar
                    // form adds 2 * 0.5^2 = 0.5 to each diagonal, and the diagonal form adds 0.5,
                    // 1.0 and 1.5.
                    want[j][j] += 2.0 * (switchobj == ZV_BAR_SWITCHOBJ_SCALARPROX ? 0.25 : 0.25 * (j + 1));
                  }
                  expectSame(storedMatrix(z->linsysData[LINSYS_KKT]), want);
                });
  }
}

}  // namespace
