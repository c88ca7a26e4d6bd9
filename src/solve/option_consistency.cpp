// Placeholder bodies; the AUTO resolution replaces them.
#include "solve/option_consistency.h"

void checkOptionConsistency(ZV_context *zc) {
  if (zc->resolvedAlgorithm == 0) zc->resolvedAlgorithm = zc->options.nlp_algorithm > 0 ? zc->options.nlp_algorithm : 1;
}
void printProblemType(ZV_context *) {}
