// Start points: values built from the bounds, the initial-point file, the
// projection and interior shift, and the consensus move on a small LP.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "options/param_access.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/start_point.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

// Stands for an infinite bound: the fixtures that use it in bounds set options.bndrange to the
// same value.
constexpr double kInf = 1e20;

// The generator state whose next draw is r (r a multiple of 1e-8): the
// inverse of state -> state * 31415821 + 1 modulo 10^8.
int32_t stateBefore(double r) {
  // Solves state * 31415821 + 1 = next for state, modulo 10^8: take 1 away, then multiply by the
  // inverse of 31415821. For r = 0 the subtraction gives -1, which the added mod turns into
  // 99999999.
  const int64_t mod = 100000000, next = std::llround(r * 1e8);
  int64_t t = 0, newT = 1, rem = mod, newRem = 31415821;
  // Extended Euclid: each pass keeps t * 31415821 congruent to rem modulo 10^8. The multiplier is
  // odd and not divisible by 5, so rem ends at 1 and t is then the inverse.
  while (newRem != 0) {
    const int64_t q = rem / newRem;
    t -= q * newT;
    std::swap(t, newT);
    rem -= q * newRem;
    std::swap(rem, newRem);
  }
  // t can end negative, so it is brought into [0, mod). Both factors of the product below are then
  // under 10^8, which keeps it under 10^16 and within int64_t.
  const int64_t inverse = (t % mod + mod) % mod;
  return static_cast<int32_t>(((next - 1 + mod) % mod) * inverse % mod);
}

// A context with a single variable. The cases call the start-point routines directly, without a
// solve, so each test writes the context fields that a solve would have filled.
class OneVariable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
    zc->options.bndrange = kInf;
  }
  zvtest::ContextFixture zc;
};

// One call of initialPointInBounds. r is the draw to force through the generator state; x is the
// value on entry, which counts when fromScratch is 0: the perturbing case expects 1 + 0.5 = 1.5.
struct PointCase {
  const char *what;
  int algorithm, fromScratch, force, mode;
  double lo, up, x, r, expected;
};

// In the mode 2 interior-point cases with one bound, the offset from it is max(r, 2 - r): lower
// bound 5 with r = 0.5 gives 6.5, upper bound -3 with r = 0 gives -5. Three active-set cases clip
// the draw instead: 0.3 stays above -1, 0.3 rises to 1, and 0.9 falls to 0.5. With force set,
// bound 1 and draw 0.3 give 1 + 1.7 = 2.7.
TEST_F(OneVariable, ValueFromBoundsAndDraw) {
  const PointCase cases[] = {
      {"box of width 4", 0, 1, 0, 3, 0, 4, 0, 0.25, 1.5},
      {"box of width 2", 0, 1, 0, 3, 0, 2, 0, 0.5, 1.0},
      {"lower bound only, mode 2", 1, 1, 0, 2, 5, kInf, 0, 0.5, 6.5},
      {"upper bound only, mode 2", 0, 1, 0, 2, -kInf, -3, 0, 0.0, -5.0},
      {"upper bound only, mode 1", 1, 1, 0, 1, -kInf, 10, 0, 0.5, 0.5},
      {"lower bound in (-1, 1), mode 2", 1, 1, 0, 2, 0.5, kInf, 0, 0.5, 2.0},
      {"active set keeps the draw above a low bound", 3, 1, 0, 3, -1, kInf, 0, 0.3, 0.3},
      {"active set raises the draw to the bound", 3, 1, 0, 3, 1, kInf, 0, 0.3, 1.0},
      {"active set forced acts as interior point", 3, 1, 1, 3, 1, kInf, 0, 0.3, 2.7},
      {"active set, box", 4, 1, 0, 1, 0, 0.5, 0, 0.9, 0.5},
      {"active set, upper bound only, mode 2", 3, 1, 0, 2, -kInf, 7, 0, 0.3, 7.0},
      {"free, mode 2", 0, 1, 0, 2, -kInf, kInf, 0, 0.75, 5e-7},
      {"free, perturbing x", 0, 0, 0, 1, -kInf, kInf, 1, 0.5, 1.5},
      {"fixed", 0, 1, 0, 3, 3, 3, 0, 0.5, 3.0},
      {"wide box, mode 1", 0, 1, 0, 1, 0, 100, 0, 0.5, 1.5},
      {"wide box, mode 3 takes the middle", 0, 1, 0, 3, 0, 100, 0, 0.5, 50.5},
      {"huge box, mode 3 keeps near the bound", 0, 1, 0, 3, 0, 1e6, 0, 0.5, 1.5},
  };
  for (const PointCase &c : cases) {
    SCOPED_TRACE(c.what);
    zc->resolvedAlgorithm = c.algorithm;
    // A fresh state for each case, since drawing advances it and the next case would otherwise not
    // see its own r.
    int32_t state = stateBefore(c.r);
    double x = c.x;
    initialPointInBounds(zc.get(), &state, c.fromScratch, c.force, c.mode, &c.lo, &c.up, &x);
    EXPECT_NEAR(x, c.expected, 1e-12);
  }
}

