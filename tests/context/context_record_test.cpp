/*
 * Checks the member values a context holds straight after creation through either creation path,
 * where the per-solve work area starts in its layout, and which code the release calls return for
 * an empty handle.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "context/context.h"
#include "support/test_support.h"

namespace {

TEST(ContextRecord, NewContextHasCreationValues) {
  zvtest::ContextFixture zc;
  EXPECT_EQ(zc->magic, 0x4aec329au);
  EXPECT_EQ(zc->headerWord, -1);
  EXPECT_EQ(zc->rootContext, zc.get());
  EXPECT_EQ(zc->freeMklBuffers, 1);
  EXPECT_EQ(zc->cloneKind, 0);
  EXPECT_EQ(zc->objType, -1);
  EXPECT_EQ(zc->objScaleFactor, 1.0);
  EXPECT_EQ(zc->primalInitMissing, 1);
  EXPECT_EQ(zc->dualInitMissing, 1);
  EXPECT_EQ(zc->modelChangeLevel, 0);
  EXPECT_EQ(zc->solveState, 0);
  EXPECT_EQ(zc->newInterfaceReady, 1);
  EXPECT_EQ(zc->problemLoaded, 1);
  EXPECT_EQ(zc->actInitRadius, 10.0);
  EXPECT_NE(zc->timers, nullptr);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

TEST(ContextRecord, OlderCreationHasNoModelInterface) {
  ZV_context *zc = ZVL_new();
  ASSERT_NE(zc, nullptr);
  EXPECT_EQ(zc->newInterfaceReady, 0);
  EXPECT_EQ(zc->model, nullptr);
  EXPECT_EQ(zc->problemLoaded, 0);
  EXPECT_EQ(zc->rootContext, zc);
  EXPECT_EQ(ZVL_free(&zc), 0);
  EXPECT_EQ(zc, nullptr);
}

TEST(ContextRecord, SolveWorkAreaComesLast) {
  // Everything from solveWorkBegin on is per-solve state cleared as one range.
  EXPECT_LT(offsetof(ZV_context, negPivotLimit), offsetof(ZV_context, solveWorkBegin));
  // The solve work is cleared as one byte range, so moving a member across this boundary changes
  // whether its value survives into the next solve.
  EXPECT_GT(offsetof(ZV_context, returnCode), offsetof(ZV_context, solveWorkBegin));
  EXPECT_GT(offsetof(ZV_context, checksum), offsetof(ZV_context, app_savedPoints));
}

TEST(ContextRecord, ReleaseRejectsBadHandles) {
  // A null address and the address of a null pointer give the same code.
  EXPECT_EQ(ZV_free(nullptr), -516);
  ZV_context *none = nullptr;
  EXPECT_EQ(ZV_free(&none), -516);
  EXPECT_EQ(ZVL_free(&none), -516);
}

}  // namespace
