// The context mutex of the exported calls, held through RAII, and the
// conversion of an exception into a stored return code.
//
// Every thread keeps a list of the contexts it works for: the contexts whose
// mutex it holds and those it serves as a worker of a locked call. A locking
// call on a context in that list would deadlock (a host routine called back
// during a solve), so ContextLock refuses it instead of waiting.
#pragma once

#include "context/context.h"

// One context in the calling thread's list (lives in the scope object).
struct ContextThreadEntry {
  const ZV_context *zc;
  ContextThreadEntry *next;
};

class ContextLock {
 public:
  // Whether a call on a context another thread holds waits for it (the
  // model builders) or is refused at once (the solves: the context belongs
  // to the running solve until it returns).
  enum class Busy { Wait, Refuse };

  // Takes the mutex unless this thread already works for zc.
  explicit ContextLock(ZV_context *zc, Busy busy = Busy::Wait);
  ~ContextLock();
  ContextLock(const ContextLock &) = delete;
  ContextLock &operator=(const ContextLock &) = delete;

  // False when the lock was refused: as re-entrant, or (Busy::Refuse) as
  // held by another thread.
  bool held() const { return held_; }
  bool heldElsewhere() const { return heldElsewhere_; }

  // Leaves the mutex locked when the scope ends, for a release of the
  // context that destroys it.
  void handOver();

  // True when the calling thread holds or serves zc.
  static bool threadWorksFor(const ZV_context *zc);

 private:
  ZV_context *zc_;
  ContextThreadEntry entry_;
  bool held_ = false;
  bool heldElsewhere_ = false;
};

// Marks a worker thread that runs host routines on behalf of a locked call on
// zc, so that a locking call on zc from such a routine is refused as well.
class ContextServingScope {
 public:
  explicit ContextServingScope(const ZV_context *zc);
  ~ContextServingScope();
  ContextServingScope(const ContextServingScope &) = delete;
  ContextServingScope &operator=(const ContextServingScope &) = delete;

 private:
  ContextThreadEntry entry_;
};

// Marks the calling thread as running the host's lazy-constraint or user-cut
// routine on the sub-context sub for the context owner: such a routine may
// add linear rows to sub, nothing else that changes its shape.
class RowRoutineScope {
 public:
  RowRoutineScope(const ZV_context *sub, ZV_context *owner);
  ~RowRoutineScope();
  RowRoutineScope(const RowRoutineScope &) = delete;
  RowRoutineScope &operator=(const RowRoutineScope &) = delete;

 private:
  const ZV_context *savedSub_;
  ZV_context *savedOwner_;
};

// The owner of the row routine that the calling thread runs on zc, else NULL.
ZV_context *rowRoutineOwner(const ZV_context *zc);

// Prints the refusal of a re-entrant locking call and returns -515; the
// context, which belongs to the running call, is left alone.
int refuseReentrantCall(ZV_context *zc, const char *fn);

// The refusal of a lock that was not held: re-entrant, or held by another
// thread; -515, the context left alone.
int refuseLock(const ContextLock &lock, ZV_context *zc, const char *fn);

// Called inside a catch block: stores the code of the exception in flight
// (ZvFatalError: its code; std::bad_alloc: the out-of-memory path without a
// throw; anything else: -600 with a message) with solve state 5 and returns the code.
int recordFailure(ZV_context *zc, const char *fn);
