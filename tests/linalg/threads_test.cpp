/*
 * Checks how the set-up turns options, model size and processor count into OpenMP, BLAS and
 * code-branch settings, and how processor details are detected and logged. The set-up tests fill
 * in the context, call setUp, then compare its message and the settings read back from OpenMP,
 * OpenBLAS and the MKL service record. Options persist from one setUp call to the next within a
 * test, so later steps build on earlier ones. Because these settings outlive a test, the fixture
 * saves them on entry and puts them back at the end.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cblas.h>

#include <cstring>
#include <string>

#include "linalg/cpu_info.h"
#include "linalg/threads.h"
#include "platform/mkl/mkl_service.h"
#include "support/test_support.h"

namespace {

// Keeps the process-wide OpenMP and BLAS thread settings of the test program.
class ThreadSetup : public ::testing::Test {
 protected:
  // zc is declared ahead of the saved counts and is therefore built first; the options are then
  // set so that each test begins from the automatic thread and platform choice.
  ThreadSetup()
      : maxThreads_(omp_get_max_threads()),
        dynamic_(omp_get_dynamic()),
        levels_(omp_get_max_active_levels()),
        blasThreads_(openblas_get_num_threads()) {
    SolverOptions &o = zc->options;
    o.numthreads = -1;
    o.cpuplatform = -1;
    o.mip_relaxable = 1;
  }
  ~ThreadSetup() override {
    omp_set_num_threads(maxThreads_);
    omp_set_dynamic(dynamic_);
    omp_set_max_active_levels(levels_);
    MKL_Domain_Set_Num_Threads(0, MKL_DOMAIN_BLAS);
    MKL_Domain_Set_Num_Threads(0, MKL_DOMAIN_PARDISO);
    // Comes last so that the domain resets above cannot change the restored count.
    openblas_set_num_threads(blasThreads_);
  }

  // Runs a fresh set-up and returns what it printed.
  std::string setUp(int32_t processors) {
    zvtest::OutputCapture out(zc.get());
    // Without clearing the flag, a second call on the same context would change nothing and print
    // nothing.
    zc->threadSetupDone = 0;
    initThreadingWithProcessors(zc.get(), &zc->threadSetupDone, processors);
    return out.text();
  }

  zvtest::ContextFixture zc;

 private:
  int maxThreads_, dynamic_, levels_, blasThreads_;
};

TEST_F(ThreadSetup, AutomaticCountFollowsTheModelSize) {
  struct Case {
    int32_t n, m, processors;
    int threads;
    const char *message;
  };
  // 6000 + 4000 = 10000 gets several threads where 9999 gets one; the count is then the processors
  // capped at 16, so 32 gives 16, 6 gives 6, and 0 still gives 1.
  const Case cases[] = {
      {6000, 4000, 32, 16, "Zorvan using up to 16 threads.\n"},
      {6000, 3999, 32, 1, "Zorvan using 1 thread.\n"},
      {6000, 4000, 6, 6, "Zorvan using up to 6 threads.\n"},
      {6000, 4000, 0, 1, "Zorvan using 1 thread.\n"},
  };
  for (const Case &c : cases) {
    zc->app_n = c.n;
    zc->app_m = c.m;
    EXPECT_EQ(setUp(c.processors), c.message) << c.n << "+" << c.m << " on " << c.processors;
    EXPECT_EQ(zc->threadsInUse, c.threads);
    EXPECT_EQ(omp_get_max_threads(), c.threads);
    EXPECT_EQ(mklServiceRecord().globalThreads, c.threads);
    EXPECT_EQ(zc->threadSetupDone, 1);
    EXPECT_EQ(omp_get_dynamic(), 0);
    EXPECT_EQ(omp_get_max_active_levels(), 1);
    EXPECT_EQ(mklServiceRecord().dynamic, 0);
  }
}

TEST_F(ThreadSetup, SecondCallOnTheSameModelChangesNothing) {
  zc->app_n = 6000;
  zc->app_m = 4000;
  setUp(32);
  CpuInfo *cpu = zc->cpuInfo;
  ASSERT_NE(cpu, nullptr);
  zc->options.numthreads = 3;
  // A marker value: surviving as 7 shows that the second call did no work, while a real run sets
  // it to 1.
  zc->findiffThreadsUsed = 7;
  zvtest::OutputCapture out(zc.get());
  initThreadingWithProcessors(zc.get(), &zc->threadSetupDone, 32);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->threadsInUse, 16);
  EXPECT_EQ(omp_get_max_threads(), 16);
  EXPECT_EQ(zc->findiffThreadsUsed, 7);
  EXPECT_EQ(zc->cpuInfo, cpu);
  // Once the model is made again the set-up runs again.
  EXPECT_EQ(setUp(32), "Zorvan using up to 3 threads.\n");
  EXPECT_EQ(zc->findiffThreadsUsed, 1);
  EXPECT_EQ(zc->cpuInfo, cpu);
}

TEST_F(ThreadSetup, InnerThreadCountsReachTheMathLibrary) {
  zc->options.numthreads = 4;
  zc->options.blas_numthreads = 6;
  // The message names the largest count, 6 for BLAS, while OpenMP itself stays at 4.
  EXPECT_EQ(setUp(32), "Zorvan using up to 6 threads.\n");
  EXPECT_EQ(omp_get_max_threads(), 4);
  EXPECT_EQ(zc->threadsInUse, 4);
  MklServiceRecord mkl = mklServiceRecord();
  EXPECT_EQ(mkl.domainThreads[MKL_DOMAIN_BLAS], 6);
  EXPECT_EQ(mkl.globalThreads, 4);
  EXPECT_EQ(openblas_get_num_threads(), 6);  // the domain's own count outranks the global one

  zc->options.blas_numthreads = 0;
  // With the BLAS count back at 0, this choice sends the 5 threads to the PARDISO domain and makes
  // the printed maximum 5 instead of 4.
  zc->options.linsolver = 6;
  zc->options.linsolver_numthreads = 5;
  EXPECT_EQ(setUp(32), "Zorvan using up to 5 threads.\n");
  EXPECT_EQ(mklServiceRecord().domainThreads[MKL_DOMAIN_PARDISO], 5);
}

TEST_F(ThreadSetup, TreeRunsAndOuterParallelRuns) {
  zc->integerModel = 1;
  zc->options.mip_method = 0;  // auto with relaxable integers: a tree run
  zc->app_n = 10;
  // A tree run prints nothing and reports 1 in threadsInUse, though OpenMP gets all 4 processors.
  EXPECT_EQ(setUp(4), "");
  EXPECT_EQ(omp_get_max_threads(), 4);
  EXPECT_EQ(zc->threadsInUse, 1);
  zc->options.mip_numthreads = 3;
  EXPECT_EQ(setUp(64), "");
  EXPECT_EQ(omp_get_max_threads(), 3);
  zc->options.mip_numthreads = 0;
  EXPECT_EQ(setUp(64), "");
  // With no explicit count, 64 processors give 8 threads here, not the 16 of the size-based
  // choice.
  EXPECT_EQ(omp_get_max_threads(), 8);

  // The classic methods run on one thread, with a multistart asked for too.
  zc->options.mip_multistart = 1;
  for (int method : {2, 4}) {
    zc->options.mip_method = method;
    EXPECT_EQ(setUp(64), "Zorvan using 1 thread.\n") << method;
    EXPECT_EQ(omp_get_max_threads(), 1) << method;
  }
  zc->options.mip_method = 0;
  zc->options.mip_multistart = 0;

  // Not relaxable and MISQP-like: a multistart with its own count.
  zc->options.mip_relaxable = 0;
  zc->options.mip_multistart = 1;
  zc->options.ms_numthreads = 5;
  EXPECT_EQ(setUp(64), "Zorvan using up to 5 threads.\n");
  EXPECT_EQ(omp_get_max_threads(), 5);

  // A tuner run: many automatic threads, but the math library on one, and
  // none when an inner component has its own count.
  zc->integerModel = 0;
  zc->options.ms_numthreads = 0;
  zc->options.tuner = 1;
  EXPECT_EQ(setUp(12), "Zorvan using up to 12 threads.\n");
  EXPECT_EQ(mklServiceRecord().globalThreads, 1);
  zc->options.conic_numthreads = 2;
  zc->options.bar_conic_enable = -1;
  EXPECT_EQ(setUp(12), "Zorvan using 1 thread.\n");
}

TEST_F(ThreadSetup, CodeBranchFollowsCpuplatform) {
  const std::pair<int32_t, int> cases[] = {{1, 3}, {2, 4}, {3, 9}, {4, 10}, {5, 12}};
  for (const auto &c : cases) {
    zc->options.cpuplatform = c.first;
    setUp(2);
    EXPECT_EQ(mklServiceRecord().cbwrBranch, c.second) << "cpuplatform " << c.first;
  }
  zc->options.cpuplatform = -1;
  setUp(2);
  // The automatic branch is capped at 10; a higher one reported by the library is lowered to that.
  EXPECT_EQ(zc->cpuInfo->branch, std::min(MKL_CBWR_Get_Auto_Branch(), 10));
  EXPECT_EQ(mklServiceRecord().cbwrBranch, zc->cpuInfo->branch);
}

TEST(CpuInfo, DescribesTheProcessor) {
  zvtest::ContextFixture zc;
  CpuInfo info{};
  EXPECT_EQ(detectCpu(zc.get(), &info), omp_get_num_procs());
  EXPECT_EQ(info.numProcessors, omp_get_num_procs());
  EXPECT_EQ(std::strlen(info.vendor) <= 12, true);
  EXPECT_EQ(info.isIntel, isIntelCpu());
  EXPECT_EQ(info.isAMD, isAmdCpu());
  EXPECT_FALSE(info.isIntel && info.isAMD);
  for (int32_t flag : {info.hyperThreaded, info.sse, info.sse2, info.sse3, info.sse41, info.sse42, info.avx,
                       info.avx2}) {
    EXPECT_TRUE(flag == 0 || flag == 1);
  }
#if defined(__x86_64__)
  EXPECT_EQ(std::strlen(info.vendor), 12u);
  EXPECT_EQ(info.sse2, 1);  // every x86-64 processor has it
  EXPECT_EQ(info.avx2, __builtin_cpu_supports("avx2") ? 1 : 0);
#endif
  // A later detection (the features are read once per process) gives the
  // same description and leaves the caller's branch alone.
  CpuInfo again{};
  again.branch = 7;
  detectCpu(zc.get(), &again);
  EXPECT_EQ(again.branch, 7);
  // The comparison is bytewise, so the one field that detection leaves to the caller must be made
  // equal first.
  again.branch = info.branch;
  EXPECT_EQ(std::memcmp(&again, &info, sizeof info), 0);

  zvtest::OutputCapture out(zc.get());
  logCpuInfo(zc.get());
  const std::string dashes = "---------------------------------------\n";
  // A backward search from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(out.text().rfind(dashes + "CPU Information\nvendor: " + info.vendor + "\n", 0), 0u);
  EXPECT_NE(out.text().find("Number of processors = " + std::to_string(info.numProcessors) + "\n"),
            std::string::npos);
  EXPECT_EQ(out.text().substr(out.text().size() - dashes.size()), dashes);
}

TEST(CountOmpThreads, IsTheDefaultTeamSize) {
  // The team size outlives the test, so it is restored for the tests that follow.
  const int saved = omp_get_max_threads();
  omp_set_num_threads(3);
  EXPECT_EQ(countOmpThreads(), 3);
  omp_set_num_threads(saved);
  EXPECT_GE(countOmpThreads(), 1);
}

}  // namespace
