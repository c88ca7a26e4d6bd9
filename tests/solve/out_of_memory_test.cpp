// A solve that runs out of memory leaves the context as usable as a fresh
// one: the next solve of the same model gives the fresh solve's result.
#include <sstream>

#include "solve_fixture.h"
#include "zorvan.h"

namespace solvetest {
namespace {

constexpr long kMostAllocations = 2000;  // far beyond what one box solve makes

struct Outcome {
  int rc = 0;
  int status = 0;
  double obj = 0.0;
  std::vector<double> x, lambda;
  std::string finalReport;  // from the EXIT line on, without the timings
};

std::string finalReportLines(const std::string &text) {
  std::istringstream in(text);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.rfind("EXIT:", 0) == 0) kept.clear();
    if (line.find("time") == std::string::npos && line.find("Time") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

Outcome solve(ZV_context *zc, zvtest::OutputCapture &captured) {
  Outcome o;
  captured.clear();
  o.rc = ZV_solve(zc);
  o.finalReport = finalReportLines(captured.text());
  int n = 0;
  EXPECT_EQ(ZV_get_number_vars(zc, &n), 0);
  o.x.assign(n, -1.0);
  o.lambda.assign(n, -1.0);
  EXPECT_EQ(ZV_get_solution(zc, &o.status, &o.obj, o.x.data(), o.lambda.data()), 0);
  return o;
}

void expectSame(const Outcome &got, const Outcome &want, long allowed) {
  EXPECT_EQ(got.rc, want.rc) << allowed;
  EXPECT_EQ(got.status, want.status) << allowed;
  EXPECT_EQ(got.obj, want.obj) << allowed;
  EXPECT_EQ(got.x, want.x) << allowed;
  EXPECT_EQ(got.lambda, want.lambda) << allowed;
  EXPECT_EQ(got.finalReport, want.finalReport) << allowed;
}

long allowedInAlgorithm = 0;
void projectedGradientShortOfMemory(ZV_context *zc, int mode) {
  const zvtest::ForcedAllocationFailure failing(allowedInAlgorithm);
  projectedGradient(zc, mode);
}

// Where memory runs out in the first solve of a new box context.
enum class Strike {
  FirstSolve,       // anywhere, the assembly of the model included
  AfterUpdate,      // anywhere, the model assembled by ZV_update before
  InsideAlgorithm,  // in the algorithm routine alone
};

// The first solve runs out of memory after `allowed` allocations, then the
// next solve runs. Returns 0 once the first solve no longer runs out, 1 when
// the context recovered, 2 when it refuses further calls (the failure left
// the model's merged lists half-finalised).
int failThenSolve(long allowed, Strike strike, const Outcome &fresh) {
  BoxHost host;
  zvtest::ContextFixture zc;
  buildBoxModel(zc.get(), &host);
  if (strike == Strike::AfterUpdate) {
    EXPECT_EQ(ZV_update(zc.get()), 0);
  }
  zvtest::OutputCapture captured(zc.get());
  int rc = 0;
  if (strike == Strike::InsideAlgorithm) {
    allowedInAlgorithm = allowed;
    const AlgorithmRoutine plain = installAlgorithm(ALGORITHM_BARRIER, projectedGradientShortOfMemory);
    rc = ZV_solve(zc.get());
    installAlgorithm(ALGORITHM_BARRIER, plain);
  } else {
    const zvtest::ForcedAllocationFailure failing(allowed);
    rc = ZV_solve(zc.get());
  }
  if (rc == 0) return 0;
  EXPECT_EQ(rc, -503) << allowed;
  if (zc->stickyError != 0) {
    EXPECT_EQ(strike, Strike::FirstSolve) << allowed;
    EXPECT_EQ(ZV_solve(zc.get()), -515) << allowed;
    EXPECT_EQ(ZV_update(zc.get()), -515) << allowed;
    return 2;
  }
  // The getters report the failed solve; an update goes through.
  int status = 0;
  double obj = 0.0;
  EXPECT_EQ(ZV_get_solution(zc.get(), &status, &obj, nullptr, nullptr), 0) << allowed;
  EXPECT_EQ(status, -503) << allowed;
  EXPECT_EQ(ZV_update(zc.get()), 0) << allowed;
  expectSame(solve(zc.get(), captured), fresh, allowed);
  return 1;
}

// Over every allocation count at which the first solve runs out: how many
// contexts recovered and how many refuse further calls.
struct Tally {
  int recovered = 0;
  int refused = 0;
};

Tally strikeEverywhere(Strike strike, const Outcome &fresh) {
  Tally t;
  for (long allowed = 0; allowed < kMostAllocations; ++allowed) {
    const int result = failThenSolve(allowed, strike, fresh);
    if (result == 0) break;
    (result == 1 ? t.recovered : t.refused) += 1;
  }
  EXPECT_LT(t.recovered + t.refused, kMostAllocations);
  return t;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxHost host;
    zvtest::ContextFixture zc;
    buildBoxModel(zc.get(), &host);
    zvtest::OutputCapture captured(zc.get());
    fresh = solve(zc.get(), captured);
    ASSERT_EQ(fresh.rc, 0) << captured.text();
  }

  InstalledAlgorithm installed;
  Outcome fresh;
};

TEST_F(OutOfMemory, InTheFirstSolveOfAModel) {
  const Tally t = strikeEverywhere(Strike::FirstSolve, fresh);
  EXPECT_GT(t.recovered, 10);
  EXPECT_GT(t.refused, 0);
}

TEST_F(OutOfMemory, InASolveOfAnAssembledModelTheContextRecovers) {
  const Tally t = strikeEverywhere(Strike::AfterUpdate, fresh);
  EXPECT_GT(t.recovered, 10);
  EXPECT_EQ(t.refused, 0);
}

TEST_F(OutOfMemory, InsideTheAlgorithmTheContextRecovers) {
  const Tally t = strikeEverywhere(Strike::InsideAlgorithm, fresh);
  EXPECT_GT(t.recovered, 0);
  EXPECT_EQ(t.refused, 0);
}

// A method that meets the failure itself reports -503 and returns: the
// context is marked with the sticky error, so later calls are refused until
// it is released, rather than run on what the method left.
void reportsOutOfMemory(ZV_context *zc, int) {
  zc->returnCode = -503;
  zc->solveState = SOLVE_STATE_DONE;
}

TEST_F(OutOfMemory, ReportedByTheAlgorithmTheContextRefusesLaterCalls) {
  BoxHost host;
  zvtest::ContextFixture zc;
  buildBoxModel(zc.get(), &host);
  zvtest::OutputCapture captured(zc.get());
  const AlgorithmRoutine plain = installAlgorithm(ALGORITHM_BARRIER, reportsOutOfMemory);
  EXPECT_EQ(ZV_solve(zc.get()), -503);
  installAlgorithm(ALGORITHM_BARRIER, plain);
  EXPECT_EQ(ZV_solve(zc.get()), -515);
  EXPECT_EQ(ZV_update(zc.get()), -515);
}

}  // namespace
}  // namespace solvetest
