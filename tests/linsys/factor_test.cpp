// Factorisation of the barrier systems: inertia against a dense oracle on
// every back end, the regularisation passes, the MA57 pivoting switch,
// storage growth, the host callback and the failure reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "interior/state/barrier_state.h"
#include "ldlt/ma57_factor.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_backend_calls.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "output/barrier_debug_files.h"
#include "solve/solve_release.h"
#include "support/barrier_slot.h"
#include "support/ma57_fixtures.h"
#include "support/scratch_dir.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The symmetric matrix of a system's stored upper triangle.
ldltfix::SparseSym storedMatrix(const LinsysData &sys) {
  ldltfix::SparseSym a;
  a.n = sys.dim;
  for (int32_t i = 0; i < sys.dim; ++i) {
    // The row starts are 1-based, hence the - 1 on both bounds: starts 1 and 4 make row 0 cover
    // positions 0 to 2. The column indices are 1-based as well and go to add() unchanged, while
    // the row needs i + 1.
    for (int64_t p = sys.rowStart[i] - 1; p < sys.rowStart[i + 1] - 1; ++p) {
      // The column indices live in one of two arrays. A non-null 64-bit array takes precedence,
      // and the 32-bit one is read only when it is absent.
      const int col = sys.colIndex64 != nullptr ? static_cast<int>(sys.colIndex64[p]) : sys.colIndex[p];
      a.add(i + 1, col, sys.values[p]);
    }
  }
  return a;
}

// Counts from sys.values as they stand at the call, so the system must be formed first, and a test
// that changes the values must ask again.
int64_t oracleNegEig(const LinsysData &sys) { return ldltfix::inertiaOf(storedMatrix(sys)).negative; }

// A host linear solver over dense matrices: the inertia from the
// eigenvalues; declines (-522 at the analysis) or fails at the
// factorisation on request; counts the phases per system.
struct DenseHost {
  bool decline = false;
  bool failFactor = false;
  int tasks[5][2] = {};
};

int denseHost(ZV_context_ptr, LinsolverRequest *r, LinsolverResult *result, void *user) {
  DenseHost &h = *static_cast<DenseHost *>(user);
  // The request is counted before any decision, so declined and failed requests appear in tasks as
  // well. The first index is the phase, the second the system (0 for AUG or shared storage, 1 for
  // KKT).
  ++h.tasks[r->phase][r->linsysID];
  if (r->phase == LINSOLVER_TASK_ANALYSE && h.decline) return -522;
  // Phases other than the factorisation succeed without doing anything, since this host keeps no
  // factors. The tests that use it check the inertia and the phase counts, not solutions.
  if (r->phase != LINSOLVER_TASK_FACTOR) return 0;
  if (h.failFactor) return -1;
  ldltfix::SparseSym a;
  a.n = r->size;
  // Row starts and indices in a request are 0-based, unlike those of LinsysData in storedMatrix,
  // so both the row and the column get + 1 here.
  for (int32_t i = 0; i < r->size; ++i) {
    for (int64_t p = r->rowStarts[i]; p < r->rowStarts[i + 1]; ++p) a.add(i + 1, r->indices[p] + 1, r->values[p]);
  }
  result->negeig = static_cast<int32_t>(ldltfix::inertiaOf(a).negative);
  return 0;
}

// min x0 + x1 s.t. x0 + x1 = 1 twice and x0 - x1 <= 3: a rank-deficient
// constraint block.
void buildDuplicateRows(ZV_context *zc) {
  // A failing ASSERT in this void helper returns from the helper only; the calling test goes on
  // with an incomplete model.
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 2, 3.0), 0);
  // Entry k is the triple (cons[k], vars[k], coefs[k]). Rows 0 and 1 both become (1, 1), and row 2
  // becomes (1, -1), so the three rows have rank 2.
  const std::vector<int> cons{0, 0, 1, 1, 2, 2}, vars{0, 1, 0, 1, 0, 1};
  const std::vector<double> coefs{1.0, 1.0, 1.0, 1.0, 1.0, -1.0};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 6, cons.data(), vars.data(), coefs.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<double>(2, 1.0).data()), 0);
}

// Runs body on a context inside the barrier slot and hands back the return code of that run. The
// extra settings are appended after the three common ones. An ASSERT inside body leaves only the
// lambda, so the statements after solve() in the test still run.
int solve(ZV_context *zc, int linsolver, int storage, const std::function<void(ZV_context *)> &body,
          zvtest::IntSettings extra = {}) {
  zvtest::IntSettings settings{{ZV_PARAM_LINSOLVER, linsolver},
                               {ZV_PARAM_BAR_LINSYS_STORAGE, storage},
                               {ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}};
  settings.insert(settings.end(), extra.begin(), extra.end());
  return zvtest::solveInBarrierSlot(zc, settings, body);
}

constexpr int kNormal = ZV_BAR_LINSYS_STORAGE_NORMAL;
constexpr int kLowmem = ZV_BAR_LINSYS_STORAGE_LOWMEM;

void hs071WithHessian(ZV_context *zc) { zvtest::buildHs071Model(zc, false, false, true); }

// Lays out and seeds the barrier problem (both systems due for their
// analysis, as at barrier initialisation); the KKT matrix formed.
void layOutAndForm(ZV_context *z) {
  zvtest::layOutBarrier(z);
  // With shared storage there is no separate AUG system to analyse, so only the KKT flag is
  // raised. The flags are set after the layout, because barrierState is read through z once the
  // layout is in place.
  z->barrierState->augAnalysisDue = z->barrierState->linsysShared == 0 ? 1 : 0;
  z->barrierState->kktNeedAnalysis = 1;
  zvtest::seedBarrierValues(z);
  // Forming comes last because it builds the matrix from the seeded values.
  barrierKKTform(z, 1);
}

