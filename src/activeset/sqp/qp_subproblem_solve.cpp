// One QP solve of an SQP iteration on a nested instance: the instance is
// built, loaded through the exported builders (bounds clamped to +-1e20, a
// linear objective in the feasibility phase), solved with ZV_solve, read
// (multipliers in the method's sign, every basis status basic) and freed.
// Outcome: the nested ZV_solve code, -600 without an instance, or the
// first loading error.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "activeset/active_set_loop_helpers.h"
#include "activeset/active_set_state.h"
#include "activeset/sqp/qp_subproblem.h"
#include "context/builder_chain.h"
#include "lp/lp_subproblem.h"
#include "output/message.h"
#include "zorvan_params.h"

namespace {

constexpr int kNoInstance = -600;
constexpr int kBadSolver = -1;
constexpr double kQpInfinity = 1e20;
constexpr int32_t kLinearVar = 1, kNonlinearVar = 0;

using Builder = BuilderChain;

// Works on a copy, so the caller's bounds stay as they are: an entry of 1e30 becomes 1e20, one of
// -5 is kept.
std::vector<double> clamped(const double *v, int32_t count) {
  std::vector<double> out(v, v + count);
  for (double &b : out) b = std::min(std::max(b, -kQpInfinity), kQpInfinity);
  return out;
}

// Starts with every column linear and, for a QP, marks the nonlinear ones. In product form there
// are no triplets to go by, so all columns count as nonlinear; with an exact Hessian only those
// named by a triplet do. Four columns with triplets (0,0) and (0,2) give 0, 1, 0, 1. The option
// read is the nested instance's, so newQpSubSolver must have set it before.
std::vector<int> variableProperties(const ZV_context *sub, int32_t mode, const QpSubproblemData &qp) {
  std::vector<int> props(static_cast<size_t>(qp.nCols), kLinearVar);
  if (mode != QP_LOAD_QP) return props;
  const int32_t hessopt = sub->options.hessopt;
  if (hessopt == ZV_HESSOPT_PRODUCT) {
    std::fill(props.begin(), props.end(), kNonlinearVar);
  } else if (hessopt == ZV_HESSOPT_EXACT) {
    for (int64_t k = 0; k < qp.nnzH; ++k) props[qp.hessFirst[k]] = props[qp.hessSecond[k]] = kNonlinearVar;
  }
  return props;
}

// The column types of the MISQP mode's QP: the outer variable types for the
// step columns, continuous penalty columns.
std::vector<int> columnTypes(const ZV_context *zc, int32_t nCols) {
  std::vector<int> types(static_cast<size_t>(nCols), 0);
  // Without outer types every column stays 0, the continuous type.
  for (int32_t j = 0; j < std::min(zc->pre_n, nCols) && zc->pre_xType != nullptr; ++j) types[j] = zc->pre_xType[j];
  return types;
}

// False again once misqpRestarted is set: the QP is then loaded without integer types although
// misqpMode is still on.
bool integerQp(const ZV_context *zc) {
  const ActiveSetState &as = *zc->activeSetState;
  return as.misqpMode != 0 && as.misqpRestarted == 0;
}

// Solve number 7 gives zdbg_qp00007.log. A failed open is only reported: the null log makes
// qpLogCallback drop the text and the solve goes on.
FILE *openQpLog(ZV_context *zc, int32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "zdbg_qp%05d.log", number);
  FILE *f = openOutdirFile(zc, name, 0, 0);
  if (f == nullptr) logMessage(zc, "*** Could not open '%s' for output.\n", name);
  return f;
}

}  // namespace

int loadQpSubproblem(ZV_context *zc, ZV_context *sub, QpSubproblemRecord *record, int32_t mode,
                     const QpSubproblemData &qp, const double *colLo, const double *colUp, const double *rowLo,
                     const double *rowUp, const double *x) {
  Builder b;
  b(ZV_add_vars(sub, qp.nCols, nullptr));
  b(ZV_set_var_lobnds_all(sub, colLo));
  b(ZV_set_var_upbnds_all(sub, colUp));
  const std::vector<int> props = variableProperties(sub, mode, qp);
  b(ZV_set_var_properties_all(sub, props.data()));
  b(ZV_set_var_primal_init_values_all(sub, x));
  if (qp.nRows > 0) {
    b(ZV_add_cons(sub, qp.nRows, nullptr));
    b(ZV_set_con_lobnds_all(sub, rowLo));
    b(ZV_set_con_upbnds_all(sub, rowUp));
  }
  b(ZV_set_obj_goal(sub, 0));
  if (integerQp(zc)) {
    const std::vector<int> types = columnTypes(zc, qp.nCols);
    b(ZV_set_var_types_all(sub, types.data()));
  }
  if (qp.nnzJ > 0) b(ZV_add_con_linear_struct(sub, qp.nnzJ, qp.jacRows, qp.jacCols, qp.jacValues));
  // Stops on the first builder error, before a callback is attached to a partly loaded model.
  if (b.rc != 0) return b.rc;
  EvalCallback *cb = nullptr;
  b(ZV_add_eval_callback(sub, 1, 0, nullptr, callbackEvalFC, &cb));
  if (b.rc != 0 || cb == nullptr) return b.rc != 0 ? b.rc : kNoInstance;
  // The callbacks get this pointer back on each call, so the record has to outlive the instance.
  b(ZV_set_cb_user_params(sub, cb, record));
  b(ZV_set_cb_grad(sub, cb, -1, nullptr, 0, nullptr, nullptr, callbackEvalGA));
  // Must agree with record.nnzH, which prepareQpSubSolver also sets to 0 in the feasibility phase,
  // because callbackEvalH writes that many entries.
  const int64_t nnzH = mode == QP_LOAD_QP ? qp.nnzH : 0;
  b(ZV_set_cb_hess(sub, cb, nnzH, nnzH > 0 ? qp.hessFirst : nullptr, nnzH > 0 ? qp.hessSecond : nullptr,
                   callbackEvalH));
  b(ZV_set_newpt_callback(sub, qpNewPointCallback, record));
  if (b.rc == 0) sub->objType = mode;
  return b.rc;
}

