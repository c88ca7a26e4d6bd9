#include "lp/lp_copy.h"

#include "context/fatal_error.h"
#include "output/message.h"

void copyLpEngineProblems(ZV_context *clone, const ZV_context *parent) {
  clone->clpHandle = nullptr;
  clone->cplexSlot = nullptr;
  if (parent->xpressProblem == nullptr) return;
  logMessage(clone, "\n");
  logMessage(clone, "ERROR: Failed to load XPRESS library, error '%s'.\n", "no LP engine binding in this build");
  logMessage(clone, "       Tried libxprs.so\n");
  throw ZvFatalError{-501};
}
