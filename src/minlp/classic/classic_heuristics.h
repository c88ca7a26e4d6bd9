// The primal heuristics of the classic methods: the integer-feasibility
// search (one iteration per call, on the HEURsearch record), the dive on a
// clone of a node's relaxation, and rounding of a fractional relaxation
// point followed by the integer-fixed solve. Each hands its point to the
// caller, which offers it as incumbent.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/heur_search.h"
#include "minlp/classic/node.h"
#include "minlp/classic/solver.h"

struct MINLPlincons;

// Codes of HEURsearchIntFeasible.
constexpr int kHeurSearchFound = 0;
constexpr int kHeurSearchNothing = -1;
constexpr int kHeurSearchFailed = -2;
// Codes of HEURdiving.
constexpr int kHeurDiveFound = 1;
constexpr int kHeurDiveNothing = 0;
// Codes of HEURrounding.
constexpr int kHeurRoundFound = 0;
constexpr int kHeurRoundNothing = -1;

// The record of the rounding heuristic.
struct MINLPround {
  ZV_context *pCtx;  // not owned
  int32_t nState;    // state of HEURrounding
  int32_t nDebug;
  FILE *fDebug;
  double *pSavedX;  // n values: the node's relaxation point, saved before rounding
};

// One iteration of the integer-feasibility search on its work node: 0 with
// an integer feasible point in x, obj, lambda and c and its four error
// measures; -1 when nothing was found and the search may go on; -2 when it
// cannot go on.
int HEURsearchIntFeasible(HEURsearch *heur, MINLPsolver *solver, MINLPnode *node, MINLPlincons *lincons, double *x,
                          double *lambda, int evalStatus, double *obj, double *c, double *objGrad, double *jac,
                          double *hess, double *hessVector, void *userParams, double *absFeasErr,
                          double *relFeasErr, double *absOptErr, double *relOptErr);
// A dive from the node: 1 with the point in x, obj (and lambda and c for an
// NLP node) and its iterations, errors and time; 0 otherwise, x unchanged.
int HEURdiving(ZV_context *ctx, MINLPnode *node, double *x, double *lambda, int evalStatus, double *obj, double *c,
               double *objGrad, double *jac, double *hess, double *hessVector, void *userParams,
               int32_t *iterations, double *absFeasErr, double *relFeasErr, double *absOptErr, double *relOptErr,
               float *time);
// Rounds the node's relaxation point (saved before with HEURroundSavePoint)
// and solves the integer-fixed problem: 0 with an integer feasible point in
// x, obj and c and its errors, -1 otherwise.
int HEURrounding(MINLPround *round, MINLPsolver *solver, MINLPnode *node, MINLPlincons *lincons, double *x,
                 double *lambda, int evalStatus, double *obj, double *c, double *objGrad, double *jac, double *hess,
                 double *hessVector, void *userParams, double *absFeasErr, double *relFeasErr, double *absOptErr,
                 double *relOptErr);

// A new rounding record over ctx's variables; out of memory leaves through
// the context's fatal exit.
MINLPround *HEURroundCreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug);
// Releases the record; accepts NULL.
void HEURroundFree(MINLPround *round, ZV_context *ctx);
// Copies x into the saved point and restarts the rounding state.
void HEURroundSavePoint(const double *x, MINLPround *round);
// Copies the saved point back into x.
void HEURroundRestorePoint(const MINLPround *round, double *x);
