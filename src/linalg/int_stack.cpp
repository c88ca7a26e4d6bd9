/*
 * Keeps a fixed-capacity stack in a record plus an item buffer, reporting misuse by return codes.
 */
#include "linalg/int_stack.h"

#include "context/alloc.h"
#include "context/fatal_error.h"

IntStack *intStackNew(ZV_context *zc, int32_t capacity) {
  if (capacity < 0) capacity = 0;
  void *record = nullptr;
  allocBytes(zc, &record, sizeof(IntStack));
  auto *stack = static_cast<IntStack *>(record);
  try {
    allocInts(zc, &stack->items, static_cast<uint64_t>(capacity));
  } catch (const ZvFatalError &) {
    // Without this the record would leak when the item buffer cannot be allocated.
    freeBytes(&record);
    throw;
  }
  stack->owner = zc;
  stack->capacity = capacity;
  stack->top = -1;
  return stack;
}

void intStackFree(IntStack *stack) {
  if (stack == nullptr) return;
  freeInts(&stack->items);
  void *record = stack;
  freeBytes(&record);
}

int intStackPush(int32_t value, IntStack *stack) {
  if (stack == nullptr) return -2;
  // The last valid index is capacity - 1. With capacity 0, top = -1 already meets the test, so
  // every push is refused.
  if (stack->top >= stack->capacity - 1) return -1;
  stack->items[++stack->top] = value;
  return 0;
}

int32_t intStackPop(IntStack *stack) {
  if (stack == nullptr) return -2;
  if (stack->top < 0) return -1;
  // The item stays in the buffer until a later push overwrites it.
  return stack->items[stack->top--];
}

int32_t intStackSize(const IntStack *stack) { return stack == nullptr ? 0 : stack->top + 1; }