struct ProjectCase {
  const char *what;
  int algorithm, force, honor;
  double lo, up, x, expected;
};

// The distance kept from a bound scales with a narrow box: 1e-4 for width 1, but 1e-4 * 0.5 =
// 0.5e-4 for width 0.5. For interior point either force or an honoured bound asks for that
// distance; with neither, 5 stays outside [0, 1]. Active set and augmented Lagrangian land exactly
// on the bound.
TEST_F(OneVariable, ProjectionIntoAndInsideBounds) {
  const ProjectCase cases[] = {
      {"active set clamps", 3, 0, 0, 0, 1, 2, 1},
      {"augmented Lagrangian clamps", 6, 0, 0, 0, 1, -2, 0},
      {"interior point, forced, moves inside", 1, 1, 0, 0, 1, 1, 1 - 1e-4},
      {"interior point, narrow box", 2, 1, 0, 0, 0.5, -3, 0.5e-4},
      {"interior point honouring its bounds", 1, 0, 1, 0, 1, 0, 1e-4},
      {"interior point, bounds not honoured", 1, 0, 0, 0, 1, 5, 5},
      {"fixed variable", 1, 1, 0, 2, 2, 7, 2},
      {"free variable kept in range", 0, 0, 0, -kInf, kInf, 1e30, kInf},
  };
  allocInts(zc.get(), &zc->app_xHonorBnds, 1);
  for (const ProjectCase &c : cases) {
    SCOPED_TRACE(c.what);
    zc->resolvedAlgorithm = c.algorithm;
    zc->app_xHonorBnds[0] = c.honor;
    // Original and tightened bounds are set alike, so the expected value does not depend on which
    // pair the projection reads.
    zc->app_xLoBnds[0] = zc->app_xLoTight[0] = c.lo;
    zc->app_xUpBnds[0] = zc->app_xUpTight[0] = c.up;
    double x = c.x;
    projectIntoBounds(zc.get(), c.force, &x);
    EXPECT_NEAR(x, c.expected, 1e-15);
  }
}

// One call of shiftStartPointFromBounds; moved is its expected return value, 1 when x was changed.
struct ShiftCase {
  const char *what;
  int warm, honor;
  double scale, lo, up, x, expected;
  int moved;
};

// Both ends of the unit box are pushed by 0.45, so 0.5 already lies between 0.45 and 0.55 and
// stays. With more room the push is 0.99, and a scale factor of 2 makes it 2 * 0.99 = 1.98. A
// fixed variable is set to its bound even when bounds are not honoured, and that counts as a move.
TEST_F(OneVariable, ShiftAwayFromBounds) {
  const ShiftCase cases[] = {
      {"unit box at its lower bound", 0, 2, 1, 0, 1, 0, 0.45, 1},
      {"unit box at its upper bound", 0, 2, 1, 0, 1, 1, 0.55, 1},
      {"wide box at its lower bound", 0, 2, 1, 0, 10, 0, 0.99, 1},
      {"lower bound only", 0, 1, 1, 5, kInf, 5, 5.99, 1},
      {"upper bound only", 0, 1, 1, -kInf, 5, 5, 4.01, 1},
      {"warm start, small push", 1, 2, 1, 0, 1, 0, 1e-4, 1},
      {"bounds not honoured", 0, 0, 1, 0, 1, 0, 0, 0},
      {"interior value stays", 0, 2, 1, 0, 1, 0.5, 0.5, 0},
      {"fixed variable takes its bound", 0, 0, 1, 2, 2, 3, 2, 1},
      {"in scaled space", 0, 1, 2, 0, kInf, 0, 1.98, 1},
  };
  allocInts(zc.get(), &zc->app_xHonorBnds, 1);
  allocDoubles(zc.get(), &zc->app_xScaleFactors, 1);
  // The warm-start case expects a push of exactly this size.
  zc->options.bar_initshifttol = 1e-4;
  for (const ShiftCase &c : cases) {
    SCOPED_TRACE(c.what);
    zc->options.strat_warm_start = c.warm;
    zc->app_xHonorBnds[0] = c.honor;
    zc->app_xScaleFactors[0] = c.scale;
    double x = c.x;
    EXPECT_EQ(shiftStartPointFromBounds(zc.get(), 1, &x, &c.lo, &c.up), c.moved);
    EXPECT_NEAR(x, c.expected, 1e-12);
  }
}

