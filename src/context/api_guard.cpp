/*
 * Tracks, per thread, which contexts the thread is working for, and uses that to decide whether a
 * lock may be taken. The list is linked through entries inside the scope objects themselves, so it
 * needs no allocation and no mutex, but scopes must end on their own thread in reverse order. A
 * second thread-local pair marks the row routine being run. Exceptions from the guarded work end
 * in recordFailure, which stores them as codes on the context.
 */
#include "context/api_guard.h"

#include <new>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "output/message.h"

namespace {

thread_local ContextThreadEntry *threadContexts = nullptr;

void pushEntry(ContextThreadEntry *entry) {
  entry->next = threadContexts;
  threadContexts = entry;
}

// Entries are scoped objects, so they leave the list in reverse order.
void popEntry(ContextThreadEntry *entry) { threadContexts = entry->next; }

}  // namespace

bool ContextLock::threadWorksFor(const ZV_context *zc) {
  for (const ContextThreadEntry *e = threadContexts; e != nullptr; e = e->next) {
    if (e->zc == zc) return true;
  }
  return false;
}

ContextLock::ContextLock(ZV_context *zc, Busy busy) : zc_(zc), entry_{zc, nullptr} {
  // Both flags stay false here, which is how refuseLock tells a re-entrant call from a context
  // held by another thread.
  if (threadWorksFor(zc)) return;
  if (busy == Busy::Refuse) {
    if (pthread_mutex_trylock(&zc->apiMutex) != 0) {
      heldElsewhere_ = true;
      return;
    }
  } else {
    pthread_mutex_lock(&zc->apiMutex);
  }
  // Pushed only once the mutex is held, so a refused lock has no entry to remove.
  pushEntry(&entry_);
  held_ = true;
}

// Clearing held_ turns the destructor into a no-op, so it never touches a context destroyed in the
// meantime. The entry must still go, as it lives in this object.
void ContextLock::handOver() {
  if (!held_) return;
  popEntry(&entry_);
  held_ = false;
}

ContextLock::~ContextLock() {
  if (!held_) return;
  popEntry(&entry_);
  pthread_mutex_unlock(&zc_->apiMutex);
}

// Takes no mutex: the locked call being served holds it on its own thread, whose list this thread
// cannot see.
ContextServingScope::ContextServingScope(const ZV_context *zc) : entry_{zc, nullptr} {
  pushEntry(&entry_);
}

ContextServingScope::~ContextServingScope() { popEntry(&entry_); }

namespace {

thread_local const ZV_context *rowRoutineSub = nullptr;
thread_local ZV_context *rowRoutineOwnerContext = nullptr;

}  // namespace

// The previous pair is saved and put back, so a nested scope does not erase the outer one's mark.
RowRoutineScope::RowRoutineScope(const ZV_context *sub, ZV_context *owner)
    : savedSub_(rowRoutineSub), savedOwner_(rowRoutineOwnerContext) {
  rowRoutineSub = sub;
  rowRoutineOwnerContext = owner;
}

RowRoutineScope::~RowRoutineScope() {
  rowRoutineSub = savedSub_;
  rowRoutineOwnerContext = savedOwner_;
}

ZV_context *rowRoutineOwner(const ZV_context *zc) {
  // Only the marked sub-context matches; a query for a different context yields null even while a
  // routine runs.
  return zc != nullptr && zc == rowRoutineSub ? rowRoutineOwnerContext : nullptr;
}

int refuseReentrantCall(ZV_context *zc, const char *fn) {
  logMessage(zc, "ERROR: %s() cannot be called from a callback while a call on the same context\n", fn);
  logMessage(zc, "       is running (for example from an evaluation routine during a solve).\n");
  return -515;
}

int refuseLock(const ContextLock &lock, ZV_context *zc, const char *fn) {
  if (!lock.heldElsewhere()) return refuseReentrantCall(zc, fn);
  // One message, so that the running call's output cannot come between its lines.
  logMessage(zc,
             "ERROR: %s() cannot be called while a call on the same context is running\n"
             "       in another thread.\n",
             fn);
  return -515;
}

int recordFailure(ZV_context *zc, const char *fn) {
  int code = -600;
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight this would
    // terminate the program.
    throw;
  } catch (const ZvFatalError &e) {
    // Nothing is printed here; reportOutOfMemory, for one, has already printed its message before
    // throwing.
    code = e.code;
  } catch (const std::bad_alloc &) {
    code = -503;
    recordOutOfMemory(zc);
  } catch (...) {
    logMessage(zc, "ERROR: %s() stopped on an internal error.\n", fn);
  }
  zc->returnCode = code;
  zc->fatalCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  return code;
}
