/* Zorvan exported calls. Included by zorvan.h; do not include directly. */
#ifndef ZORVAN_API_H
#define ZORVAN_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* Context life cycle. */
ZV_API int ZV_new(ZV_context_ptr *zc);
ZV_API int ZV_free(ZV_context_ptr *zc);
ZV_API ZV_context_ptr ZVL_new(void);
ZV_API int ZVL_free(ZV_context_ptr *zc);

#ifdef __cplusplus
}
#endif

#endif /* ZORVAN_API_H */
