// The L-BFGS approximation in compact form, B = theta I - W K^-1 W^T with
// W = [Y theta S] over the stored pairs (chronological) and the middle
// matrix K = [-D L^T; L theta S^T S] = R^T E R, E = diag(-I, I).
#pragma once

#include <cstdint>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "context/context.h"

// A new pair: the step s, the gradient difference y and their products.
struct LbfgsPair {
  const double *s;
  const double *y;
  double sTy;
  double yTy;
  double sTs;
};

// Stores the pair (evicting the oldest when the store is full), rescales
// theta and refactors the middle matrix. Returns 0 when the pair was
// stored; else the failing Cholesky pivot, the store left exactly as before.
// iterationCount is the solve's count of accepted iterations.
int lbfgsMiddleFactor(ZV_context *zc, LbfgsMemory &mem, int32_t n, const LbfgsPair &pair, int32_t iterationCount);

// out = B v (v itself while no pair is stored).
void lbfgsHessVecProduct(ZV_context *zc, const LbfgsMemory &mem, int32_t n, const double *v, double *out);

// w := K^-1 w in place (2p entries) through the factor R.
void lbfgsMiddleSolve(ZV_context *zc, const double *R, int32_t ldR, double *w, int32_t p);

// 0-based slot of chronological position k (0 = oldest pair).
inline int32_t lbfgsSlot(const LbfgsMemory &mem, int32_t k) { return (mem.lbfgsOldest - 1 + k) % mem.lmsize; }

// w[k] = Y_k^T v, w[p + k] = theta S_k^T v over the first n entries of v.
void lbfgsProjectOnPairs(ZV_context *zc, const LbfgsMemory &mem, int32_t n, const double *v, double *w);
