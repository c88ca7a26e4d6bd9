/*
 * Exercises creating, clearing and releasing contexts, with attention to what outlives a single
 * context. Creation is cut short at successive allocations to show that nothing stays counted as
 * live. Releases are checked against the process-wide live count and the counters of the math
 * library service, which decide when library buffers are freed and when the library is finalised.
 * Ownership is tested by filling many members and releasing them through both release functions.
 */
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "context/alloc.h"
#include "context/lifecycle.h"
#include "lp/clp_handle.h"
#include "platform/mkl/mkl_service.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "support/test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

TEST(Lifecycle, FreeResetsTheHandleAndASecondFreeIsSilent) {
  ZV_context *zc = nullptr;
  ASSERT_EQ(ZV_new(&zc), 0);
  zc->stickyError = 1;  // a context that refuses every call can still be released
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(ZV_free(&zc), 0);
  EXPECT_EQ(zc, nullptr);
  // The first release set the handle to null, so this call sees a valid address holding no
  // context. That returns -516 without printing, whereas a null address prints a warning.
  EXPECT_EQ(ZV_free(&zc), -516);
  EXPECT_EQ(ZVL_free(&zc), -516);
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(Lifecycle, NullAddressIsReportedOnStandardOutput) {
  const struct {
    int (*release)(ZV_context_ptr *);
    const char *warning;
  } cases[] = {
      {ZV_free, "WARNING: ZV_free() was passed a NULL handle (pointer to pointer).\n"},
      {ZVL_free, "WARNING: ZV_free()/ZVL_free() was passed a NULL handle (pointer to pointer).\n"},
  };
  for (const auto &c : cases) {
    CaptureStdout();
    EXPECT_EQ(c.release(nullptr), -516);
    EXPECT_EQ(GetCapturedStdout(), c.warning);
  }
  EXPECT_EQ(ZV_new(nullptr), -516);
}

TEST(Lifecycle, FailedCreationLeavesNoLiveContext) {
  // Allocation 0 is the context block, 1 its timer block, 2 the model.
  for (long allowed : {0L, 1L, 2L}) {
    SCOPED_TRACE(allowed);
    ZV_context *zc = nullptr;
    CaptureStdout();
    {
      // The failure is confined to this block, so later iterations and the checks after it
      // allocate normally again.
      const zvtest::ForcedAllocationFailure failure(allowed);
      EXPECT_EQ(ZV_new(&zc), -503);
    }
    // The text is not compared, but the capture has to be ended: googletest aborts if a second
    // capture of the same stream starts while one is active.
    GetCapturedStdout();
    EXPECT_EQ(zc, nullptr);
    EXPECT_EQ(liveContextCount(), 0);
  }
  CaptureStdout();
  {
    const zvtest::ForcedAllocationFailure failure(1);
    EXPECT_EQ(ZVL_new(), nullptr);
  }
  EXPECT_EQ(GetCapturedStdout(), "Out of memory -- cannot create Zorvan solver instance.\n");
  EXPECT_EQ(liveContextCount(), 0);
}

TEST(Lifecycle, PlatformLibraryIsFinalisedOnlyWithTheLastLiveContext) {
  // Finalisation depends on how many contexts live in the whole process, so a context left over
  // from another test would spoil every count below.
  ASSERT_EQ(liveContextCount(), 0) << "another test left a context alive";
  ZV_context *first = nullptr;
  ZV_context *second = nullptr;
  ASSERT_EQ(ZV_new(&first), 0);
  ASSERT_EQ(ZV_new(&second), 0);
  // A clone of `first`: it belongs to first's family and keeps the buffers.
  ZV_context *clone = nullptr;
  ASSERT_EQ(ZV_new(&clone), 0);
  clone->rootContext = first;
  clone->freeMklBuffers = 0;

  // The service counters accumulate over the process, so the checks compare against this starting
  // point and not against zero.
  const MklServiceRecord start = mklServiceRecord();
  ASSERT_EQ(ZV_free(&clone), 0);
  EXPECT_EQ(mklServiceRecord().finalizeCalls, start.finalizeCalls);
  EXPECT_EQ(mklServiceRecord().freeBuffersCalls, start.freeBuffersCalls);

  ASSERT_EQ(ZV_free(&first), 0);  // `second` still uses the library
  EXPECT_EQ(mklServiceRecord().finalizeCalls, start.finalizeCalls);
  // This root context kept freeMklBuffers at its creation value of 1, so its release frees the
  // buffers once, unlike the clone's.
  EXPECT_EQ(mklServiceRecord().freeBuffersCalls, start.freeBuffersCalls + 1);

  ZV_context *older = ZVL_new();
  ASSERT_NE(older, nullptr);
  ASSERT_EQ(ZV_free(&second), 0);  // `older` still lives
  EXPECT_EQ(mklServiceRecord().finalizeCalls, start.finalizeCalls);
  ASSERT_EQ(ZVL_free(&older), 0);  // the older release never finalises
  EXPECT_EQ(mklServiceRecord().finalizeCalls, start.finalizeCalls);
  // Three releases freed buffers: first, second and older. The clone did not, because its flag was
  // cleared.
  EXPECT_EQ(mklServiceRecord().freeBuffersCalls, start.freeBuffersCalls + 3);

  ZV_context *last = nullptr;
  ASSERT_EQ(ZV_new(&last), 0);
  ASSERT_EQ(ZV_free(&last), 0);
  // An ordinary context that is the last one alive finalises the library, which the older release
  // did not do in the same position.
  EXPECT_EQ(mklServiceRecord().finalizeCalls, start.finalizeCalls + 1);
  EXPECT_EQ(liveContextCount(), 0);
}

template <typename T>
T *block(ZV_context *zc, size_t count) {
  void *p = nullptr;
  allocBytes(zc, &p, sizeof(T) * count);
  return static_cast<T *>(p);
}

// These strings come from malloc through strdup, not from allocBytes as the blocks do.
char *text(const char *s) { return strdup(s); }

// Fills members of every release group; the leak checker of the sanitizer
// build reports whatever the release misses.
void fillOwnedMembers(ZV_context *zc) {
  // The counts match the lengths of the name arrays filled below: two, one and one.
  zc->app_n = 2;
  zc->app_m = 1;
  zc->app_ncc = 1;
  zc->options.outdir = text("dir/");
  zc->options.cplexlibname = text("libcplex.so");
  zc->options.tuner_optionsfile = text("tuner.opt");
  zc->options.debugoptionsname = text("debug.json");
  zc->app_x = block<double>(zc, 2);
  zc->app_jacRowStarts = block<int64_t>(zc, 2);
  zc->app_jacSources = block<char>(zc, 2);
  zc->app_xNames = block<char *>(zc, 2);
  zc->app_xNames[1] = text("x1");
  zc->app_cNames = block<char *>(zc, 1);
  zc->app_cNames[0] = text("c0");
  zc->app_ccNames = block<char *>(zc, 1);
  zc->app_ccNames[0] = text("cc0");
  zc->objName = text("obj");
  zc->nSavedPoints = 2;
  // Saved points are owned on two levels: the pointer array and a separate block for each of its
  // nSavedPoints entries.
  zc->app_savedPoints = block<double *>(zc, 2);
  zc->app_savedPoints[0] = block<double>(zc, 2);
  zc->app_savedPoints[1] = block<double>(zc, 2);
  zc->pre_x = block<double>(zc, 2);
  zc->app_cPresolveIndex = block<int32_t>(zc, 1);
  zc->bestFeasX = block<double>(zc, 2);
  zc->app_xScaleFactors = block<double>(zc, 2);
  zc->app_xBasisStatus = block<int32_t>(zc, 2);
  zc->rsd_jacIndexRsds = block<int64_t>(zc, 1);
  zc->lsq_hessCols = block<int64_t>(zc, 1);
  // Filling a slot other than the first exposes a release that frees just the start of the array.
  zc->ma27IW[3] = block<int64_t>(zc, 4);
  resizeLinearTerms(zc, &newPresolveLinearTerms(zc)->terms, 3);
  zc->evalLinearRecord = block<LinearTermList>(zc, 1);
  resizeLinearTerms(zc, zc->evalLinearRecord, 2);
  // The two model handles and the JSON object are created by other libraries' own constructors, so
  // releasing them takes more than freeing one block.
  zc->lpClpHandle = clpcNewModel();
  zc->lp2ClpHandle = clpcNewModel();
  zc->jsonReport = cJSON_CreateObject();
  cJSON_AddNumberToObject(static_cast<cJSON *>(zc->jsonReport), "Value", 1.0);
  zc->tunerOptionSets = reinterpret_cast<TunerOptionSets *>(block<char>(zc, 32));
}

TEST(Lifecycle, ReleaseFreesEverythingTheContextOwns) {
  ZV_context *zc = nullptr;
  ASSERT_EQ(ZV_new(&zc), 0);
  fillOwnedMembers(zc);
  EXPECT_EQ(ZV_free(&zc), 0);
  // The older release of a context made by ZV_new releases its model too.
  ASSERT_EQ(ZV_new(&zc), 0);
  fillOwnedMembers(zc);
  EXPECT_EQ(ZVL_free(&zc), 0);
}

TEST(Lifecycle, ClearSolveWorkTouchesOnlyTheSolveWorkArea) {
  zvtest::ContextFixture zc;
  // Values are planted on both sides of the boundary: the first three members lie in the solve
  // work area and must become zero, while app_n and negPivotLimit lie outside it and must survive.
  zc->returnCode = -401;
  zc->solveState = 5;
  zc->nSavedPoints = 3;
  zc->app_n = 7;
  zc->negPivotLimit = 9;
  clearSolveWork(zc.get());
  EXPECT_EQ(zc->returnCode, 0);
  EXPECT_EQ(zc->solveState, 0);
  EXPECT_EQ(zc->nSavedPoints, 0);
  EXPECT_EQ(zc->app_n, 7);
  EXPECT_EQ(zc->negPivotLimit, 9);
  EXPECT_EQ(zc->magic, ZV_CONTEXT_MAGIC);
}

}  // namespace
