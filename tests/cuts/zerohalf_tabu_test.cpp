// The tabu search: restarts, the prohibition period, the end of the search,
// moves that give no cut, and one cut list for one system.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "cuts/zerohalf_odd_cycles.h"
#include "cuts/zerohalf_tabu_search.h"
#include "support/test_support.h"
#include "zerohalf_test_support.h"

namespace {

using zhtest::Prepared;
using zhtest::Row;
using zhtest::System;

// A combination visited at iteration 0 and again at `again` (or a new one
// there when again is negative), with the period and last change given.
int32_t periodAfter(ZV_context *zc, int32_t m, int32_t period, int32_t lastChange, int32_t again, int32_t at) {
  ZEROHALFtabuVisits visits;
  visits.bucketHead.resize(zc, kZhVisitBuckets);
  ZEROHALFtabuClearVisits(&visits);
  ZEROHALFtabuState state;
  state.memberFlag.resize(zc, m);
  state.memberFlag[1] = 1;
  state.members = 1;
  int32_t changed = lastChange;
  ZEROHALFtabuRecordVisit(zc, m, 0, &visits, state, &period, &changed, 10 * m);
  if (again < 0) {
    state.memberFlag[2] = 1;  // a new combination
    state.members = 2;
  }
  ZEROHALFtabuRecordVisit(zc, m, at, &visits, state, &period, &changed, 10 * m);
  return period;
}

TEST(ZeroHalfTabu, ProhibitionPeriod) {
  zvtest::ContextFixture ctx;
  struct Case {
    const char *name;
    int32_t m, period, lastChange, again, at, expected;
  };
  const std::vector<Case> cases = {
      {"seen again within 2m - 2 iterations: 3 grows to 4", 10, 3, 0, 1, 5, 4},
      {"... at most m - 2", 5, 3, 0, 1, 5, 3},
      {"... by a tenth once that is more than one", 100, 20, 0, 1, 5, 22},
      {"seen again after 2m - 2 iterations: no growth", 10, 3, 0, 1, 18, 3},
      {"a new combination long after the last change: 20 shrinks to 18", 10, 20, 0, -1, 101, 18},
      {"... 4 to 3", 10, 4, 0, -1, 101, 3},
      {"... 3 stays", 10, 3, 0, -1, 101, 3},
      {"... but not within the decrease interval", 10, 20, 0, -1, 100, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(periodAfter(ctx.get(), c.m, c.period, c.lastChange, c.again, c.at), c.expected);
  }
}

// x0 + 2 x1 <= 2 at (0.9, 0.15): its cut x0 + x1 <= 1 is violated by 0.05.
// Adding x1 <= 1 takes the combination's slack to 1.65: no cut.
System slackCase() {
  return System{{0, 0},
                {1, 1},
                {Row{{0, 1}, {1, 2}, 'L', 2}, Row{{1}, {1}, 'L', 1}, Row{{0}, {1}, 'L', 3}},
                {0.9, 0.15}};
}

TEST(ZeroHalfTabu, CasesOfTheSearch) {
  zvtest::ContextFixture ctx;
  {
    SCOPED_TRACE("a one-row system restarts every iteration");
    const Prepared p(ctx.get(), System{{0, 0}, {1, 1}, {Row{{0, 1}, {1, 1}, 'L', 1}}, {0.5, 0.3}});
    ZEROHALFcutList list;
    const ZEROHALFtabuStats stats = ZEROHALFtabuSearch(ctx.get(), p.parity, p.flat.ilp(), &list);
    EXPECT_EQ(stats.iterations, kZhTabuIterations);
    EXPECT_EQ(stats.restarts, kZhTabuIterations);
  }
  {
    SCOPED_TRACE("with 100 cuts listed only the first iteration runs");
    const Prepared p(ctx.get(), slackCase());
    ZEROHALFcutList list;
    list.count = kZhMaxCuts;
    EXPECT_EQ(ZEROHALFtabuSearch(ctx.get(), p.parity, p.flat.ilp(), &list).iterations, 1);
    ZEROHALFcutList empty;
    EXPECT_GT(ZEROHALFtabuSearch(ctx.get(), p.parity, p.flat.ilp(), &empty).iterations, 1);
  }
  {
    SCOPED_TRACE("a move to a combined slack above 0.9999 records no cut, after a violated one");
    const Prepared p(ctx.get(), slackCase());
    ASSERT_EQ(p.parity.rowDeleted[2], 1);  // x0 <= 3: slack 2.1
    ZEROHALFtabu tabu;
    ZEROHALFtabuStart(ctx.get(), p.parity, p.flat.ilp(), &tabu);
    for (int32_t r = 0; r < 3; ++r) {
      if (tabu.state.memberFlag[r] != 0) {
        ZEROHALFtabuApplyMove(ctx.get(), r, 0, p.parity, p.flat.ilp(), 0, &tabu.state, tabu.lastMove.data());
      }
    }
    ZEROHALFtabuApplyMove(ctx.get(), 0, 1, p.parity, p.flat.ilp(), 0, &tabu.state, tabu.lastMove.data());
    ASSERT_EQ(tabu.state.status, 1);
    EXPECT_NEAR(tabu.state.violation, 0.05, 1e-12);
    tabu.lastMove[1] = kZhTabuNeverMoved;
    tabu.parameters.iteration = 10;
    ZEROHALFcutList list;
    EXPECT_EQ(ZEROHALFtabuMove(ctx.get(), &list, p.parity, p.flat.ilp(), &tabu), 0);
    EXPECT_EQ(tabu.state.members, 2);  // row 1 joined
    EXPECT_NEAR(tabu.state.slackSum, 1.65, 1e-12);
    EXPECT_EQ(tabu.state.status, 0);
    EXPECT_EQ(list.count, 0);
  }
}

// One system, one cut list: 20 separations in a row and 4 threads at once
// (each with its own context, as node tasks have) give the same cuts.
TEST(ZeroHalfTabu, OneSystemGivesOneCutList) {
  std::mt19937 gen(99);
  std::vector<System> systems;
  while (systems.size() < 2) {  // one answered by the odd cycles, one by the tabu search
    const System s = zhtest::randomSystem(gen, 4, 6, false);
    zvtest::ContextFixture ctx;
    const Prepared p(ctx.get(), s);
    ZEROHALFcutList cycles;
    ZEROHALFoddCycleSearch(ctx.get(), p.parity, p.flat.ilp(), &cycles);
    ZEROHALFcutList tabu;
    ZEROHALFtabuSearch(ctx.get(), p.parity, p.flat.ilp(), &tabu);
    const bool byCycles = cycles.count > 0;
    if (byCycles == systems.empty() && (byCycles || tabu.count > 1)) systems.push_back(s);
  }
  for (const System &s : systems) {
    zvtest::ContextFixture ctx;
    std::vector<zhtest::Cut> first;
    ASSERT_EQ(zhtest::separate(ctx.get(), s, &first), 1);
    for (int k = 0; k < 20; ++k) {
      std::vector<zhtest::Cut> again;
      zhtest::separate(ctx.get(), s, &again);
      EXPECT_EQ(again, first);
    }
    std::vector<std::vector<zhtest::Cut>> byThread(4);
    std::vector<std::thread> threads;
    for (auto &cuts : byThread) {
      threads.emplace_back([&s, &cuts] {
        zvtest::ContextFixture own;
        for (int k = 0; k < 5; ++k) zhtest::separate(own.get(), s, &cuts);
      });
    }
    for (std::thread &t : threads) t.join();
    for (const auto &cuts : byThread) EXPECT_EQ(cuts, first);
  }
}

}  // namespace
