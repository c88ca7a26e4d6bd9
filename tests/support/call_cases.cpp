/*
 * Drives tables of calls through one pattern: empty the captured output, make the call, then
 * compare code, message and error record, tagging failures with the case's name. Builder cases
 * each get a new context, since their error sticks; query cases share one.
 */
#include "support/call_cases.h"

#include <gtest/gtest.h>

namespace zvtest {

void expectBuilderErrors(const std::vector<CallCase> &cases, const std::function<void(ZV_context *)> &setUp) {
  for (const CallCase &c : cases) {
    ContextFixture zc;
    OutputCapture out(zc.get());
    setUp(zc.get());
    out.clear();
    EXPECT_EQ(c.call(zc.get()), c.code) << c.what;
    EXPECT_EQ(out.text(), c.message) << c.what;
    EXPECT_EQ(zc->returnCode, c.code) << c.what;
    EXPECT_EQ(zc->stickyError, 1) << c.what;
    EXPECT_EQ(zc->solveState, 5) << c.what;
    out.clear();
    // The sticky error answers this otherwise valid call with -515 and prints nothing.
    EXPECT_EQ(ZV_add_vars(zc.get(), 1, nullptr), -515) << c.what;
    EXPECT_EQ(out.text(), "") << c.what;
  }
}

void expectQueryErrors(ZV_context *zc, OutputCapture &out, const std::vector<CallCase> &cases) {
  // Read once, so every case must leave the state as it was before the first.
  const int solveState = zc->solveState;
  for (const CallCase &c : cases) {
    out.clear();
    EXPECT_EQ(c.call(zc), c.code) << c.what;
    EXPECT_EQ(out.text(), c.message) << c.what;
    EXPECT_EQ(zc->returnCode, c.code) << c.what;
    EXPECT_EQ(zc->stickyError, 0) << c.what;
    EXPECT_EQ(zc->solveState, solveState) << c.what;
  }
}

}  // namespace zvtest