// The four variables cover a box, a free variable, a lower bound alone and a wide box. Every call
// has its own state variable because the draws advance it; sharing one would make a and b differ
// despite the equal seed.
TEST(StartPoint, SameSeedSameStartPoint) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 4, nullptr), 0);
  const std::vector<double> lo = {0, -kInf, 1, -5}, up = {4, kInf, kInf, 50};
  std::vector<double> a(4), b(4), c(4);
  int32_t s1 = 17, s2 = 17, s3 = 18;
  initialPointInBounds(zc.get(), &s1, 1, 0, 3, lo.data(), up.data(), a.data());
  initialPointInBounds(zc.get(), &s2, 1, 0, 3, lo.data(), up.data(), b.data());
  initialPointInBounds(zc.get(), &s3, 1, 0, 3, lo.data(), up.data(), c.data());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// Fills x with -1 and sets primalInitMissing before each read, so a test can tell which variables
// the file set and whether the flag was cleared.
class InitialPointFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
    std::fill(zc->app_x, zc->app_x + 3, -1.0);
    zc->primalInitMissing = 1;
  }
  void read(const std::string &content) {
    storeStringOption(zc.get(), &zc->options.initptfile, dir.file("x0.txt", content).c_str());
    EXPECT_EQ(readInitialPointFile(zc.get()), 0);
  }
  std::vector<double> x() const { return {zc->app_x, zc->app_x + 3}; }
  zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
};

// Values go by position, not by name. The header's 99 is skipped, the line without a value uses up
// no variable, and the fourth value is dropped because there are only three variables.
TEST_F(InitialPointFile, ValuesInFileOrderAfterTheHeader) {
  read("header 99\nv0 1.5\nno-value-here\nv1 -2e3\nv2 7\nv3 8\n");
  EXPECT_EQ(x(), (std::vector<double>{1.5, -2000.0, 7.0}));
  EXPECT_EQ(zc->primalInitMissing, 0);
}

// Each long piece would show up if a line were split: the end of the header would put 1 into x[0],
// and the end of the padded line would put 9 into x[1].
TEST_F(InitialPointFile, LongLinesAndTokensAreReadWhole) {
  // A line longer than any read buffer yields its own first value only; a
  // name of several kilobytes is read safely.
  const std::string split = "v0 2.5" + std::string(1100, ' ') + "w 9.0\n";
  const std::string longName = std::string(5000, 'n') + " 4.0\n";
  read(std::string(3000, 'h') + " 1\n" + split + longName + "v2 3.5\n");
  EXPECT_EQ(x(), (std::vector<double>{2.5, 4.0, 3.5}));
}

// An undefined value still uses up its position, unlike a line with no value: 4 lands in x[1], not
// x[0]. 1e400 is beyond the range of a double and counts as undefined, like nan.
TEST_F(InitialPointFile, UndefinedValuesWarnAndLeaveTheirVariable) {
  zvtest::OutputCapture out(zc.get());
  read("header\nv0 nan\nv1 4\nv2 1e400\nv3 5\n");
  EXPECT_EQ(x(), (std::vector<double>{-1.0, 4.0, -1.0}));
  EXPECT_EQ(out.text(),
            "WARNING: Initial primal value x[0] is undefined.\n         Skip initializing this variable.\n"
            "WARNING: Initial primal value x[2] is undefined.\n         Skip initializing this variable.\n");
}

