// The hybrid method's run on small models with known optima.
#include <gtest/gtest.h>

#include "hqg_fixture.h"
#include "minlp/classic/solver_services.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

TEST_F(HqgRunTest, Explore) {
  prepare([](ZV_context *ctx) { zvtest::buildCallbackMiqp(ctx); }, {0.5, 0.5});
  zc->options.mip_outlevel = 1;
  hqg->nDebug = 1; hqg->fDebug = stdout;
  const int rc = run();
  std::printf("rc %d obj %g\n%s\n", rc, solver->dIncumbentObj, log.c_str());
}

}  // namespace
}  // namespace classictest
