/*
 * Gives every slot its own runBody instance and its own stored function, so objects for different
 * slots can live together; two for the same slot would share one body.
 */
#include "support/algorithm_slot.h"

#include <utility>

namespace zvtest {

namespace {

std::function<void(ZV_context *)> &slotBody(int slot) {
  static std::function<void(ZV_context *)> bodies[ALGORITHM_SLOT_COUNT];
  return bodies[slot];
}

template <int Slot>
void runBody(ZV_context *zc, int) {
  slotBody(Slot)(zc);
  if (zc->solveState == SOLVE_STATE_DONE) return;
  zc->returnCode = 0;
  zc->solveState = SOLVE_STATE_DONE;
}

// Indexed by slot, so a new slot needs its own entry here.
const AlgorithmRoutine runners[ALGORITHM_SLOT_COUNT] = {runBody<0>, runBody<1>, runBody<2>, runBody<3>};

}  // namespace

AlgorithmSlotRoutine::AlgorithmSlotRoutine(AlgorithmSlot slot, std::function<void(ZV_context *)> body)
    : slot_(slot) {
  slotBody(slot) = std::move(body);
  previous_ = installAlgorithm(slot, runners[slot]);
}

AlgorithmSlotRoutine::~AlgorithmSlotRoutine() {
  installAlgorithm(slot_, previous_);
  slotBody(slot_) = nullptr;
}

}  // namespace zvtest
