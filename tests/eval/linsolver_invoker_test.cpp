// The host linear-solver call: what the host sees (0-based indices, the
// arrays of each phase), what comes back, and the failure paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/linsolver_invoker.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

// Records what one call showed the host and answers with `code`, `negeig`
// and a solution of 10 + i.
struct Host {
  int code = 0;
  int32_t negeig = 2;
  // A shallow copy: after the call its pointers are good for null checks, while the index contents
  // are copied into the vectors below.
  LinsolverRequest seen{};
  std::vector<int64_t> starts;
  std::vector<int32_t> indices;
  // What the result held on entry, saved before the routine overwrites it.
  int32_t resultNegeigBefore = 0, resultReservedBefore = 0, resultSize = 0;
  bool solutionGiven = false;
};

int hostRoutine(ZV_context_ptr, LinsolverRequest *request, LinsolverResult *result, void *user) {
  Host &h = *static_cast<Host *>(user);
  h.seen = *request;
  h.starts.clear();
  h.indices.clear();
  // The set-up and release phases pass no matrix, so there is nothing to copy then.
  if (request->rowStarts != nullptr) {
    h.starts.assign(request->rowStarts, request->rowStarts + request->size + 1);
    // The last row start is the number of entries, provided the starts are 0-based: {0, 2, 3}
    // gives 3 indices. With 1-based starts this would read one index too many.
    h.indices.assign(request->indices, request->indices + request->rowStarts[request->size]);
  }
  h.resultNegeigBefore = result->negeig;
  h.resultReservedBefore = result->reserved;
  h.resultSize = result->size;
  h.solutionGiven = result->solution != nullptr;
  // Written in every phase, so the tests can see in which of them the caller's count changes.
  result->negeig = h.negeig;
  if (result->solution != nullptr) {
    for (int32_t i = 0; i < request->size; ++i) result->solution[i] = 10.0 + i;
  }
  return h.code;
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The upper triangle of [4 1; 1 -2], stored 1-based: row starts (1, 3, 4),
// columns (1, 2, 2).
struct Matrix {
  // Consecutive starts differ by the row length: 3 - 1 = 2 entries in the first row, 4 - 3 = 1 in
  // the second.
  std::vector<int64_t> starts{1, 3, 4};
  std::vector<int32_t> cols{1, 2, 2};
  std::vector<double> values{4.0, 1.0, -2.0};
};

// Calls the invoker for system 1 with size 2 and primal size 1. The right-hand side also serves as
// the solution array, so a solve overwrites it in place. The matrix values are passed whatever the
// task is.
int call(ZV_context *zc, int32_t task, Matrix &m, std::vector<double> *rhs, int32_t *negeig) {
  return invokeLinsolverCallback(zc, 1, task, 2, 1, m.cols.data(), m.starts.data(), m.values.data(),
                                 rhs != nullptr ? rhs->data() : nullptr, negeig, rhs != nullptr ? rhs->data() : nullptr);
}

TEST(LinsolverInvoker, HostSeesZeroBasedIndicesWhichComeBackOneBased) {
  // Success and two failure codes; both failures must come back as -500.
  for (int code : {0, -500, -7}) {
    for (int32_t task : {LINSOLVER_TASK_ANALYSE, LINSOLVER_TASK_FACTOR, LINSOLVER_TASK_SOLVE}) {
      SCOPED_TRACE("code " + std::to_string(code) + " task " + std::to_string(task));
      ContextFixture zc;
      Host host;
      host.code = code;
      ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), hostRoutine, &host), 0);
      // Whether a factorisation must report its inertia depends on the algorithm, so it is fixed
      // here; the host's default count of 2 meets the demand.
      zc->resolvedAlgorithm = ZV_ALG_BAR_DIRECT;
      zvtest::OutputCapture out(zc.get());
      Matrix m;
      std::vector<double> rhs{1.0, 2.0};
      // A mark that no host answer uses, so an untouched count can be recognised.
      int32_t negeig = -9;
      const int rc = call(zc.get(), task, m, task == LINSOLVER_TASK_SOLVE ? &rhs : nullptr, &negeig);
      EXPECT_EQ(rc, code == 0 ? 0 : -500);
      EXPECT_EQ(host.starts, (std::vector<int64_t>{0, 2, 3}));
      EXPECT_EQ(host.indices, (std::vector<int32_t>{0, 1, 1}));
      // Checked after failing codes too: the caller's arrays must be 1-based again on each of
      // these paths, or a later use of the matrix would read shifted indices.
      EXPECT_EQ(m.starts, (std::vector<int64_t>{1, 3, 4}));
      EXPECT_EQ(m.cols, (std::vector<int32_t>{1, 2, 2}));
      EXPECT_EQ(host.seen.phase, task);
      EXPECT_EQ(host.seen.linsysID, 1);
      EXPECT_EQ(host.seen.size, 2);
      EXPECT_EQ(host.seen.primalSize, 1);
      // call() hands over the values even for the analysis, so it is the invoker that withholds
      // them there.
      EXPECT_EQ(host.seen.values != nullptr, task != LINSOLVER_TASK_ANALYSE);
      EXPECT_EQ(host.seen.rhs != nullptr, task == LINSOLVER_TASK_SOLVE);
      EXPECT_EQ(host.solutionGiven, task == LINSOLVER_TASK_SOLVE);
      // The result starts at -1, so a host that never sets the count is taken as giving no
      // inertia.
      EXPECT_EQ(host.resultNegeigBefore, -1);
      EXPECT_EQ(host.resultReservedBefore, -1);
      EXPECT_EQ(host.resultSize, 2);
      // The factorisation's count and the solution are taken even after a failure.
      if (task == LINSOLVER_TASK_FACTOR) {
        EXPECT_EQ(negeig, 2);
      }
      if (task == LINSOLVER_TASK_SOLVE) {
        EXPECT_EQ(rhs, (std::vector<double>{10.0, 11.0}));
      }
      if (code != 0) {
        // The message carries the host's own code, such as -7, although the invoker returns -500.
        EXPECT_TRUE(has(out.text(), "ERROR: User routine for linsolver_callback returned " + std::to_string(code) +
                                        ".\n"))
            << out.text();
      }
    }
  }
}

