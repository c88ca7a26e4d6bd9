// New-point handling of the barrier iteration: the host's routine sees each
// accepted iterate, and a negative answer ends the run (-504 for a stop,
// -500 otherwise).
#include <gtest/gtest.h>

#include <string>

#include "interior/barrier_script.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierScript;
using zvtest::ContextFixture;

struct Answer {
  int code;
  int calls = 0;
};

int newPoint(ZV_context_ptr, const double *, const double *, void *user) {
  Answer *a = static_cast<Answer *>(user);
  ++a->calls;
  return a->code;
}

TEST(BarrierNewPoint, HostRoutineAnswerDecidesTheRun) {
  struct Case {
    int answer;
    int rc;
    int calls;
  };
  for (const Case &c : {Case{0, 0, 3}, Case{-504, -504, 1}, Case{-7, -500, 1}}) {
    SCOPED_TRACE(c.answer);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    Answer answer{c.answer};
    ASSERT_EQ(ZV_set_newpt_callback(zc.get(), newPoint, &answer), 0);
    zvtest::OutputCapture out(zc.get());
    BarrierScript script;
    script.stopAt = 3;
    EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_OUTLEV, 1}}), c.rc);
    // The start point is no new point; the run ends at the first stop.
    EXPECT_EQ(answer.calls, c.calls);
    EXPECT_EQ(out.text().find("User's newpoint operation failed.") != std::string::npos, c.rc == -500);
  }
}

struct HookCalls {
  int calls = 0;
  const double *x = nullptr;
};

void iterationHook(ZV_context *zc, const double *x, const double *, void *user) {
  HookCalls *h = static_cast<HookCalls *>(user);
  ++h->calls;
  EXPECT_EQ(x, zc->app_x);
  h->x = x;
}

// The parent's hook sees every end of an iteration, the start included.
TEST(BarrierNewPoint, IterationHookRunsAtEveryIterationEnd) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  HookCalls hook;
  zc->iterationHook = iterationHook;
  zc->iterationHookUserParams = &hook;
  BarrierScript script;
  script.stopAt = 2;
  EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script), 0);
  EXPECT_EQ(hook.calls, 3);
  EXPECT_NE(hook.x, nullptr);
}

}  // namespace