// A missing file is not an error: the call returns 0, names the file in its output and leaves
// primalInitMissing set.
TEST_F(InitialPointFile, MissingFileLeavesThePoint) {
  zvtest::OutputCapture out(zc.get());
  storeStringOption(zc.get(), &zc->options.initptfile, dir.path("absent.txt").c_str());
  EXPECT_EQ(readInitialPointFile(zc.get()), 0);
  EXPECT_EQ(x(), (std::vector<double>{-1.0, -1.0, -1.0}));
  EXPECT_EQ(zc->primalInitMissing, 1);
  EXPECT_NE(out.text().find("absent.txt"), std::string::npos);
}

// A host objective part that adds nothing and counts its calls.
int hostCalls = 0;
// Registered both as the function and as the gradient routine, so evalType decides which output to
// write. The two gradient entries match the two variables given to ZV_set_cb_grad.
int zeroObjective(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  ++hostCalls;
  if (rq->evalType == EVALFC) {
    *rs->obj = 0.0;
  } else {
    rs->objGrad[0] = rs->objGrad[1] = 0.0;
  }
  return 0;
}

// min -x0 - x1  s.t.  x0 + 2 x1 <= 4,  3 x0 + x1 <= 6,  x >= 0, with a
// host routine that adds 0 to the objective.
class SmallLp : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::buildSmallLp(zc.get());
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, zeroObjective, &cb), 0);
    const int vars[] = {0, 1};
    ASSERT_EQ(ZV_set_cb_grad(zc.get(), cb, 2, vars, 0, nullptr, nullptr, zeroObjective), 0);
    ASSERT_EQ(ZV_set_cb_gradopt(zc.get(), cb, ZV_GRADOPT_EXACT), 0);
    // The callback must be registered before this, and the model fields set by hand below come
    // after it.
    zvtest::finalizeAsSolve(zc.get());
    zc->model->anyExactGradient = 1;
    zc->options.bndrange = kInf;
    zc->pre_isLinear = 1;
  }
  // Overwrites zc->app_x with x, so a test that needs the current point must read it first. The
  // constraint values are computed here by hand and must follow the LP above. At (3, 3) they are 9
  // and 12, over their limits by 5 and 6, and the error is the larger, 6.
  double feasErrorAt(std::vector<double> x) {
    std::copy(x.begin(), x.end(), zc->app_x);
    std::vector<double> c = {x[0] + 2 * x[1], 3 * x[0] + x[1]};
    return feasError(zc.get(), x.data(), c.data(), nullptr, nullptr, nullptr);
  }
  zvtest::ContextFixture zc;
};

// Projection lifts x0 from -0.5 to 0, and (0, 0.5) satisfies both constraints with values 1 and
// 0.5. Each of the two evaluations calls the host once for values and once for the gradient, hence
// 4.
TEST_F(SmallLp, ConsensusOnAFeasiblePointStopsInItsFirstRound) {
  const std::vector<double> x = {-0.5, 0.5};  // feasible once projected
  std::vector<double> out(2, 0.0);
  hostCalls = 0;
  EXPECT_EQ(consensusFeasibilityMove(zc.get(), x.data(), out.data()), 0);
  EXPECT_EQ(hostCalls, 4);  // two evaluations of values and first derivatives
  EXPECT_EQ(out, (std::vector<double>{0.0, 0.5}));
}

TEST_F(SmallLp, ConsensusMovesAnInfeasiblePointTowardFeasibility) {
  const std::vector<double> x = {3.0, 3.0};
  std::vector<double> out(2, 0.0);
  const double before = feasErrorAt(x);
  EXPECT_EQ(consensusFeasibilityMove(zc.get(), x.data(), out.data()), 0);
  const double after = feasErrorAt(out);
  EXPECT_DOUBLE_EQ(before, 6.0);
  EXPECT_LT(after, 0.2);
  EXPECT_GE(out[0], 0.0);
  EXPECT_GE(out[1], 0.0);
}