// Runs one factorisation per back end, problem kind and form, and compares the reported number of
// negative eigenvalues with a dense count of the same stored matrix. The form goes in through
// ZV_PARAM_BAR_LINSYS; the host cases also name MA57, but the registered callback must take its
// place.
TEST(Factor, KktInertiaMatchesTheDenseOracle) {
  struct Case {
    const char *what;
    bool qp;
    int linsolver;
    bool host;
    int form;
  };
  for (const Case &c : {Case{"MA27, QP", true, ZV_LINSOLVER_MA27, false, 1},
                        Case{"MA57, QP", true, ZV_LINSOLVER_MA57, false, 1},
                        Case{"MA57, QP, form 2", true, ZV_LINSOLVER_MA57, false, 2},
                        Case{"MA57, LP", false, ZV_LINSOLVER_MA57, false, 1},
                        Case{"MA27, LP, form 2", false, ZV_LINSOLVER_MA27, false, 2},
                        Case{"PARDISO, QP", true, ZV_LINSOLVER_MKLPARDISO, false, 1},
                        Case{"PARDISO, LP", false, ZV_LINSOLVER_MKLPARDISO, false, 1},
                        Case{"PARDISO, LP, form 2", false, ZV_LINSOLVER_MKLPARDISO, false, 2},
                        Case{"MA97, QP", true, ZV_LINSOLVER_MA97, false, 1},
                        Case{"MA97, LP, form 2", false, ZV_LINSOLVER_MA97, false, 2},
                        Case{"MA86, QP", true, ZV_LINSOLVER_MA86, false, 1},
                        Case{"MA86, LP, form 2", false, ZV_LINSOLVER_MA86, false, 2},
                        Case{"host callback, QP", true, ZV_LINSOLVER_MA57, true, 1},
                        Case{"host callback, LP", false, ZV_LINSOLVER_MA57, true, 2}}) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    c.qp ? zvtest::buildIndefiniteQp(zc.get()) : zvtest::buildBarrierExample(zc.get());
    DenseHost host;
    if (c.host) {
      ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), denseHost, &host), 0);
    }
    const int rc = solve(
        zc.get(), c.linsolver, kNormal,
        [&](ZV_context *z) {
          layOutAndForm(z);
          const LinsysData &kkt = z->linsysData[LINSYS_KKT];
          // A matrix of order dim has at most dim negative eigenvalues, so a limit of dim + 1
          // cannot be exceeded and the factorisation is not cut short. The other tests use the
          // same limit when they want complete factors.
          EXPECT_EQ(barrierKKTfactor(z, kkt.dim + 1), LINSYS_FACTOR_USABLE);
          const int64_t oracle = oracleNegEig(kkt);
          // Without a negative eigenvalue the comparison below would also pass for a back end that
          // reports zero without counting.
          EXPECT_GE(oracle, 1);
          EXPECT_EQ(z->barrierState->negEig, oracle);
          EXPECT_EQ(kkt.backEnd, c.host ? kLinsysCallback : c.linsolver);
        },
        {{ZV_PARAM_BAR_LINSYS, c.form}});
    EXPECT_EQ(rc, 0);
    if (c.host) {
      // Exactly one factorisation of system 1 also shows that no regularisation pass was needed
      // for this matrix.
      EXPECT_EQ(host.tasks[LINSOLVER_TASK_FACTOR][1], 1);
    }
  }
}

// Below the true count MA57 stops early: negEig is above the request and
// the factors are reported as incomplete.
TEST(Factor, Ma57StopsAtTheNegativePivotLimit) {
  ContextFixture zc;
  zvtest::buildIndefiniteQp(zc.get());
  ASSERT_EQ(solve(zc.get(), ZV_LINSOLVER_MA57, kNormal,
                  [](ZV_context *z) {
                    layOutAndForm(z);
                    const LinsysData &kkt = z->linsysData[LINSYS_KKT];
                    const int64_t oracle = oracleNegEig(kkt);
                    // One below the true count is the tightest way to force the stop: with an
                    // oracle of 3 the request is 2, and the third negative pivot exceeds it.
                    const int32_t request = static_cast<int32_t>(oracle) - 1;
                    EXPECT_EQ(barrierKKTfactor(z, request), LINSYS_FACTOR_STOPPED_AT_LIMIT);
                    EXPECT_EQ(z->barrierState->maInfo[0], kMa57StoppedAtLimit);
                    EXPECT_GT(z->barrierState->negEig, request);
                    // Stopping at the limit is an answer for the caller and not an error, so the
                    // context's return code stays 0.
                    EXPECT_EQ(z->returnCode, 0);
                    // At the true count the factorisation completes.
                    EXPECT_EQ(barrierKKTfactor(z, static_cast<int32_t>(oracle)), LINSYS_FACTOR_USABLE);
                    EXPECT_EQ(z->barrierState->negEig, oracle);
                  }),
            0);
}

