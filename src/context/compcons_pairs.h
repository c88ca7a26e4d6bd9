// Complementarity pairs of the application problem: their declaration
// (shared by both interfaces) and the check of the declared pairs against the
// variable lower bounds when a solve starts.
#pragma once

#include "context/context.h"

// ZVL_addcompcons: context, sticky flag, call order, then under the mutex
// the whole list is checked (index ranges, variables already paired, paired
// with themselves or named twice in the list) before any pair is appended.
// Errors print their lines and return their code without recording it.
int addCompConsPairs(ZV_context *zc, int n, const int *indexList1, const int *indexList2);

// Raises the negative lower bounds of paired variables to 0; 0 (after the
// message) for the first pair whose two lower bounds are then positive,
// else 1.
int checkCompConsFeasible(ZV_context *zc, double *xLoBnds);

// The range test of pair k = (a, b) against the app_n variables, in the
// order negative a, negative b, a too large, b too large: prints the two
// lines naming `callText` and the list (lists[0] or lists[1]) and returns
// -510; else 0.
int checkPairRange(ZV_context *zc, const char *callText, const char *const lists[2], int k, int a, int b);
