// The QP subproblem of an SQP iteration and the nested solver instance that
// solves it: a clone of the active-set context loaded through the exported
// model builders, whose objective callbacks evaluate q(x) = 1/2 x'Hx + c'x
// from the record below and whose new-point callback convexifies H.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "context/context.h"
#include "zorvan.h"

// The QP in the LP's layout: nCols columns (the n step columns, then the
// elastic ones), rows rowLo <= A x <= rowUp (A in coordinate form, 0-based),
// column bounds, and the Hessian triplets (one triangle, 0-based).
struct QpSubproblemData {
  int32_t nCols = 0, nRows = 0;
  const double *c = nullptr;
  const double *colLo = nullptr, *colUp = nullptr;
  const double *rowLo = nullptr, *rowUp = nullptr;
  int64_t nnzJ = 0;
  const int32_t *jacCols = nullptr, *jacRows = nullptr;
  const double *jacValues = nullptr;
  int64_t nnzH = 0;
  const int32_t *hessFirst = nullptr, *hessSecond = nullptr;
  double *hessValues = nullptr;  // shifted in place by the convexification
};

// What the nested solve gives back.
struct QpSubproblemOut {
  int32_t *basis = nullptr;       // nCols + nRows statuses, all basic
  int32_t iterations = 0;
  double *x = nullptr;            // in: the start point
  double *rowMultipliers = nullptr;  // nRows, the method's sign
  double *colMultipliers = nullptr;  // nCols
};

// The user record of the nested instance's callbacks.
struct QpSubproblemRecord {
  ZV_context *outer = nullptr;
  FILE *log = nullptr;
  int32_t nCols = 0, nRows = 0;
  const double *c = nullptr;
  int64_t nnzH = 0;
  const int32_t *hessFirst = nullptr, *hessSecond = nullptr;
  double *hessValues = nullptr;
  std::vector<double> work;  // nCols, for H x inside the callbacks
};

enum QpSolverKind : int32_t { QP_SOLVER_NESTED = 1 };
enum QpLoadMode : int32_t { QP_LOAD_LP = 1, QP_LOAD_QP = 2 };

// QP Hessian (type 1, triplets): the base Hessian of the SQP set-up, then
// 1e-8 on the diagonal of every elastic column firstPenaltyCol .. nCols-1.
// Returns the entry count.
int64_t buildQpHessian(ZV_context *zc, int32_t firstPenaltyCol, int32_t nCols, std::vector<int32_t> &first,
                       std::vector<int32_t> &second, std::vector<double> &values);

// Solves the QP on a nested instance: the nested ZV_solve code, -600 when
// the instance cannot be built, a loading error unchanged; any other solver
// kind gives -1 and "BAD QP SOLVER!" with no output touched.
int solveQpSubproblem(ZV_context *zc, int32_t kind, const QpSubproblemData &qp, QpSubproblemOut &out);

// act_qpalg as the nested solves use it: auto becomes cg for L-BFGS on at
// least 2000 variables, active for L-BFGS or BFGS below, direct otherwise.
int32_t resolvedQpAlgorithm(const ZV_context *zc);

// The nested instance built and loaded for the QP (bounds clamped to
// +-1e20, a linear objective without Hessian in the feasibility phase), the
// record filled; NULL with *rc -600 or the loading error. Released with its
// log file by releaseQpSubSolver.
ZV_context *prepareQpSubSolver(ZV_context *zc, const QpSubproblemData &qp, QpSubproblemRecord &record,
                               const double *x, int *rc);
void releaseQpSubSolver(ZV_context **sub, QpSubproblemRecord &record);

// The nested instance with its options (NULL when it cannot be made), and
// its model; loadQpSubproblem returns 0 or the first builder error.
ZV_context *newQpSubSolver(ZV_context *zc, QpSubproblemRecord *record);
int loadQpSubproblem(ZV_context *zc, ZV_context *sub, QpSubproblemRecord *record, int32_t mode,
                     const QpSubproblemData &qp, const double *colLo, const double *colUp, const double *rowLo,
                     const double *rowUp, const double *x);

// The outer method is in the feasibility phase of its steering: the QP is
// loaded as an LP, without Hessian.
bool feasibilityPhase(const ZV_context *outer);

// The nested instance's callbacks; userParams is the QpSubproblemRecord.
int callbackEvalFC(ZV_context_ptr sub, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                     void *userParams);
int callbackEvalGA(ZV_context_ptr sub, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                     void *userParams);
int callbackEvalH(ZV_context_ptr sub, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                    void *userParams);
int qpNewPointCallback(ZV_context_ptr sub, const double *x, const double *lambda, void *userParams);
int qpLogCallback(const char *text, void *userParams);
