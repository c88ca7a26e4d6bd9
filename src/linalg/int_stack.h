// A bounded stack of int32 values.
#pragma once

#include <cstdint>

#include "context/context.h"

struct IntStack {
  ZV_context *owner;
  int32_t *items;
  int32_t capacity;
  int32_t top;  // index of the top item, -1 when empty
};

// A new empty stack of the given capacity (a negative capacity counts as 0).
IntStack *intStackNew(ZV_context *zc, int32_t capacity);
void intStackFree(IntStack *stack);
// 0, -1 when full, -2 without a stack.
int intStackPush(int32_t value, IntStack *stack);
// The top value, -1 when empty, -2 without a stack (values -1 and -2 cannot
// be told from these).
int32_t intStackPop(IntStack *stack);
// Number of items (0 without a stack).
int32_t intStackSize(const IntStack *stack);