// min sum d_j x_j^2 without constraints: a diagonal KKT pattern, whose
// inertia is read off the values.
TEST(Factor, DiagonalShortcutCountsTinyAndNegativeValues) {
  ContextFixture zc;
  // The values lie on both sides of the cut between tiny and regular pivots. 5e-15, -5e-15 and
  // 1e-17 count as tiny, while -2e-14 is already large enough to count as negative.
  const std::vector<double> d{2.0, -3.0, 5e-15, -5e-15, 1e-17, -2e-14};
  const int n = static_cast<int>(d.size());
  ASSERT_EQ(ZV_add_vars(zc.get(), n, nullptr), 0);
  std::vector<int> idx(n);
  for (int j = 0; j < n; ++j) idx[j] = j;
  // Equal row and column indices give squared terms only, so the Hessian has just diagonal
  // entries. The coefficients of 1.0 serve to create the pattern, as the values are overwritten
  // below.
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), n, idx.data(), idx.data(), std::vector<double>(n, 1.0).data()), 0);
  ASSERT_EQ(solve(zc.get(), ZV_LINSOLVER_MA57, kNormal,
                  [&](ZV_context *z) {
                    zvtest::layOutBarrier(z);
                    BarrierState *bs = z->barrierState;
                    LinsysData &kkt = z->linsysData[LINSYS_KKT];
                    ASSERT_EQ(bs->kktIsDiagonal, 1);
                    ASSERT_EQ(kkt.dim, n);
                    // Writing the values directly replaces the seeding and forming steps. It has
                    // to follow the layout, which provides the array, and position j is the
                    // diagonal entry of variable j because the pattern holds one entry per row.
                    for (int j = 0; j < n; ++j) kkt.values[j] = d[j];
                    EXPECT_EQ(barrierKKTfactor(z, n + 1), LINSYS_FACTOR_USABLE);
                    // Only -3.0 and -2e-14 are counted. The value -5e-15 is negative too, but it
                    // goes into the three tiny pivots checked next instead of into the inertia.
                    EXPECT_EQ(bs->negEig, 2);
                    EXPECT_EQ(bs->kktTinyPivots, 3);
                    EXPECT_EQ(bs->regularize_kkt, 3);
                    EXPECT_EQ(bs->kktSingular, 1);
                  }),
            0);
}

// The lines "*** Singular KKT matrix: ..., regularize_kkt = k" in order.
std::vector<int> kktPassCounts(const std::string &text) {
  // Finds each occurrence of the key and lets stoi read the digits after it, stopping at the first
  // other character. Lines that carry regularize_aug instead do not match the key, and a text
  // without the key gives an empty vector.
  std::vector<int> counts;
  const std::string key = "regularize_kkt = ";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    counts.push_back(std::stoi(text.substr(at + key.size())));
  }
  return counts;
}

// The debug lines the factorisations write to the interior point's summary
// file ("zdbg_summIP.log" in a scratch outdir; the run's body opens the
// files): since() reads what was written after the last mark().
class SummaryFile {
 public:
  // Sets the output directory on the context, so the object must exist before the run's body opens
  // the files. EXPECT is used because ASSERT contains a return, which a constructor does not
  // allow.
  explicit SummaryFile(ZV_context *zc) { EXPECT_EQ(ZV_set_char_param(zc, ZV_PARAM_OUTDIR, dir_.path().c_str()), 0); }
  void open(ZV_context *z) {
    ASSERT_EQ(openBarrierDebugFiles(z), 1);
    ASSERT_NE(barrierSummaryDebugFile(z), nullptr);
    // Marking at once leaves out whatever the opening itself has written.
    mark(z);
  }
  // The mark is a position in the file, so text written earlier stays there and is merely skipped
  // by since().
  void mark(ZV_context *z) { offset_ = text(z).size(); }
  std::string since(ZV_context *z) { return text(z).substr(offset_); }

 private:
  std::string text(ZV_context *z) {
    // The stream is still open for writing when the file is read through its path. Without the
    // flush, recent lines could still sit in the stream's buffer and be missed. The tests
    // therefore take their text before they call finishBarrierDebugFiles.
    std::fflush(barrierSummaryDebugFile(z));
    return zvtest::readAll(dir_.path("zdbg_summIP.log"));
  }
  zvtest::ScratchDir dir_;
  size_t offset_ = 0;
};

// A rank-deficient constraint block and δ 0 (iterate errors 0, threshold
// pivoting): every pass fails again.
void singularAndUnregularised(ZV_context *z) {
  layOutAndForm(z);
  // Index 6 is ICNTL(7), the pivoting choice, and 1 selects threshold pivoting. Both systems get
  // it, so either can be factorised afterwards without triggering the switch from another
  // strategy.
  for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) z->linsysData[id].icntl[6] = 1;
  z->absFeasError = z->absOptError = 0.0;
  BarrierState *bs = z->barrierState;
  bs->mu = 0.0;
  // The entries of the slack and bound rows are subtracted from the total, which leaves the
  // leading entries in the variable columns of the constraint rows.
  const int64_t variableEntries = bs->jacNnz - bs->numSlacks - bs->numBoundRows;
  for (int64_t k = 0; k < variableEntries; ++k) {
    // Puts the coefficients of buildDuplicateRows over the seeded ones: each entry of rows 0 and 1
    // becomes 1, and row 2 becomes 1 in column 0 and -1 in column 1. Rows 0 and 1 are then exactly
    // equal, which makes the block singular.
    bs->jacValues[k] = bs->jacRow[k] < 2 || bs->jacCol[k] == 0 ? 1.0 : -1.0;
  }
  // The matrix formed by layOutAndForm still holds the old Jacobian and mu, so it has to be formed
  // again.
  barrierKKTform(z, 1);
}

