// Packs a host linear-solver request, shifts the index arrays to 0-based for
// the call and back, and reads the host's answer: success, declined at the
// analysis (-522) or failure (-500).
#include "eval/linsolver_invoker.h"

#include <omp.h>

#include <algorithm>

#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"
#include "output/message.h"

namespace {

// Planted in negeig before the call, so that a host that never writes the field is told apart from
// one that reports 0 negative eigenvalues.
constexpr int32_t kUnset = -1;
constexpr int32_t kAlgorithmDirect = 1;
constexpr int32_t kAlgorithmSqp = 4;

// A range test, so it relies on the phases from analysis to solve having consecutive values. Other
// tasks get neither matrix pointers nor an index shift.
bool hasMatrix(int32_t task) { return task >= LINSOLVER_TASK_ANALYSE && task <= LINSOLVER_TASK_SOLVE; }

// Shifts the row starts and column indices by `by` (-1 before, +1 after the call).
void shiftIndices(int32_t n, int32_t *colIndex, int64_t *rowStart, int64_t nnz, int32_t by) {
  if (rowStart == nullptr || n < 0) return;
  // Runs to i = n inclusive, because the end marker rowStart[n] has to move with the n row starts.
  for (int64_t i = 0; i <= n; ++i) rowStart[i] += by;
  if (colIndex == nullptr) return;
  for (int64_t p = 0; p < nnz; ++p) colIndex[p] += by;
}

bool inertiaRequired(const ZV_context *zc) {
  return zc->resolvedAlgorithm == kAlgorithmDirect || zc->resolvedAlgorithm == kAlgorithmSqp;
}

}  // namespace

int invokeLinsolverCallback(ZV_context *zc, int32_t linsysID, int32_t task, int32_t n, int32_t primalSize,
                            int32_t *colIndex, int64_t *rowStart, double *values, double *rhs, int32_t *negeig,
                            double *solution) {
  if (zc->linsolverCallback == nullptr) {
    logMessage(zc, "ERROR: User routine for linsolver callback undefined.\n");
    return kLinsolverCallbackFailed;
  }
  const bool solve = task == LINSOLVER_TASK_SOLVE;
  // Allocated before the indices move, so that a failure leaves them alone.
  WorkArray<double> hostSolution(zc, solve ? n : 0);
  const bool matrix = hasMatrix(task) && rowStart != nullptr && n >= 0;
  // Read while rowStart is still 1-based: n = 2 with row starts {1, 3, 4} gives 4 - 1 = 3 entries.
  // The shift back reuses this count, since the same formula on 0-based starts would give 2.
  const int64_t nnz = matrix ? rowStart[n] - 1 : 0;
  if (matrix) shiftIndices(n, colIndex, rowStart, nnz, -1);

  LinsolverRequest request{};
  request.phase = task;
  request.linsysID = linsysID;
  request.threadID = omp_get_thread_num();
  request.size = n;
  request.primalSize = primalSize;
  if (matrix) {
    request.indices = colIndex;
    request.rowStarts = rowStart;
  }
  if (task == LINSOLVER_TASK_FACTOR || solve) request.values = values;
  if (solve) request.rhs = rhs;
  LinsolverResult result{};
  result.negeig = kUnset;
  result.reserved = kUnset;
  result.size = n;
  if (solve) result.solution = hostSolution.data();

  const int code = zc->linsolverCallback(zc, &request, &result, zc->linsolverUserParams);
  bool failed = false, declined = false;
  // Declining counts at the analysis only. The same -522 from a later phase is just a negative
  // code and ends as a failure below.
  if (task == LINSOLVER_TASK_ANALYSE && code == kLinsolverCallbackDeclined) {
    logMessage(zc, "WARNING: User routine for linsolver_callback returned %d.\n", code);
    logMessage(zc, "         Using Zorvan internal linear solver for this system.\n");
    declined = true;
  } else {
    if (code < 0) {
      logMessage(zc, "ERROR: User routine for linsolver_callback returned %d.\n", code);
      failed = true;
    }
    if (task == LINSOLVER_TASK_FACTOR) {
      if (inertiaRequired(zc) && result.negeig < 0) {
        logMessage(zc, "ERROR: User routine for linsolver callback requires\n");
        logMessage(zc, "       non-negative 'negeig' value for factorization phase\n");
        logMessage(zc, "       when using algorithm=%d.\n", zc->resolvedAlgorithm);
        failed = true;
      }
      // A count the host left at -1 is stored as 0, which algorithms that need no inertia accept
      // without an error.
      if (negeig != nullptr) *negeig = std::max(result.negeig, 0);
    } else if (solve && solution != nullptr && n > 0) {
      blasDcopy_64(zc, n, hostSolution.data(), 1, solution, 1);
    }
  }
  // Every outcome of the call passes here, because nothing returns between the two shifts. An
  // early return added above would hand the caller 0-based arrays.
  if (matrix) shiftIndices(n, colIndex, rowStart, nnz, 1);
  if (failed) return kLinsolverCallbackFailed;
  return declined ? kLinsolverCallbackDeclined : kLinsolverCallbackOk;
}
