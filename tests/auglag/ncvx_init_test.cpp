// The start-point routine called on a finalised model: the point it writes,
// the hook it hands to the auxiliary solve, and the host's point kept when
// memory runs out anywhere in the build or the auxiliary solve.
#include <cmath>
#include <vector>

#include "auglag/ncvx_terms.h"
#include "context/fatal_error.h"
#include "ncvx_fixture.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace altest {
namespace {

// min x0 x1 on [1, 2] x [-2, -1]: the envelope LP's optimum is (2, -2).
class CornerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_add_obj_quadratic_term(parent.get(), 0, 1, 1.0), 0);
    parent.prepare(NCVX_LINEAR, 1);
  }
  NcvxParent parent{{1, -2}, {2, -1}};
};

struct HookCalls {
  ZV_context *parent = nullptr;
  int calls = 0;
  int onParent = 0;
};

void countIteration(ZV_context *zc, const double *, const double *, void *user) {
  auto *h = static_cast<HookCalls *>(user);
  ++h->calls;
  if (zc == h->parent) ++h->onParent;
}

TEST_F(CornerModel, TheAuxiliarySolveReportsToTheParentsHook) {
  HookCalls hook;
  hook.parent = parent.get();
  parent.get()->iterationHook = countIteration;
  parent.get()->iterationHookUserParams = &hook;
  std::vector<double> x{1.2, -1.2};
  ASSERT_EQ(ncvxQcqpInit(parent.get(), x.data()), 1);
  EXPECT_NEAR(x[0], 2.0, 1e-2);
  EXPECT_NEAR(x[1], -2.0, 1e-2);
  EXPECT_GT(hook.calls, 0);
  EXPECT_EQ(hook.onParent, 0) << "the hook sees the clone";
}

TEST_F(CornerModel, NoModeOrNoModelLeavesThePoint) {
  std::vector<double> x{1.2, -1.2};
  parent.get()->resolvedNcvxQcqpInit = NCVX_NONE;
  EXPECT_EQ(ncvxQcqpInit(parent.get(), x.data()), 0);
  zvtest::ContextFixture empty;
  empty->resolvedNcvxQcqpInit = NCVX_LINEAR;
  EXPECT_EQ(ncvxQcqpInit(empty.get(), x.data()), 0);
  EXPECT_EQ(x, (std::vector<double>{1.2, -1.2}));
}

// Every allocation in turn fails: the routine either writes the auxiliary
// optimum or returns 0 (or ends by the out-of-memory exception) with the
// host's point as it was.
TEST_F(CornerModel, ShortMemoryKeepsTheHostPoint) {
  zvtest::OutputCapture quiet(parent.get());
  const std::vector<double> host{1.2, -1.2};
  int written = 0;
  for (long allowed = 0; written < 20; ++allowed) {
    std::vector<double> x = host;
    int rc = -1;
    {
      zvtest::ForcedAllocationFailure failure(allowed);
      try {
        rc = ncvxQcqpInit(parent.get(), x.data());
      } catch (const ZvFatalError &) {
        rc = -1;
      }
    }
    if (rc == 1) {
      ++written;
      EXPECT_NEAR(x[0], 2.0, 1e-2) << allowed;
      EXPECT_NEAR(x[1], -2.0, 1e-2) << allowed;
    } else {
      written = 0;
      EXPECT_EQ(x, host) << allowed;
    }
    ASSERT_LT(allowed, 100000);
  }
}

}  // namespace
}  // namespace altest