// KKT mode alternates primal and dual counts, (1,0), (1,1), (2,1), (2,2),
// (3,2), (3,3), and stops once both exceed 2; AUG mode takes one pass.
TEST(Factor, RegularisationPassesOfASingularSystem) {
  for (int linsolver : {ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57}) {
    SCOPED_TRACE(linsolver);
    ContextFixture zc;
    buildDuplicateRows(zc.get());
    zvtest::OutputCapture out(zc.get());
    SummaryFile summary(zc.get());
    ASSERT_EQ(solve(
                  zc.get(), linsolver, kNormal,
                  [&](ZV_context *z) {
                    singularAndUnregularised(z);
                    summary.open(z);
                    BarrierState *bs = z->barrierState;
                    const LinsysData &kkt = z->linsysData[LINSYS_KKT];
                    out.clear();
                    EXPECT_EQ(barrierKKTfactor(z, kkt.dim + 1), LINSYS_FACTOR_USABLE);
                    EXPECT_EQ(bs->regularize_kkt, 3);
                    EXPECT_EQ(bs->kktTinyPivots, 3);
                    const std::string lines = summary.since(z);
                    // The line shows only the primal count, the first number of each pair. The six
                    // passes therefore read 1, 1, 2, 2, 3, 3, although each of them changed one of
                    // the two counts.
                    EXPECT_EQ(kktPassCounts(lines), (std::vector<int>{1, 1, 2, 2, 3, 3}));
                    // One factorisation before any pass and one after each of the six passes.
                    EXPECT_EQ(bs->kktFactorizations, 7);
                    EXPECT_EQ(bs->kktSingular, 0);
                    EXPECT_EQ(bs->regDeltaEq, 0.0);
                    EXPECT_GE(kkt.cntl[0], 1e-15);
                    // The rank-deficiency warning is INFO(1) = 3 in MA27 and 4 in MA57, so the
                    // expected text depends on the back end.
                    EXPECT_TRUE(has(lines, "*** KKT factorization warning status " +
                                               std::to_string(linsolver == ZV_LINSOLVER_MA27 ? 3 : 4) +
                                               " (barrierKKTfactor)\n"))
                        << lines;
                    EXPECT_FALSE(has(out.text(), "***")) << out.text();  // nothing of it in the log
                    // The KKT storage holding the AUG matrix: one pass per call.
                    bs->kktHoldsAug = 1;
                    barrierKKTform(z, 1);
                    // The earlier KKT passes share this run, so the counter is read first and only
                    // its increase is tested. The new mark likewise hides their lines.
                    const int32_t aug = bs->regularize_aug;
                    summary.mark(z);
                    barrierKKTfactor(z, kkt.dim + 1);
                    EXPECT_EQ(bs->regularize_aug, aug + 1);
                    // The pass raises regularize_aug, yet the line it writes still carries the
                    // regularize_kkt key, because the call goes through the KKT storage.
                    EXPECT_EQ(kktPassCounts(summary.since(z)).size(), 1u);
                    EXPECT_EQ(bs->augSingular, 0);
                    finishBarrierDebugFiles(z);
                  },
                  {{ZV_PARAM_DEBUG, 1}, {ZV_PARAM_OUTLEV, 1}}),
              0);
  }
}

// The singular-matrix line belongs to the back ends with a pivot tolerance
// (MA27, MA57: CNTL(1); MA97, MA86: control u) and shows their own value;
// PARDISO's passes write none.
TEST(Factor, SingularLineOnlyForTheMaBackEndsWithTheirOwnTolerance) {
  struct Case {
    int linsolver;
    double (*tolerance)(const LinsysData &);  // NULL: no line
  };
  const Case cases[] = {{ZV_LINSOLVER_MA27, [](const LinsysData &k) { return k.cntl[0]; }},
                        {ZV_LINSOLVER_MA57, [](const LinsysData &k) { return k.cntl[0]; }},
                        {ZV_LINSOLVER_MA97, [](const LinsysData &k) { return k.ma97Control.u; }},
                        {ZV_LINSOLVER_MA86, [](const LinsysData &k) { return k.ma86Control.u; }},
                        {ZV_LINSOLVER_MKLPARDISO, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.linsolver);
    ContextFixture zc;
    buildDuplicateRows(zc.get());
    zvtest::OutputCapture out(zc.get());
    SummaryFile summary(zc.get());
    ASSERT_EQ(solve(
                  zc.get(), c.linsolver, kNormal,
                  [&](ZV_context *z) {
                    singularAndUnregularised(z);
                    LinsysData &kkt = z->linsysData[LINSYS_KKT];
                    // The marker value prints as 2.500000e-01, so a line that took CNTL(1) for
                    // MA97 or MA86 would not match their control u. For MA27 and MA57 it is simply
                    // the starting tolerance.
                    kkt.cntl[0] = 0.25;  // not the tolerance of MA97, MA86 or PARDISO
                    LinsysData &aug = z->linsysData[LINSYS_AUG];
                    aug.cntl[0] = 0.25;
                    summary.open(z);
                    barrierKKTfactor(z, kkt.dim + 1);
                    factoraug(z);
                    const BarrierState *bs = z->barrierState;
                    // Without at least one pass no line would be due, and the checks below would
                    // hold without testing anything.
                    ASSERT_GT(bs->regularize_kkt + bs->regularize_aug, 0);  // passes were made
                    const std::string lines = summary.since(z);
                    if (c.tolerance == nullptr) {
                      EXPECT_FALSE(has(lines, "*** Singular")) << lines;
                    }
                    // Each system is checked with its own counter, and one that took no pass is
                    // skipped because it has no line to look for.
                    for (const auto &[count, system, name] :
                         {std::tuple{bs->regularize_kkt, &kkt, "KKT"}, std::tuple{bs->regularize_aug, &aug, "AUG"}}) {
                      if (c.tolerance == nullptr || count == 0) continue;
                      char expected[64];
                      // The expected text uses the tolerance as it stands after the calls, printed
                      // with the same %e format. The search covers all lines, so it is enough that
                      // one of them shows this final value.
                      std::snprintf(expected, sizeof expected, "*** Singular %s matrix: pivot = %e,", name,
                                    c.tolerance(*system));
                      EXPECT_TRUE(has(lines, expected)) << expected << "\n" << lines;
                    }
                    finishBarrierDebugFiles(z);
                  },
                  {{ZV_PARAM_DEBUG, 1}, {ZV_PARAM_OUTLEV, 1}}),
              0);
  }
}

