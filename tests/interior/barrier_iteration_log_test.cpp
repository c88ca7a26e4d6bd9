// The iteration log of the barrier iteration: the header and the line of
// iteration 0 on the first run, every tenth line under iter_10 and the last
// line at the end unless a crossover follows, and the warning for a
// stationary start point.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "interior/barrier_script.h"
#include "support/barrier_slot.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierScript;
using zvtest::ContextFixture;

const char *const kStationary =
    "\nWARNING: The initial point is a stationary point and only the first order\n"
    "         optimality conditions have been verified.\n";

// Iteration numbers of the printed iteration lines.
std::set<int> loggedIterations(const std::string &text) {
  const std::regex line(R"(^ +(\d+)  +[-+]?\d\.\d{6}e[-+]\d\d )");
  std::set<int> found;
  std::istringstream in(text);
  std::string s;
  std::smatch m;
  while (std::getline(in, s)) {
    if (std::regex_search(s, m, line)) found.insert(std::stoi(m[1]));
  }
  return found;
}

TEST(BarrierIterationLog, Iter10PrintsEveryTenthAndTheLastLine) {
  struct Case {
    int maxCrossIt;
    std::set<int> lines;
  };
  // With a crossover to follow the barrier leaves its last line out; the
  // crossover's own last line is its iteration 1.
  for (const Case &c : {Case{0, {0, 10, 20, 23}}, Case{1, {0, 1, 10, 20}}}) {
    SCOPED_TRACE(c.maxCrossIt);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    zvtest::OutputCapture out(zc.get());
    BarrierScript script;
    script.stopAt = 23;
    const zvtest::IntSettings settings{{ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER_10}, {ZV_PARAM_BAR_MAXCROSSIT, c.maxCrossIt}};
    EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, settings), 0);
    EXPECT_EQ(loggedIterations(out.text()), c.lines) << out.text();
  }
}

TEST(BarrierIterationLog, EveryIterationFromLevel3) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  zvtest::OutputCapture out(zc.get());
  BarrierScript script;
  script.stopAt = 3;
  EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER}}), 0);
  EXPECT_EQ(loggedIterations(out.text()), (std::set<int>{0, 1, 2, 3}));
}

TEST(BarrierIterationLog, FirstRunPrintsTheHeaderAndIterationZero) {
  const char *const kHeader =
      "\n  Iter      Objective      FeasError   OptError    ||Step||    CGits \n"
      "--------  --------------  ----------  ----------  ----------  -------\n"
      "       0    4.365060e+01   8.040e-02\n";
  for (int outlev : {1, ZV_OUTLEV_ITER_10}) {
    SCOPED_TRACE(outlev);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    zvtest::OutputCapture out(zc.get());
    BarrierScript script;
    script.stopAt = 1;
    EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_OUTLEV, outlev}}), 0);
    const size_t at = out.text().find(kHeader);
    EXPECT_EQ(at != std::string::npos, outlev > 1) << out.text();
    // One header: the line of iteration 0 comes once, before iteration 1.
    if (at != std::string::npos) {
      EXPECT_EQ(out.text().find(kHeader, at + 1), std::string::npos);
    }
  }
}

TEST(BarrierIterationLog, StationaryStartWarnsUnlessLinear) {
  struct Case {
    const char *name;
    void (*build)(ZV_context *);
    bool warns;
  };
  const Case cases[] = {{"nonlinear", [](ZV_context *z) { zvtest::buildHs071Model(z); }, true},
                        {"linear", zvtest::buildBarrierExample, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    c.build(zc.get());
    zvtest::OutputCapture out(zc.get());
    BarrierScript script;
    script.stopAt = 0;
    EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_OUTLEV, 1}}), 0);
    EXPECT_EQ(out.text().find(kStationary) != std::string::npos, c.warns) << out.text();
  }
}

}  // namespace
