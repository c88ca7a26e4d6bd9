// Strided copies and fills of int, int64, char and double arrays and a few
// double-vector operations. Lengths and strides count elements; a call with
// n below 1 returns at once. Copies and fills time themselves into wall slot
// 8 and count into blasCallCount while the option debug is 1.
#pragma once

#include <cstdint>

#include "context/context.h"

// y <- x. Unit strides copy one block (x and y must not overlap); other
// strides walk both arrays from (1 - n) * inc for a negative stride, and a
// stride of 0 repeats one element.
void vecIcopy(ZV_context *zc, int32_t n, const int32_t *x, int32_t incx, int32_t *y, int32_t incy);
void vecIcopy_64(ZV_context *zc, int64_t n, const int32_t *x, int32_t incx, int32_t *y, int32_t incy);
void vecLcopy(ZV_context *zc, int64_t n, const int64_t *x, int32_t incx, int64_t *y, int32_t incy);
void vecLcopy2(ZV_context *zc, int64_t n, const int64_t *x, int32_t incx, int64_t *y, int32_t incy);
void blasDcopy_64(ZV_context *zc, int64_t n, const double *x, int32_t incx, double *y, int32_t incy);

// x[0], x[incx], ..., x[(n - 1) * incx] <- value; a stride below 1 stores nothing.
void vecDfill(ZV_context *zc, int32_t n, double value, double *x, int32_t incx);
void vecDfill_64(ZV_context *zc, int64_t n, double value, double *x, int32_t incx);
void vecIfill(ZV_context *zc, int32_t n, int32_t value, int32_t *x, int32_t incx);
void vecLfill(ZV_context *zc, int64_t n, int64_t value, int64_t *x, int32_t incx);
void vecCfill(ZV_context *zc, int32_t n, char value, char *x, int32_t incx);

// |x_k| for the index k that blasIdamax gives: the first entry of largest
// magnitude, x[0] when n is 1 or the stride is below 1; 0 when n < 1,
// without reading x.
double vecNormInf(ZV_context *zc, int32_t n, const double *x, int32_t incx);
// y_i = d_i * x_i on unit strides; y may be x.
void vecDmul(ZV_context *zc, int32_t n, const double *d, const double *x, double *y);
// y_i = alpha * x_i, both vectors on stride inc.
void vecDscaleCopy(ZV_context *zc, int32_t n, const double *x, int32_t inc, double *y, double alpha);
