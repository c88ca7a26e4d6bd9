// Multipliers between the one-sided rows and the constraint form: the
// penalised, plain and LP-dual constraint multipliers from row and bound
// multipliers, and row multipliers seeded from constraint multipliers.
#include <algorithm>
#include <cmath>

#include "activeset/lp/one_sided_rows.h"
#include "output/message.h"

namespace {

// Converts between multipliers of one-sided rows and those of the two-sided constraints and
// bounds, where a lower side counts as negative and an upper side as positive. Rows built as c -
// cl therefore flip the sign, rows built as cu - c keep it, and a range takes the difference of
// its two rows. Both directions need conToRow filled, with the upper row of a range right after
// the lower one.
constexpr int kDebugProblem = 1;

struct ConEntry {
  double lambda, plain, lpDual;
};

double piOf(const SplitMultiplierInput &in, int32_t i) { return in.pi != nullptr ? in.pi[i] : 0.0; }
int32_t signOf(const SplitMultiplierInput &in, int32_t i) { return in.sign != nullptr ? in.sign[i] : 0; }

// The third output of a variable outside the working set, by bound type.
double freeVariableDual(const SplitMultiplierInput &in, int32_t j, double dj) {
  int32_t type = in.xBndType != nullptr ? in.xBndType[j] : 4;
  // A two-sided variable is treated as if it had only its nearer bound, the lower one on a tie.
  // With bounds 0 and 10 and x = 2, dj = 3 gives -3 and dj = -3 gives 0.
  if (type == 3) type = std::fabs(in.xUp[j] - in.x[j]) >= std::fabs(in.x[j] - in.xLo[j]) ? 1 : 2;
  switch (type) {
    case 0: return 0.0;
    case 1: return dj < 0.0 ? 0.0 : -dj;
    case 2: return dj > 0.0 ? 0.0 : -dj;
    default: return -dj;
  }
}

void put(double *out, int32_t k, double v) {
  if (out != nullptr) out[k] = v;
}

}  // namespace

void splitToConMultipliers(ZV_context *zc, const OneSidedRowForm &rows, const SplitMultiplierInput &in,
                           double *lambda, double *plain, double *lpDual) {
  const double nu = in.nu;
  const double *y = in.y;
  if (lambda != nullptr) std::fill(lambda, lambda + in.m + (in.wsVar != nullptr ? in.n : 0), 0.0);
  for (int32_t k = 0; k < in.m; ++k) {
    const int32_t i = rows.conToRow[k] - 1;
    ConEntry e{};
    switch (in.conType[k]) {
      case 4:
        e.lambda = signOf(in, i) == 1 ? nu : signOf(in, i) == -1 ? -nu : -y[i];
        e.plain = -y[i];
        e.lpDual = -piOf(in, i);
        break;
      case 1:
        e.lambda = signOf(in, i) == 1 ? -nu : -y[i];
        e.plain = -y[i];
        e.lpDual = -std::max(piOf(in, i), 0.0);
        break;
      case 2:
        e.lambda = signOf(in, i) == 1 ? nu : y[i];
        e.plain = y[i];
        e.lpDual = std::max(piOf(in, i), 0.0);
        break;
      case 3:
        // nu replaces the row multipliers while a side is violated: with nu = 10 a violated upper
        // side gives 10; with neither violated, y = 3 and 0 give -3.
        e.lambda = signOf(in, i) == 1 ? -nu : signOf(in, i + 1) == 1 ? nu : y[i + 1] - y[i];
        e.plain = y[i + 1] - y[i];
        e.lpDual = piOf(in, i + 1) - piOf(in, i);
        break;
      default:
        if (zc->options.debug == kDebugProblem) logMessage(zc, "Bad value for conType\n");
        // lambda stays at the zero set above, while plain and lpDual keep what the caller had in
        // them.
        continue;
    }
    put(lambda, k, e.lambda);
    put(plain, k, e.plain);
    put(lpDual, k, e.lpDual);
  }
  if (in.wsVar == nullptr) return;
  const double *z = y + rows.nRows;
  for (int32_t j = 0; j < in.n; ++j) {
    const double dj = in.dj != nullptr ? in.dj[j] : 0.0;
    const int32_t k = in.m + j;
    double value = 0.0, dual;
    switch (in.wsVar[j]) {
      case -1: value = -z[j]; dual = -std::max(dj, 0.0); break;
      // The fixed sides -2 and 2 pass dj on with either sign; sides -1 and 1 clip it to the sign
      // their bound allows.
      case -2: value = -z[j]; dual = -dj; break;
      case 1: value = z[j]; dual = std::max(-dj, 0.0); break;
      case 2: value = z[j]; dual = -dj; break;
      default: dual = freeVariableDual(in, j, dj); break;
    }
    put(lambda, k, value);
    put(plain, k, value);
    put(lpDual, k, dual);
  }
}

void conToSplitMultipliers(ZV_context *zc, const OneSidedRowForm &rows, int32_t m, const int32_t *conType,
                           const double *lambda, double *y) {
  for (int32_t k = 0; k < m; ++k) {
    const int32_t i = rows.conToRow[k] - 1;
    switch (conType[k]) {
      case 1:
      case 4: y[i] = -lambda[k]; break;
      case 2: y[i] = lambda[k]; break;
      case 3:
        // Equal halves restore the value when the rows are subtracted: lambda = 4 gives -2 and 2,
        // and 2 - (-2) = 4.
        y[i] = -0.5 * lambda[k];
        y[i + 1] = 0.5 * lambda[k];
        break;
      default:
        if (zc->options.debug == kDebugProblem) logMessage(zc, "Bad value for zc->conType[%d]=%d\n", k, conType[k]);
        break;
    }
  }
}