// MA57 reports the AUG matrix rank deficient (INFO(1) = 4) before and after
// the one regularisation pass: the call ends with warning 4.
TEST(Factor, AugRankDeficientOnMa57TakesOnePass) {
  ContextFixture zc;
  buildDuplicateRows(zc.get());
  zvtest::OutputCapture out(zc.get());
  SummaryFile summary(zc.get());
  ASSERT_EQ(solve(
                zc.get(), ZV_LINSOLVER_MA57, kNormal,
                [&](ZV_context *z) {
                  singularAndUnregularised(z);
                  summary.open(z);
                  // The pass's δ stays below MA57's zero-pivot tolerance.
                  BarrierState *bs = z->barrierState;
                  // These values replace the zeros that singularAndUnregularised has set, so they
                  // must come after it. They give the pass a nonzero δ that is still too small to
                  // remove the rank deficiency.
                  z->absFeasError = 1e-2;
                  bs->mu = 1e-9;
                  bs->runIterCount = 1;
                  out.clear();
                  EXPECT_EQ(factoraug(z), LINSYS_FACTOR_USABLE);
                  EXPECT_EQ(bs->regularize_aug, 1);
                  // The first attempt and the repeat after the single pass. Status 4 remains
                  // afterwards, and the call still counts the factors as usable.
                  EXPECT_EQ(bs->augFactorizations, 2);
                  EXPECT_EQ(bs->maInfo[0], 4);
                  EXPECT_GE(z->linsysData[LINSYS_AUG].cntl[0], 1e-15);
                  const std::string lines = summary.since(z);
                  char expected[96];
                  std::snprintf(expected, sizeof expected, "*** Singular AUG matrix: pivot = %e, regularize_aug = 1\n",
                                z->linsysData[LINSYS_AUG].cntl[0]);
                  EXPECT_TRUE(has(lines, expected)) << lines;
                  EXPECT_TRUE(has(lines, "*** AUG factorization warning status 4 (factoraug)\n")) << lines;
                  EXPECT_FALSE(has(out.text(), "***")) << out.text();
                  // Rank deficiency is only a warning here and must not become the solve's return
                  // code.
                  EXPECT_EQ(z->returnCode, 0);
                  finishBarrierDebugFiles(z);
                },
                {{ZV_PARAM_DEBUG, 1}, {ZV_PARAM_OUTLEV, 1}}),
            0);
}

// MA57 without pivoting stops at a sign change (ICNTL(7) 2, INFO(1) -6) or a
// zero pivot (3, -5): threshold pivoting and a new analysis, once per call.
TEST(Factor, Ma57SwitchesToThresholdPivoting) {
  for (int64_t strategy : {2, 3}) {
    SCOPED_TRACE(strategy);
    ContextFixture zc;
    // Strategy 2 needs pivots of both signs, which the indefinite QP supplies. Strategy 3 needs a
    // zero pivot, which the duplicate rows supply.
    strategy == 2 ? zvtest::buildIndefiniteQp(zc.get()) : buildDuplicateRows(zc.get());
    zvtest::OutputCapture out(zc.get());
    SummaryFile summary(zc.get());
    ASSERT_EQ(solve(
                  zc.get(), ZV_LINSOLVER_MA57, kNormal,
                  [&](ZV_context *z) {
                    strategy == 2 ? layOutAndForm(z) : singularAndUnregularised(z);
                    summary.open(z);
                    BarrierState *bs = z->barrierState;
                    LinsysData &kkt = z->linsysData[LINSYS_KKT];
                    // No regularisation pass is left, so the switch is what repairs.
                    bs->regularize_kkt = bs->kktTinyPivots = 3;
                    // This follows the set-up because singularAndUnregularised selects threshold
                    // pivoting itself and would overwrite the strategy under test.
                    kkt.icntl[6] = strategy;
                    // Starting from zero, the later check for at least 1e-15 proves that the
                    // switch has raised the tolerance.
                    kkt.cntl[0] = 0.0;
                    out.clear();
                    barrierKKTfactor(z, kkt.dim + 1);
                    EXPECT_EQ(kkt.icntl[6], 1);
                    EXPECT_GE(kkt.cntl[0], 1e-15);
                    // The first analysis and the one that follows the switch; in the same way, the
                    // second factorisation is the repeat of the one that stopped.
                    EXPECT_EQ(bs->kktAnalyses, 2);
                    EXPECT_EQ(bs->kktFactorizations, 2);
                    const std::string lines = summary.since(z);
                    EXPECT_TRUE(has(lines, "Enable pivoting for WA: # of sign changes=")) << lines;
                    EXPECT_TRUE(has(lines, "status=" + std::to_string(strategy == 2 ? -6 : -5))) << lines;
                    EXPECT_FALSE(has(out.text(), "Enable pivoting")) << out.text();
                    // The inertia must be right after the repair, so the negative count may not be
                    // left over from the factorisation that stopped.
                    EXPECT_EQ(bs->negEig, oracleNegEig(kkt));
                    finishBarrierDebugFiles(z);
                  },
                  {{ZV_PARAM_DEBUG, 1}, {ZV_PARAM_OUTLEV, 1}}),
              0);
  }
}

