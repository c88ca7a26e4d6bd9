// Set-up of the BLAS layer's back end: the selection rules, the run-time
// library and its fallbacks, release, and the debug timing of the layer.
#include <dlfcn.h>
#include <omp.h>

#include <cstring>
#include <string>

#include "blas_test_support.h"

namespace {

// Drives the back-end set-up through a context's options and observes three things: the selection
// and table it stores, the text it prints, and which code then serves a call. Tests set the
// options, run setUp, and probe with a NaN or with a call counter kept inside the stub libraries.
// The blasSetUp flag makes later set-ups do nothing, so a test that changes options and wants them
// applied must clear it first. The last test turns to the timing that the debug option switches
// on.
const double kNaN = std::nan("");

// The built-in dnrm2 maps a NaN to 1e100; the platform CBLAS does not. The
// result tells which code ran.
bool ranBuiltInNrm2(ZV_context *zc) {
  const double x[2] = {kNaN, 1.0};
  // A NaN result compares unequal to everything, so a back end that passes the NaN on gives false
  // here.
  return blasDnrm2(zc, 2, x, 1) == 1e100;
}

class BlasSetUp : public ::testing::Test {
 protected:
  zvtest::ContextFixture fixture_;
  // Must be declared after fixture_, whose context it uses: members are built in this order and
  // destroyed in reverse.
  zvtest::OutputCapture out_{fixture_.get()};
  ZV_context *zc() { return fixture_.get(); }