ZV_context *prepareQpSubSolver(ZV_context *zc, const QpSubproblemData &qp, QpSubproblemRecord &record,
                               const double *x, int *rc) {
  const ActiveSetState &as = *zc->activeSetState;
  const bool lpMode = feasibilityPhase(zc);
  // Filled before the instance is made: newQpSubSolver reads nRows to choose the linear system
  // form and hands the record to the log writer.
  record = QpSubproblemRecord{};
  record.outer = zc;
  record.nCols = qp.nCols;
  record.nRows = qp.nRows;
  record.c = qp.c;
  record.nnzH = lpMode ? 0 : qp.nnzH;
  record.hessFirst = qp.hessFirst;
  record.hessSecond = qp.hessSecond;
  // Shared with the caller, not copied: qpNewPointCallback writes the shifted diagonal into this
  // array, so the caller's values can differ after the solve.
  record.hessValues = qp.hessValues;
  // callbackEvalFC returns -500 when this has fewer than nCols entries.
  record.work.assign(static_cast<size_t>(qp.nCols), 0.0);
  ZV_context *sub = newQpSubSolver(zc, &record);
  if (sub == nullptr) {
    *rc = kNoInstance;
    return nullptr;
  }
  if (zc->options.mip_outsub == ZV_MIP_OUTSUB_YES && zc->options.outlev > 0) {
    record.log = openQpLog(zc, as.sqp.solveCount);
  }
  const std::vector<double> colLo = clamped(qp.colLo, qp.nCols), colUp = clamped(qp.colUp, qp.nCols);
  const std::vector<double> rowLo = clamped(qp.rowLo, qp.nRows), rowUp = clamped(qp.rowUp, qp.nRows);
  *rc = loadQpSubproblem(zc, sub, &record, lpMode ? QP_LOAD_LP : QP_LOAD_QP, qp, colLo.data(), colUp.data(),
                         rowLo.data(), rowUp.data(), x);
  if (*rc == 0) return sub;
  releaseQpSubSolver(&sub, record);
  return nullptr;
}

// The instance goes first because its log writer uses the record; clearing the pointer keeps a
// second call from closing the file twice.
void releaseQpSubSolver(ZV_context **sub, QpSubproblemRecord &record) {
  ZV_free(sub);
  if (record.log != nullptr) std::fclose(record.log);
  record.log = nullptr;
}

int solveQpSubproblem(ZV_context *zc, int32_t kind, const QpSubproblemData &qp, QpSubproblemOut &out) {
  SqpQpData &s = zc->activeSetState->sqp;
  // Only the counters restart; s.shift carries over from the previous QP. Starting as "decreased"
  // makes a first negative-curvature signal count as an oscillation, so updateShift takes the KKT
  // error as shift just once: with an error of 1e-4, two signals in a row give 1e-4, then 6e-4,
  // and a quiet iterate after them 6e-5.
  s.shiftOscillations = 0;
  s.shiftDecreased = 1;
  // No other QP solver is built: answering 0 would report a QP step that
  // was never computed.
  if (kind != QP_SOLVER_NESTED) {
    logMessage(zc, "BAD QP SOLVER!\n");
    return kBadSolver;
  }
  QpSubproblemRecord record;
  int rc = 0;
  ZV_context *sub = prepareQpSubSolver(zc, qp, record, out.x, &rc);
  if (sub == nullptr) return rc;
  // The code is returned only after the read-out below, so the outputs are written even when it is
  // nonzero, and the caller has to judge them by it.
  rc = ZV_solve(sub);
  int status = 0, iterations = 0;
  double objective = 0.0;
  std::vector<double> lambda(static_cast<size_t>(qp.nRows) + qp.nCols, 0.0);
  ZV_get_solution(sub, &status, &objective, out.x, lambda.data());
  if (!integerQp(zc)) {
    ZV_get_number_iters(sub, &iterations);
    out.iterations = iterations;
  }
  // Tests misqpMode rather than integerQp, so the point is also rounded after a restart, when the
  // QP was solved without integer types.
  if (zc->activeSetState->misqpMode != 0) {
    const std::vector<int> types = columnTypes(zc, qp.nCols);
    const std::vector<double> lo = clamped(qp.colLo, qp.nCols), up = clamped(qp.colUp, qp.nCols);
    roundToIntegerPoint(1, qp.nCols, types.data(), lo.data(), up.data(), out.x);
  }
  // Row multipliers come first in lambda, then the columns: with 2 rows, column 0 is at lambda[2].
  for (int32_t i = 0; i < qp.nRows; ++i) out.rowMultipliers[i] = -lambda[i];
  for (int32_t j = 0; j < qp.nCols; ++j) out.colMultipliers[j] = -lambda[qp.nRows + j];
  std::fill(out.basis, out.basis + qp.nCols + qp.nRows, LP_BASIS_BASIC);
  releaseQpSubSolver(&sub, record);
  return rc;
}
