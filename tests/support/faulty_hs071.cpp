#include "support/faulty_hs071.h"

#include <chrono>
#include <thread>

#include "support/hs071_model.h"
#include "zorvan.h"

namespace zvtest {

namespace {

int faultyFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *plan = static_cast<FaultPlan *>(user);
  ++plan->calls;
  if (plan->sleepMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(plan->sleepMicros));
  hs071Values(rq->x, rs->obj, rs->c);
  if (!plan->failsNow()) return 0;
  if (plan->code != 0) return plan->code;
  rs->c[0] = plan->value;
  return 0;
}

}  // namespace

void buildFaultyHs071(ZV_context *zc, FaultPlan *plan) { buildHs071Model(zc, false, false, true, faultyFc, plan); }

}  // namespace zvtest
