// The small services of the classic mixed-integer solve that every method
// uses: the log header and node lines (copied to the debug file), the
// incumbent with its acceptance rule and JSON records, the subproblem counter
// under mip_maxsolves, integrality tests, per-subproblem accounting and the
// transfer of the results into the context's MIP result fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/solver.h"

constexpr int32_t kMipNotIntegral = -999999999;  // MINLProundIntegers of a fractional value
constexpr int32_t kMipMaxSolvesWithIncumbent = -405;
constexpr int32_t kMipMaxSolvesNoIncumbent = -415;

// ---- Log ----
void MINLPprintHeader(ZV_context *ctx, int32_t outlevel);
void MINLPprintNodeLine(MINLPsolver *solver, int32_t outlevel, int32_t nIinf, double value);
void MINLPprintRootLine(MINLPsolver *solver, int32_t outlevel, double value);
// The "Best relaxation" and "Best incumbent" columns of a node line.
void MINLPformatBounds(const MINLPsolver *solver, int32_t outlevel, char *out, size_t size);
// The warning line when the absolute gap is below -mip_opt_gap_abs.
void MINLPwarnNegativeGap(MINLPsolver *solver);
// The text to the log (as data) and, with debugging, framed to the debug file.
void MINLPprintMessage(MINLPsolver *solver, const char *text);

// ---- Incumbent and JSON records ----
// Offers a point (x n values, lambda m + n, c m; lambda and c may be NULL)
// with its four error measures; taken when there is no incumbent or it
// improves enough.
void MINLPsetIncumbent(MINLPsolver *solver, const double x[], const double lambda[], const double c[], double obj,
                       double absFeas, double relFeas, double absOpt, double relOpt);
int32_t MINLPisImproving(const MINLPsolver *solver, double value);
// A "Bound%d" record, with out_jsoninfo on and a convex model.
void MINLPrecordBound(MINLPsolver *solver);

// ---- Integrality ----
int32_t MINLPcountIntVars(const ZV_context *ctx);
int32_t MINLPcountIntInfeasible(const ZV_context *ctx, const double x[]);
// 0 for continuous variables, the nearest integer of an integral value, else kMipNotIntegral.
void MINLProundIntegers(const ZV_context *ctx, const double x[], int32_t out[]);

// ---- Counters and results ----
// 0, or -405 / -415 (with / without incumbent) at the mip_maxsolves limit.
int32_t MINLPbeginSubproblem(MINLPsolver *solver, const char *label);
void MINLPendSubproblem(int32_t status, MINLPsolver *solver, MINLPnode *node, int32_t iterations, double obj,
                        double time);
void MINLPcountNode(MINLPsolver *solver);
// Writes the context's MIP result fields and, for a node, runs the node
// callback: 0, or its negative result. 0 without solver or tree.
int32_t MINLPupdateContextStats(MINLPsolver *solver, MINLPnode *node);
int32_t MINLPgetNumNodes(const MINLPsolver *solver);
int32_t MINLPgetNumSubproblems(const MINLPsolver *solver);
int32_t MINLPgetNumIters(const MINLPsolver *solver);
double MINLPgetAbsGap(const MINLPsolver *solver);
double MINLPgetRelGap(const MINLPsolver *solver);
// The root's bound, the worst bound of the objective sense without a tree.
double MINLPgetRootBound(const MINLPsolver *solver);
inline int32_t MINLPisLinear(const MINLPsolver *solver) { return solver->nIsLinear; }
inline int32_t MINLPhasIncumbent(const MINLPsolver *solver) { return solver->nHaveIncumbent; }
// 0 without incumbent; else the objective and each array asked for, and 1.
int32_t MINLPgetIncumbent(const MINLPsolver *solver, double *obj, double x[], double lambda[], double c[]);
double MINLPgetIncumbentObj(const MINLPsolver *solver);
inline double *MINLPgetXLoBnds(const MINLPsolver *solver) { return solver->pXLoBnds; }
inline double *MINLPgetXUpBnds(const MINLPsolver *solver) { return solver->pXUpBnds; }
inline FILE *MINLPgetDebugFile(const MINLPsolver *solver) { return solver->fDebug; }