TEST(LinsolverInvoker, OutcomesOfThePhases) {
  struct Case {
    const char *what;
    int32_t task;
    int code;
    int32_t hostNegeig;
    int algorithm;
    // False leaves the context without a routine.
    bool routine;
    int rc;
    // A host answer of -1 reaches the caller as 0, whether or not the call fails. With no routine
    // the caller's -9 stays as it was.
    int32_t negeig;  // after a factorisation
    std::vector<std::string> lines;
  };
  // The code -522 declines the system during the analysis and is passed on; in the factorisation
  // it is an ordinary failure. A count of -1 fails under algorithms 1 and 4 but is accepted under
  // 3.
  const std::vector<Case> cases{
      {"declined analysis", LINSOLVER_TASK_ANALYSE, -522, 0, 1, true, -522, 0,
       {"WARNING: User routine for linsolver_callback returned -522.\n",
        "         Using Zorvan internal linear solver for this system.\n"}},
      {"-522 outside the analysis fails", LINSOLVER_TASK_FACTOR, -522, 1, 1, true, -500, 1,
       {"ERROR: User routine for linsolver_callback returned -522.\n"}},
      {"no inertia under the direct algorithm", LINSOLVER_TASK_FACTOR, 0, -1, 1, true, -500, 0,
       {"ERROR: User routine for linsolver callback requires\n",
        "       non-negative 'negeig' value for factorization phase\n", "       when using algorithm=1.\n"}},
      {"no inertia under SQP", LINSOLVER_TASK_FACTOR, 0, -1, 4, true, -500, 0, {"when using algorithm=4.\n"}},
      {"no inertia needed by active set", LINSOLVER_TASK_FACTOR, 0, -1, 3, true, 0, 0, {}},
      {"positive code is success", LINSOLVER_TASK_FACTOR, 3, 5, 1, true, 0, 5, {}},
      {"missing routine", LINSOLVER_TASK_FACTOR, 0, 0, 1, false, -500, -9,
       {"ERROR: User routine for linsolver callback undefined.\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ContextFixture zc;
    Host host;
    host.code = c.code;
    host.negeig = c.hostNegeig;
    if (c.routine) {
      ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), hostRoutine, &host), 0);
    }
    zc->resolvedAlgorithm = c.algorithm;
    zvtest::OutputCapture out(zc.get());
    Matrix m;
    int32_t negeig = -9;
    EXPECT_EQ(call(zc.get(), c.task, m, nullptr, &negeig), c.rc);
    if (c.task == LINSOLVER_TASK_FACTOR) {
      EXPECT_EQ(negeig, c.negeig);
    }
    for (const std::string &line : c.lines) {
      EXPECT_TRUE(has(out.text(), line)) << out.text();
    }
    // An empty list means that the call must print nothing, not that the output goes unchecked.
    if (c.lines.empty()) {
      EXPECT_EQ(out.text(), "");
    }
    // Failures are reported through the return value; the context's own return code must stay
    // untouched.
    EXPECT_EQ(zc->returnCode, 0);
  }
}

TEST(LinsolverInvoker, SetUpAndReleasePassNoArrays) {
  for (int32_t task : {LINSOLVER_TASK_INIT, LINSOLVER_TASK_FREE}) {
    ContextFixture zc;
    Host host;
    ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), hostRoutine, &host), 0);
    // The count pointer is null as well, yet hostRoutine still sets result->negeig, so these
    // phases must not copy it back.
    EXPECT_EQ(invokeLinsolverCallback(zc.get(), 0, task, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(host.seen.phase, task);
    EXPECT_EQ(host.seen.linsysID, 0);
    EXPECT_EQ(host.seen.rowStarts, nullptr);
    EXPECT_EQ(host.seen.indices, nullptr);
    EXPECT_EQ(host.seen.values, nullptr);
  }
}

}  // namespace
