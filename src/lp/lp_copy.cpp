/*
 * Clears the clone's Clp and CPLEX handles before copying the parent's Clp model, so a failed copy
 * throws with none of them pointing at a problem of the parent.
 */
#include "lp/lp_copy.h"

#include "context/fatal_error.h"
#include "lp/clp_handle.h"
#include "output/message.h"
#include "platform/lpengine/xpress_library.h"

void copyLpEngineProblems(ZV_context *clone, const ZV_context *parent) {
  clone->lpClpHandle = nullptr;
  clone->lp2ClpHandle = nullptr;
  clone->cplexSlot = nullptr;
  if (parent->lpClpHandle != nullptr) {
    clone->lpClpHandle = clpcCopyModel(parent->lpClpHandle);
    if (clone->lpClpHandle == nullptr) {
      logMessage(clone, "Not enough memory (LP solver).\n");
      throw ZvFatalError{-503};
    }
  }
  copyXpressProblem(clone, parent);
}
