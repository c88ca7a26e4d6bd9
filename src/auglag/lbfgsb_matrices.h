// The compact limited-memory matrices B = theta I - W M W', W = [Y, theta S]:
// the stored correction pairs with S'Y and S'S, the factor of
// T = theta S'S + L D^-1 L', and the factorised 2c x 2c matrix K of the
// subspace problem over the free variables. Column indices are 0-based.
#pragma once

#include "context/context.h"

// Stores the pair (s, y) with y'y = rr, s'y = dr; updates counts the new
// pair already. Drops the oldest pair when the memory is full (head
// advances, S'Y and S'S shift up one position). d'd is of the unscaled
// direction, s = alpha d.
void lbfgsbUpdatePairs(ZV_context *zc, int n, int m, double *S, double *Y, double *sy, double *ss,
                       const double *s, const double *y, int *tail, int updates, int *c,
                       int *head, double *theta, double rr, double dr, double alpha, double dtd);

// T := theta S'S + L D^-1 L' and its upper Cholesky factor J' in place
// (leading dimension m). 0, or -3 when T is not positive definite.
int lbfgsbFormT(ZV_context *zc, int m, double *T, const double *sy, const double *ss, int c,
                double theta);

// Forms and factorises K over the free set index[0..nfree), updating the
// build block incrementally for the entering (enterList[0..enterCount)) and
// leaving (enterList[leavePos..n)) variables and a newly stored pair.
// 0, -1 or -2 when a block is not positive definite.
int lbfgsbFormK(ZV_context *zc, int n, int nfree, const int *index, int enterCount,
                int leavePos, const int *enterList, int updates, int updated, double *K,
                double *kBuild, int m, const double *S, const double *Y, const double *sy,
                double theta, int c, int head);
