/*
 * Zorvan: nonlinear optimisation library.
 * Public C interface: the ZV_ calls and the older ZVL_ calls on one context type.
 * Compiles as C99 and as C++.
 */
#ifndef ZORVAN_H
#define ZORVAN_H

#include <stddef.h>
#include <stdint.h>

#if defined(ZORVAN_BUILDING_LIBRARY)
#define ZV_API __attribute__((visibility("default")))
#else
#define ZV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque solver context; ZVL_context is the older name of the same type. */
typedef struct ZV_context ZV_context;
typedef ZV_context ZVL_context;
typedef ZV_context *ZV_context_ptr;

/* Return codes: 0 on success, negative on failure. */
typedef int ZVL_RC;


#ifdef __cplusplus
}
#endif

#include "zorvan_eval.h"
#include "zorvan_params.h"
#include "zorvan_api.h"

#endif /* ZORVAN_H */
