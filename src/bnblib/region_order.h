// The barriers at the start and end of an OpenMP region order the work before
// a region before the workers' and theirs before what follows. Thread
// sanitizer builds do not see the (uninstrumented) OpenMP runtime, so the
// machine states that order for them: a release before the region and at the
// end of each thread's part, an acquire at the start of each part and after
// the region. Other builds compile none of it.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace bnblib {

inline void announce_region_order(void *token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(token);
#else
  (void)token;
#endif
}

inline void observe_region_order(void *token) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(token);
#else
  (void)token;
#endif
}

}  // namespace bnblib
