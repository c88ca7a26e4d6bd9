#include "support/barrier_slot.h"

#include <utility>

#include "interior/barrier_layout.h"
#include "solve/algorithm_registry.h"

namespace zvtest {

namespace {

constexpr int32_t kFirstRun = 1;

std::function<void(ZV_context *)> &slotBody() {
  static std::function<void(ZV_context *)> body;
  return body;
}

void runBody(ZV_context *zc, int) {
  slotBody()(zc);
  if (zc->solveState == SOLVE_STATE_DONE) return;
  zc->returnCode = 0;
  zc->solveState = SOLVE_STATE_DONE;
}

AlgorithmRoutine previousRoutine = nullptr;

}  // namespace

BarrierSlotRoutine::BarrierSlotRoutine(std::function<void(ZV_context *)> body) {
  slotBody() = std::move(body);
  previousRoutine = installAlgorithm(ALGORITHM_BARRIER, runBody);
}

BarrierSlotRoutine::~BarrierSlotRoutine() {
  installAlgorithm(ALGORITHM_BARRIER, previousRoutine);
  slotBody() = nullptr;
}

void layOutBarrier(ZV_context *zc) {
  sizeBarrierProblem(zc, kFirstRun);
  buildBarrierPatterns(zc);
}

}  // namespace zvtest