// A forecast above the length grows it to forecast + forecast/4.
TEST(Factor, AnalysisGrowsStorageToTheForecast) {
  for (int linsolver : {ZV_LINSOLVER_MA27, ZV_LINSOLVER_MA57}) {
    SCOPED_TRACE(linsolver);
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    ASSERT_EQ(solve(zc.get(), linsolver, kNormal,
                    [&](ZV_context *z) {
                      layOutAndForm(z);
                      LinsysData &kkt = z->linsysData[LINSYS_KKT];
                      const bool ma27 = linsolver == ZV_LINSOLVER_MA27;
                      // MA27's analysis works in its integer array, so only its real one is cut.
                      if (ma27) {
                        z->ma27LA[LINSYS_KKT] = 1;
                      } else {
                        // Only the recorded lengths are lowered. A length of 1 lies below the
                        // forecast, so the analysis has to grow both arrays.
                        kkt.factorRealsLen = kkt.factorIntsLen = 1;
                      }
                      bool declined = false;
                      // The analysis is called directly so that the lengths can be checked before
                      // a factorisation has a chance to change them.
                      ASSERT_EQ(analyseSystem(z, BackEndCall{LINSYS_KKT, 1, "KKT", &declined}), 0);
                      const int64_t *info = z->barrierState->maInfo;
                      // The forecasts are INFO(5) and INFO(6) for MA27 and INFO(9) and INFO(10)
                      // for MA57, here with 0-based indices.
                      const int64_t real = info[ma27 ? 4 : 8], ints = info[ma27 ? 5 : 9];
                      // The quarter is an integer division, so a forecast of 10 gives a length of
                      // 12, not 12.5 rounded up.
                      EXPECT_EQ(kkt.factorRealsLen, real + real / 4);
                      if (!ma27) {
                        EXPECT_EQ(kkt.factorIntsLen, ints + ints / 4);
                      }
                      EXPECT_EQ(barrierKKTfactor(z, kkt.dim + 1), LINSYS_FACTOR_USABLE);
                      EXPECT_EQ(z->barrierState->negEig, oracleNegEig(kkt));
                    }),
              0);
  }
}

// Real storage cut after the analysis: each restartable shortage adds a
// quarter, the 2nd and 5th cut the pivot tolerance, and the 10th switches
// restarts off and static pivoting on; the call still ends with complete
// factors of the right inertia.
TEST(Factor, Ma57RealShortagesDuringTheFactorisation) {
  using Build = void (*)(ZV_context *);
  // Starting at 0 events exercises the gradual steps. Starting at 9 makes the very next shortage
  // the tenth, so the switch to static pivoting is reached without provoking ten real ones.
  const std::tuple<const char *, Build, int32_t> cases[] = {{"QP", zvtest::buildIndefiniteQp, 0},
                                                            {"QP", zvtest::buildIndefiniteQp, 9},
                                                            {"HS071", hs071WithHessian, 0},
                                                            {"HS071", hs071WithHessian, 9}};
  for (const auto &[name, build, eventsBefore] : cases) {
    SCOPED_TRACE(std::string(name) + ", events before " + std::to_string(eventsBefore));
    ContextFixture zc;
    build(zc.get());
    ASSERT_EQ(solve(zc.get(), ZV_LINSOLVER_MA57, kNormal,
                    [&](ZV_context *z) {
                      layOutAndForm(z);
                      LinsysData &kkt = z->linsysData[LINSYS_KKT];
                      // A complete factorisation comes first: it runs the analysis that is due,
                      // which fills keep, and the oracle is taken from the same matrix.
                      ASSERT_EQ(barrierKKTfactor(z, kkt.dim + 1), LINSYS_FACTOR_USABLE);
                      const int64_t oracle = oracleNegEig(kkt);
                      // The first dim entries of keep hold the pivot order. They are copied here
                      // because the later comparison needs the state before the shortages.
                      const std::vector<int64_t> order(kkt.keep, kkt.keep + kkt.dim);
                      // Just above what the factorisation needs to start.
                      const int64_t expne = kkt.keep[kkt.dim + 1];
                      const int64_t cut = expne + ma57FactTail(kkt.dim, kkt.icntl) + 2;
                      // Lowering the recorded length after the analysis makes the factorisation
                      // run out of room, while the pivot order stays as the analysis left it.
                      kkt.factorRealsLen = cut;
                      kkt.ma57Expansions = eventsBefore;
                      // The large starting tolerance makes the later cuts visible: 0.01 is well
                      // above both 1e-10 and 1e-12.
                      kkt.cntl[0] = 0.01;
                      EXPECT_EQ(barrierKKTfactor(z, kkt.dim + 1), LINSYS_FACTOR_USABLE);
                      EXPECT_EQ(z->barrierState->maInfo[0], 0);
                      EXPECT_EQ(z->barrierState->negEig, oracle);
                      const int32_t events = kkt.ma57Expansions - eventsBefore;
                      ASSERT_GE(events, 1);
                      const int32_t total = kkt.ma57Expansions;
                      // Comparing two truth values tests both directions. After 1 event the
                      // tolerance must still exceed 1e-10, after 3 it must be at most 1e-10 but
                      // above 1e-12, and from 5 on it must be at most 1e-12.
                      EXPECT_EQ(kkt.cntl[0] <= 1e-10, total >= 2);
                      EXPECT_EQ(kkt.cntl[0] <= 1e-12, total >= 5);
                      const bool staticSwitch = total >= 10;
                      if (eventsBefore == 9) {
                        EXPECT_TRUE(staticSwitch);
                      }
                      // ICNTL(8) = 0 turns restarts off, and CNTL(4) gets 2^-53, about 1.1e-16, to
                      // turn static pivoting on. Both must change together, and only at the tenth
                      // event.
                      EXPECT_EQ(kkt.icntl[7] == 0, staticSwitch);
                      EXPECT_EQ(kkt.cntl[3] == 0x1p-53, staticSwitch);
                      if (!staticSwitch) {
                        int64_t length = cut;
                        // Repeats the growth step by step, because the rounding of each integer
                        // division matters: 100 becomes 125, then 156, then 195.
                        for (int32_t e = 0; e < events; ++e) length += length / 4;
                        EXPECT_EQ(kkt.factorRealsLen, length);
                      }
                      // The pivot order of the analysis survives the shortages, so
                      // the next factorisation has the right inertia as well.
                      EXPECT_EQ(std::vector<int64_t>(kkt.keep, kkt.keep + kkt.dim), order);
                      // The tolerance is put back so that the next factorisation starts with the
                      // same pivoting as before, now in the storage that has already grown.
                      kkt.cntl[0] = 0.01;
                      EXPECT_EQ(barrierKKTfactor(z, kkt.dim + 1), LINSYS_FACTOR_USABLE);
                      EXPECT_EQ(z->barrierState->negEig, oracle);
                    }),
              0);
  }
}

