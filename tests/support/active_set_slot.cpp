/*
 * Installs runBody for the lifetime of one object and forwards each run to the test's function.
 * Body and previous routine are single globals, so only one object may live at a time.
 */
#include "support/active_set_slot.h"

#include <utility>

#include "solve/algorithm_registry.h"

namespace zvtest {

namespace {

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

ActiveSetSlotRoutine::ActiveSetSlotRoutine(std::function<void(ZV_context *)> body) {
  // Stored before the install, so runBody cannot find an empty function.
  slotBody() = std::move(body);
  previousRoutine = installAlgorithm(ALGORITHM_ACTIVE_SET, runBody);
}

ActiveSetSlotRoutine::~ActiveSetSlotRoutine() {
  installAlgorithm(ALGORITHM_ACTIVE_SET, previousRoutine);
  slotBody() = nullptr;
}

}  // namespace zvtest