  void setOptions(int blasoption, const char *lib, int debug = 0) {
    zc()->options.blasoption = blasoption;
    // The context holds a heap copy of the name, so the old one is freed and the new one
    // duplicated. lib must therefore not point at the context's present string, which is gone
    // before the copy is made.
    std::free(zc()->options.blasoptionlib);
    zc()->options.blasoptionlib = lib != nullptr ? strdup(lib) : nullptr;
    zc()->options.debug = debug;
  }
  // Called by the tests themselves, after setOptions; GoogleTest's own hook is SetUp with a
  // capital S.
  void setUp() {
    openBlasLibrary(zc(), &zc()->blasSelection, zc()->options.blasoptionlib, &zc()->blasSetUp,
                    &zc()->blasTable);
  }
  // The counter of calls of the opened stub library.
  int stubCalls() {
    // Needs a set-up that has opened one of the stub libraries, since both the table and the
    // symbol are used without a check. Tests compare differences of the counter, not its absolute
    // value.
    void *handle = zc()->blasTable->entries[BLAS_ENTRY_HANDLE];
    return *static_cast<int *>(dlsym(handle, "zv_stub_calls"));
  }
};

TEST_F(BlasSetUp, BeforeTheFirstSetUpEverythingIsBuiltIn) {
  setOptions(1, nullptr);
  // Even with the selection set by hand, calls stay built-in until the set-up has run.
  zc()->blasSelection = 1;
  EXPECT_TRUE(ranBuiltInNrm2(zc()));
  setUp();
  EXPECT_EQ(zc()->blasSetUp, 1);
  EXPECT_FALSE(ranBuiltInNrm2(zc()));
}

TEST_F(BlasSetUp, SelectionRules) {
  struct Case {
    int option;
    const char *lib;
    int selection;
    bool builtIn;
    std::string output;
  } cases[] = {
      {-1, nullptr, 1, false, ""},
      {0, nullptr, 0, true, ""},
      {1, nullptr, 1, false, ""},
      {3, nullptr, 3, true, ""},
      {4, nullptr, 1, false,
       "WARNING: Apple Accelerate not available on this platform (blasoption=4).\n"
       "         Changing blasoption to 1.\n"},
      {2, nullptr, 0, true,
       "WARNING: Option blasoption=2 but blasoptionlib not specified.\n"
       "         Changing blasoption to 0.\n"},
      {2, "", 0, true,
       "WARNING: Option blasoption=2 but blasoptionlib not specified.\n"
       "         Changing blasoption to 0.\n"},
      {2, "/nonexistent/libnoblas.so", 0, true,
       "WARNING: Failed to load BLAS library '/nonexistent/libnoblas.so'.\n"
       "         Changing blasoption to 0.\n"},
  };
  for (const Case &c : cases) {
    setOptions(c.option, c.lib);
    // Without this the second case would keep the first one's selection and print nothing.
    zc()->blasSetUp = 0;
    out_.clear();
    setUp();
    EXPECT_EQ(zc()->blasSelection, c.selection) << "blasoption " << c.option;
    EXPECT_EQ(out_.text(), c.output) << "blasoption " << c.option;
    EXPECT_EQ(ranBuiltInNrm2(zc()), c.builtIn) << "blasoption " << c.option;
    // A table exists whenever option 2 was asked for, even if the name was missing or the load
    // failed and the selection fell back to 0.
    EXPECT_EQ(zc()->blasTable != nullptr, c.option == 2) << "blasoption " << c.option;
  }
}

TEST_F(BlasSetUp, SetUpRunsOnceUntilCleared) {
  setOptions(4, nullptr);
  setUp();
  out_.clear();
  // The first call printed the warning for option 4; the second finds the flag set and stays
  // silent.
  setUp();
  EXPECT_EQ(out_.text(), "");
  // A failed load is not retried either.
  setOptions(2, "/nonexistent/libnoblas.so");
  zc()->blasSetUp = 0;
  setUp();
  out_.clear();
  setUp();
  EXPECT_EQ(out_.text(), "");
  EXPECT_EQ(zc()->blasSelection, 0);
}

TEST_F(BlasSetUp, DebugTraceOfAFailedOpen) {
  setOptions(2, "/nonexistent/libnoblas.so", 2);
  setUp();
  const std::string &t = out_.text();
  // Position 0 means the trace line comes before any other output.
  EXPECT_EQ(t.find("--- Debug: dynamically loading library '/nonexistent/libnoblas.so'\n"), 0u);
  // Just the start of the loader's message is matched, because the rest is the system's own
  // wording.
  EXPECT_NE(t.find("--- Debug: dlerror(): /nonexistent/libnoblas.so: cannot open"),
            std::string::npos);
  EXPECT_NE(t.find("WARNING: Failed to load BLAS library"), std::string::npos);
}

TEST_F(BlasSetUp, SystemBlasWithoutTheRoutinesFallsBack) {
  setOptions(2, "libopenblas.so.0", 2);
  setUp();
  const std::string &t = out_.text();
  EXPECT_NE(t.find("--- Debug: loaded 'libopenblas.so.0'\n"), std::string::npos);
  EXPECT_NE(t.find("--- Debug: failed to find 'ZV_dasum' in 'libopenblas.so.0'\n"),
            std::string::npos);
  EXPECT_NE(t.find("--- Debug: failed to find 'ZV_dsyrk' in 'libopenblas.so.0'\n"),
            std::string::npos);
  EXPECT_EQ(t.find("ZV_idamax"), std::string::npos);  // not required
  EXPECT_NE(t.find("WARNING: Failed to load all BLAS functions in library 'libopenblas.so.0'.\n"
                   "         Missing BLAS functions will use Zorvan internal BLAS.\n"),
            std::string::npos);
  // The library did open, so the selection stays 2 and the handle is kept. Each routine it lacks
  // falls back by itself, as the probe shows.
  EXPECT_EQ(zc()->blasSelection, 2);
  EXPECT_NE(zc()->blasTable->entries[BLAS_ENTRY_HANDLE], nullptr);
  EXPECT_TRUE(ranBuiltInNrm2(zc()));
}

TEST_F(BlasSetUp, CompleteLibraryServesEveryRoutine) {
  // A library without idamax still counts as complete: it loads with no warning.
  for (const char *lib : {ZV_STUB_BLAS_FULL, ZV_STUB_BLAS_NO_IDAMAX}) {
    setOptions(2, lib);
    zc()->blasSetUp = 0;
    out_.clear();
    setUp();
    EXPECT_EQ(out_.text(), "") << lib;
    EXPECT_EQ(zc()->blasSelection, 2);
    EXPECT_FALSE(ranBuiltInNrm2(zc()));
    // Taken after the probe above, which may already have raised the counter.
    const int before = stubCalls();
    const int m = 2, one = 1;
    const double a[4] = {1, 2, 3, 4}, alpha = 1.0, beta = 0.0;
    double c[4];
    blasDgemm(zc(), 1, 1, &m, &m, &m, &alpha, a, &m, a, &m, &beta, c, &m);
    blasDgemv(zc(), 1, &m, &m, &alpha, a, &m, a, &one, &beta, c, &one);
    EXPECT_EQ(stubCalls(), before + 2);
    // The columns of a are (1, 2) and (3, 4). Multiplying by x = (1, 2) gives 1 + 6 = 7 and 2 + 8
    // = 10, which equals the first column of the matrix product before it.
    EXPECT_EQ(c[0], 7.0);
    EXPECT_EQ(c[1], 10.0);
  }
}

TEST_F(BlasSetUp, MissingGemmRunsBuiltInForThatRoutineOnly) {
  setOptions(2, ZV_STUB_BLAS_NO_DGEMM);
  setUp();
  EXPECT_EQ(out_.text(), std::string("WARNING: Failed to load all BLAS functions in library '") +
                             ZV_STUB_BLAS_NO_DGEMM +
                             "'.\n         Missing BLAS functions will use Zorvan internal BLAS.\n");
  EXPECT_EQ(zc()->blasSelection, 2);
  // The empty entry is what sends this one routine to the built-in code while the others still use
  // the library.
  EXPECT_EQ(zc()->blasTable->entries[BLAS_ENTRY_DGEMM], nullptr);
  const int before = stubCalls();
  const int m = 2;
  const double a[4] = {1, 2, 3, 4}, alpha = 1.0, beta = 0.0;
  double c[4];
  blasDgemm(zc(), 1, 1, &m, &m, &m, &alpha, a, &m, a, &m, &beta, c, &m);
  EXPECT_EQ(stubCalls(), before);
  // Row (2, 4) times column (3, 4) is 6 + 16 = 22, so the built-in code did the work that the
  // counter did not see.
  EXPECT_EQ(c[3], 22.0);
  EXPECT_EQ(blasDdot(zc(), 4, a, 1, a, 1), 30.0);
  EXPECT_EQ(stubCalls(), before + 1);
}

TEST_F(BlasSetUp, SettingUpAgainReplacesTheTable) {
  setOptions(2, ZV_STUB_BLAS_FULL);
  setUp();
  ASSERT_NE(zc()->blasTable, nullptr);
  setOptions(1, nullptr);
  zc()->blasSetUp = 0;
  setUp();
  // Moving to option 1 must drop the old table as well as change the selection.
  EXPECT_EQ(zc()->blasTable, nullptr);
  EXPECT_EQ(zc()->blasSelection, 1);
  closeBlasLibrary(&zc()->blasTable);  // nothing to close
  setOptions(2, ZV_STUB_BLAS_FULL);
  zc()->blasSetUp = 0;
  setUp();  // released with the context
  EXPECT_NE(zc()->blasTable, nullptr);
}

TEST_F(BlasSetUp, DebugTimingCountsEveryCall) {
  // At this size dgemm performs 27 million multiply-adds, enough for the measured time to be above
  // zero.
  const int n = 300, one = 1;
  std::mt19937_64 rng(3);
  const auto a = blastest::randomVector(rng, size_t(n) * n);
  std::vector<double> c(size_t(n) * n);
  const double alpha = 1.0, beta = 0.0;
  TimerBlock *tb = zc()->timers;

  blasDdot(zc(), n, a.data(), 1, a.data(), 1);
  EXPECT_EQ(zc()->blasCallCount, 0);  // debug 0: nothing timed
  EXPECT_EQ(tb->wallTotal[8], 0.0f);

  zc()->options.debug = 1;
  blasDgemm(zc(), 1, 1, &n, &n, &n, &alpha, a.data(), &n, a.data(), &n, &beta, c.data(), &n);
  EXPECT_EQ(zc()->blasCallCount, 1);
  EXPECT_GT(tb->wallTotal[8], 0.0f);
  blasIdamax(zc(), n, a.data(), 1);
  blasDgemv(zc(), 1, &n, &n, &alpha, a.data(), &n, a.data(), &one, &beta, c.data(), &one);
  // One dgemm, one idamax and one dgemv make three.
  EXPECT_EQ(zc()->blasCallCount, 3);
  // Quick returns are not counted; a call with a bad argument is counted
  // and its time dropped.
  blasDdot(zc(), 0, a.data(), 1, a.data(), 1);
  EXPECT_EQ(zc()->blasCallCount, 3);
  const float total = tb->wallTotal[8];
  blasDgemv(zc(), 7, &n, &n, &alpha, a.data(), &n, a.data(), &one, &beta, c.data(), &one);
  EXPECT_EQ(zc()->blasCallCount, 4);
  // Exact equality holds because nothing is added to the total for a refused call.
  EXPECT_EQ(tb->wallTotal[8], total);
  // Concurrent callers on one context lose no counts.
#pragma omp parallel for num_threads(4)
  for (int i = 0; i < 400; ++i) blasDdot(zc(), 8, a.data(), 1, a.data(), 1);
  // Four calls before the loop plus 400 inside it; an unsynchronised increment could come out
  // lower.
  EXPECT_EQ(zc()->blasCallCount, 404);
}

}  // namespace
