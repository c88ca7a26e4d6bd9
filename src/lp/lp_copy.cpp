#include "lp/lp_copy.h"

#include "context/fatal_error.h"
#include "lp/clp_handle.h"
#include "output/message.h"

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
  if (parent->xpressProblem == nullptr) return;
  logMessage(clone, "\n");
  logMessage(clone, "ERROR: Failed to load XPRESS library, error '%s'.\n", "no LP engine binding in this build");
  logMessage(clone, "       Tried libxprs.so\n");
  throw ZvFatalError{-501};
}
