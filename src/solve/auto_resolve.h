// Replacement of the options left at AUTO by concrete per-solve values, from
// the model's class and size and the other options, and their report.
#pragma once

#include "context/context.h"

// Where resolveAutoOptions reads and writes the values it resolves; xtolIters
// points at the option itself, which keeps its resolved value.
struct AutoResolvedRefs {
  int32_t *algorithm;
  int32_t *barMurule;
  int32_t *barInitpt;
  int32_t *barPenaltyrule;
  int32_t *barPenaltycons;
  int32_t *maxit;
  int32_t *linsolver;
  int32_t *barSwitchrule;
  int32_t *actQpalg;
  int32_t *linesearch;
  int32_t *xtolIters;
  double *barInitmu;
  int32_t *barMaxcorrectors;
  int32_t *barDirectinterval;
  double *barSlackboundpush;
};

// The resolved members of the context and the option xtol_iters.
AutoResolvedRefs contextAutoRefs(ZV_context *zc);

// Fills the pointed values still at AUTO, and the other resolved values of
// the context (blasSelection, resolvedBarLinsys, resolvedRestarts,
// resolvedNcvxQcqpInit, resolvedInitptStrategy).
void resolveAutoOptions(ZV_context *zc, const AutoResolvedRefs &r);

// The line search of a model without a choice of its own: interpolate for
// unconstrained and bound-constrained-only models, else backtrack.
int32_t autoLinesearch(const ZV_context *zc);

// The values printed by printAutoChanges.
struct AutoResolvedValues {
  int32_t algorithm, barMurule, barInitpt, barPenaltyrule, barPenaltycons, maxit, linsolver, barSwitchrule,
      actQpalg, linesearch, xtolIters;
};
AutoResolvedValues autoValuesOf(const AutoResolvedRefs &r);

// At outlev 4 and above (and not in a quiet solve), one line per option
// whose setting is AUTO with the value it resolved to.
void printAutoChanges(ZV_context *zc, const AutoResolvedValues &v);