// Task 1 declined (-522): the warning, and the internal back end of the
// hybrid choice factorises in the same call (KKT MA57, AUG MA27).
TEST(Factor, DeclinedCallbackFallsBackToTheInternalSolver) {
  ContextFixture zc;
  zvtest::buildIndefiniteQp(zc.get());
  DenseHost host;
  host.decline = true;
  ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), denseHost, &host), 0);
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(solve(zc.get(), ZV_LINSOLVER_HYBRID, kNormal,
                  [&](ZV_context *z) {
                    layOutAndForm(z);
                    LinsysData *sys = z->linsysData;
                    ASSERT_EQ(sys[LINSYS_AUG].backEnd, kLinsysCallback);
                    EXPECT_EQ(factoraug(z), LINSYS_FACTOR_USABLE);
                    EXPECT_EQ(sys[LINSYS_AUG].backEnd, ZV_LINSOLVER_MA27);
                    // The internal solver has to make its own analysis after the host declines,
                    // and the flag shows that this happened within the same call.
                    EXPECT_EQ(z->barrierState->augAnalysisDue, 0);
                    EXPECT_GT(z->barrierState->maInfo[8], 0);  // MA27 storage used
                    EXPECT_EQ(barrierKKTfactor(z, sys[LINSYS_KKT].dim + 1), LINSYS_FACTOR_USABLE);
                    EXPECT_EQ(sys[LINSYS_KKT].backEnd, ZV_LINSOLVER_MA57);
                    EXPECT_EQ(z->barrierState->negEig, oracleNegEig(sys[LINSYS_KKT]));
                  },
                  {{ZV_PARAM_OUTLEV, 1}}),
            0);
  // One analysis request per system and no factorisation request: after declining, the host is not
  // asked again for that system.
  EXPECT_EQ(host.tasks[LINSOLVER_TASK_ANALYSE][0], 1);
  EXPECT_EQ(host.tasks[LINSOLVER_TASK_ANALYSE][1], 1);
  EXPECT_EQ(host.tasks[LINSOLVER_TASK_FACTOR][0] + host.tasks[LINSOLVER_TASK_FACTOR][1], 0);
  EXPECT_TRUE(has(out.text(), "WARNING: User routine for linsolver_callback returned -522.\n"
                              "         Using Zorvan internal linear solver for this system.\n"))
      << out.text();
}

// A host failure at the factorisation ends the solve with -522, naming
// linsysID 1 for the KKT system, or 0 when the storage is shared; the host
// is told to release its systems once at teardown.
TEST(Factor, CallbackFailureAndTeardown) {
  for (int storage : {kNormal, kLowmem}) {
    SCOPED_TRACE(storage);
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    DenseHost host;
    ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), denseHost, &host), 0);
    zvtest::OutputCapture out(zc.get());
    const int rc = solve(
        zc.get(), ZV_LINSOLVER_MA57, storage,
        [&](ZV_context *z) {
          layOutAndForm(z);
          // Releasing twice in a row must do no harm, and the free counts below must still come to
          // one per system over the whole run, even though the systems are laid out again
          // afterwards.
          freeLinearSolvers(z);
          freeLinearSolvers(z);
          zvtest::layOutBarrier(z);
          // The new layout needs a fresh KKT analysis. The values are not seeded this time, which
          // does not matter because the host fails before it reads them.
          z->barrierState->kktNeedAnalysis = 1;
          // Set only now, so the failure belongs to the factorisation below; the host's analysis
          // still succeeds.
          host.failFactor = true;
          barrierKKTfactor(z, z->linsysData[LINSYS_KKT].dim + 1);
        },
        {{ZV_PARAM_OUTLEV, 1}});
    // The host itself returned -1. The solve reports -522 instead, and the original code appears
    // only in the message.
    EXPECT_EQ(rc, -522);
    const int id = storage == kLowmem ? 0 : 1;
    EXPECT_TRUE(has(out.text(), "ERROR: User routine for linsolver_callback returned -1.\n")) << out.text();
    EXPECT_TRUE(has(out.text(), "ERROR: Fatal failure from linear solver callback routine (linsysID=" +
                                    std::to_string(id) + ").\n"))
        << out.text();
    EXPECT_EQ(host.tasks[LINSOLVER_TASK_FREE][0], 1);
    // With shared storage system 1 does not exist for the host, so it must not receive a release
    // request for it.
    EXPECT_EQ(host.tasks[LINSOLVER_TASK_FREE][1], storage == kLowmem ? 0 : 1);
  }
}

