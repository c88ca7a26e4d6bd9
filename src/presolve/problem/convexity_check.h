// Convexity of the quadratic parts of a model, by an inertia count of their
// Hessians.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when the symmetric matrix of the nnz terms (i = rows[k], j = cols[k],
// 0-based, either order, repeats add up; a term with i = j stands for
// 0.5 c x_i^2), negated when concave is 1, has no negative eigenvalue once
// 1e-8 is added to each diagonal term; 0 when one is found or the test
// fails. rowStarts (n + 1 of them) is given only for the presolved Hessian.
// mark and unusedCount are n-int work arrays of the caller; rows and cols
// are only read.
int detectConvexity(ZV_context *zc, int concave, int32_t n, int64_t nnz, const double *coef,
                    const int64_t *rowStarts, const int32_t *rows, const int32_t *cols, int32_t *mark,
                    int32_t *unusedCount);

// The presolve's check (mode 0) of the quadratic objective and constraints:
// 1 when the objective is convex in its sense and no constraint spoils
// convexity, 0 otherwise. Writes through convexConstraints 1 when no
// constraint was found to spoil convexity, and fills objConvexity and
// conConvexity.
int checkConvexity(ZV_context *zc, int mode, int32_t *convexConstraints);