TEST_F(SmallLp, ConsensusSplitsAComplementarityPair) {
  allocInts(zc.get(), &zc->app_ccIndexList1, 1);
  allocInts(zc.get(), &zc->app_ccIndexList2, 1);
  zc->app_ccIndexList1[0] = 0;
  zc->app_ccIndexList2[0] = 1;
  zc->app_ncc = 1;
  // Feasible for both constraints (3 <= 4 and 4 <= 6), so only the pair pulls on the point. The
  // values go 1, 0.5, 0.25, 0.125; the next move would be 0.0625 in each, about 0.088 long, and is
  // not applied.
  const std::vector<double> x = {1.0, 1.0};
  std::vector<double> out(2, 0.0);
  EXPECT_EQ(consensusFeasibilityMove(zc.get(), x.data(), out.data()), 0);
  // Each round halves both values until the move is shorter than 0.1.
  EXPECT_EQ(out, (std::vector<double>{0.125, 0.125}));
}

// The refusal is reported as -1 and must leave the output buffer untouched.
TEST_F(SmallLp, NoConsensusForLeastSquares) {
  zc->leastSquares = 1;
  const std::vector<double> x = {3.0, 3.0};
  std::vector<double> out = {7.0, 7.0};
  EXPECT_EQ(consensusFeasibilityMove(zc.get(), x.data(), out.data()), -1);
  EXPECT_EQ(out, (std::vector<double>{7.0, 7.0}));
  zc->leastSquares = 0;
}

TEST_F(SmallLp, PerturbationKeepsABetterPoint) {
  // The current point, its objective -3 - 3 = -6 and its error 6 agree with each other, as the
  // comparison with the perturbed point needs.
  std::copy_n(std::vector<double>{3.0, 3.0}.data(), 2, zc->app_x);
  zc->app_f = -6.0;
  zc->absFeasError = 6.0;
  std::vector<double> x = {3.0, 3.0};
  EXPECT_EQ(perturbAndKeepBetter(zc.get(), x.data()), 0);
  const double e = feasErrorAt({zc->app_x[0], zc->app_x[1]});
  EXPECT_LT(e, 0.2);
  EXPECT_DOUBLE_EQ(zc->absFeasError, e);  // the kept point's own error
}

// x0 starts on its lower bound, so a draw that lowers it would leave the bounds if it were not
// brought back.
TEST_F(SmallLp, RandomPerturbationStaysInsideTheBounds) {
  zc->restartCount = 3;
  std::vector<double> x = {0.0, 1.0}, work(2, 0.0);
  EXPECT_EQ(perturbPoint(zc.get(), 1, x.data(), work.data()), 0);
  EXPECT_GE(work[0], 0.0);
  EXPECT_GE(work[1], 0.0);
  EXPECT_LT(feasErrorAt(work), 0.2);
}

// Both calls must start the generator again from ms_seed, or the second point would differ. With r
// in [0, 1) the value is 2 - r, so 0.3 gives 1.7, r = 0 reaches 2, and 1 itself is not reached.
// pointEvalStage becomes 1 when the trial is taken.
TEST_F(SmallLp, PresolvedStartPointIsSeededAndWithinBounds) {
  zc->x0Objective = 1e30;  // any trial is better
  zc->options.ms_seed = 5;
  std::vector<double> first(2), second(2);
  EXPECT_EQ(presolvedStartPoint(zc.get(), first.data()), 0);
  EXPECT_EQ(zc->pointEvalStage, 1);
  EXPECT_EQ(presolvedStartPoint(zc.get(), second.data()), 0);
  EXPECT_EQ(first, second);
  for (double v : first) {
    EXPECT_GT(v, 1.0);  // lower bound 0 only: max(r, 2 - r)
    EXPECT_LE(v, 2.0);
  }
  EXPECT_DOUBLE_EQ(zc->app_f, -first[0] - first[1]);
}

TEST_F(SmallLp, PresolvedStartPointKeepsABetterFirstPoint) {
  zc->pre_isLinear = 0;  // only an LP or QP takes the trial whatever its value
  zc->x0Objective = -1e30;
  std::vector<double> x = {0.3, 0.4};
  // The saved point carries the same objective as x0Objective, low enough that no trial beats it.
  // x must come back exactly, and pointEvalStage 0 shows that the trial was not taken.
  saveIterate(zc.get(), x.data(), nullptr, nullptr, nullptr, nullptr, 0.0, 0.0, -1e30);
  EXPECT_EQ(presolvedStartPoint(zc.get(), x.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{0.3, 0.4}));
  EXPECT_EQ(zc->pointEvalStage, 0);
}

}  // namespace