// A failed analysis (MA57 ICNTL(6) 4 gives INFO(1) -18) leaves no usable
// factors: the AUG paths report it with -522, the KKT system with negEig
// dim + 1.
TEST(Factor, FailedAnalysisIsReported) {
  struct Case {
    const char *what;
    int storage;
    bool aug;  // factoraug, else barrierKKTfactor
    bool augMode;
    const char *line;
  };
  for (const Case &c :
       {Case{"AUG", kNormal, true, false, "ERROR: Factorization of the AA linear system failed with status -18.\n"},
        Case{"KKT", kNormal, false, false, nullptr},
        Case{"KKT in AUG mode", kLowmem, false, true,
             "ERROR: Factorization of the WA linear system failed with status -18.\n"}}) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    zvtest::OutputCapture out(zc.get());
    ASSERT_EQ(solve(zc.get(), ZV_LINSOLVER_MA57, c.storage,
                    [&](ZV_context *z) {
                      layOutAndForm(z);
                      BarrierState *bs = z->barrierState;
                      LinsysData &sys = z->linsysData[c.aug ? LINSYS_AUG : LINSYS_KKT];
                      // Index 5 is ICNTL(6), the ordering choice. It is set after the layout and
                      // before the first factorisation, so the analysis that is still due runs
                      // into it.
                      sys.icntl[5] = 4;
                      bs->augFactored = 0;
                      // This flag decides which of the two failure paths barrierKKTfactor takes,
                      // the quiet one of the KKT system or the reported one of the AUG matrix.
                      bs->kktHoldsAug = c.augMode ? 1 : 0;
                      const LinsysFactorStatus status = c.aug ? factoraug(z) : barrierKKTfactor(z, sys.dim + 1);
                      EXPECT_EQ(status, LINSYS_FACTOR_FAILED);
                      EXPECT_EQ(bs->maInfo[0], -18);
                      EXPECT_EQ(bs->augFactored, 0);
                      if (!c.aug) {
                        // No matrix of order dim can have dim + 1 negative eigenvalues, so this
                        // count cannot be mistaken for a real inertia.
                        EXPECT_EQ(bs->negEig, sys.dim + 1);
                      }
                      // The plain KKT failure leaves the return code at 0 and speaks only through
                      // its status and negEig, which is why its case has no expected line.
                      EXPECT_EQ(z->returnCode, c.line != nullptr ? -522 : 0);
                    },
                    {{ZV_PARAM_OUTLEV, 1}}),
              0);
    if (c.line != nullptr) {
      EXPECT_TRUE(has(out.text(), c.line)) << out.text();
    }
  }
}

// A form-2 AUG system asked to switch (by its solve or by the CG
// projection) is factorised in form 1 after a new analysis; without rows
// the AUG system is not used at all.
TEST(Factor, AugFormSwitchAndNoRows) {
  for (bool byProjection : {false, true}) {
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    zvtest::OutputCapture out(zc.get());
    ASSERT_EQ(solve(
                  zc.get(), ZV_LINSOLVER_MA57, kNormal,
                  [&](ZV_context *z) {
                    layOutAndForm(z);
                    BarrierState *bs = z->barrierState;
                    LinsysData &aug = z->linsysData[LINSYS_AUG];
                    ASSERT_EQ(aug.form, 2);
                    // The first call uses up the analysis that was due, so the second analysis
                    // counted below comes from the switch.
                    ASSERT_EQ(factoraug(z), LINSYS_FACTOR_USABLE);
                    (byProjection ? bs->cgProjectionTrouble : aug.formSwitchRequest) = 1;
                    // The flag is raised by hand so that the later check for 0 shows the switch
                    // clearing it, since the earlier factors belong to the old form.
                    bs->augFactored = 1;
                    EXPECT_EQ(factoraug(z), LINSYS_FACTOR_USABLE);
                    EXPECT_EQ(aug.form, 1);
                    EXPECT_EQ(aug.formSwitchRequest, 0);
                    EXPECT_EQ(bs->augAnalysisDue, 0);
                    EXPECT_EQ(bs->augFactored, 0);
                    EXPECT_EQ(bs->augAnalyses, 2);
                    EXPECT_EQ(bs->maInfo[0], 0);
                  },
                  {{ZV_PARAM_BAR_LINSYS, 2}, {ZV_PARAM_DEBUG, 1}, {ZV_PARAM_OUTLEV, 1}}),
              0);
  }
  ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(solve(zc.get(), ZV_LINSOLVER_MA57, kNormal,
                  [](ZV_context *z) {
                    zvtest::layOutBarrier(z);
                    z->barrierState->augAnalysisDue = 1;
                    EXPECT_EQ(factoraug(z), LINSYS_FACTOR_USABLE);
                    // The flag stays raised and the factorisation count stays 0: without rows the
                    // call reports success and leaves before any work, so it must not be taken as
                    // proof that factors exist.
                    EXPECT_EQ(z->barrierState->augAnalysisDue, 1);
                    EXPECT_EQ(z->barrierState->augFactorizations, 0);
                  }),
            0);
}

}  // namespace
