// Typed allocators bound to a context.
//
// allocX(zc, &p, n): a NULL pointer gets a zero-filled block of n elements; an
// existing block is resized keeping its contents (the grown part is not
// cleared); n == 0 keeps an existing block. On failure the old block is freed,
// the out-of-memory path runs and ZvFatalError{-503} is thrown: callers never
// test for NULL. freeX(&p) frees a block and resets the pointer.
#pragma once

#include <cstdint>

#include "context/context.h"

void allocInts(ZV_context *zc, int32_t **p, uint64_t n);
void allocInt64s(ZV_context *zc, int64_t **p, uint64_t n);
void allocLongs(ZV_context *zc, int64_t **p, uint64_t n);
void allocSizes(ZV_context *zc, int64_t **p, uint64_t n);
void allocLpIndices(ZV_context *zc, int64_t **p, uint64_t n);
void allocDoubles(ZV_context *zc, double **p, uint64_t n);
void allocChars(ZV_context *zc, char **p, uint64_t n);
void allocBufferWords(ZV_context *zc, uint64_t **p, uint64_t n);
void allocBytes(ZV_context *zc, void **p, uint64_t nBytes);

void freeInts(int32_t **p);
void freeInt64s(int64_t **p);
void freeLongs(int64_t **p);
void freeSizes(int64_t **p);
void freeLpIndices(int64_t **p);
void freeDoubles(double **p);
void freeChars(char **p);
void freeBufferWords(uint64_t **p);
void freeBytes(void **p);

// The out-of-memory path without an allocation; does not return.
[[noreturn]] void reportOutOfMemory(ZV_context *zc);

// The out-of-memory path up to the throw: -503 and solve state 5 stored, the
// error and the HINT lines that the resolved options call for printed.
void recordOutOfMemory(ZV_context *zc);
