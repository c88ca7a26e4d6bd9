// GUB detection: a first scan of the Jacobian marks each linear row with
// the sign of its unit coefficients over binaries (or rejects it), the row
// bounds (less the constant term) then decide EQ, INEQ or no GUB; a second
// scan lists each GUB's variables and an exchange sort orders them by size.
#include "minlp/classic/gub_rows.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "context/context.h"

namespace zorvan {

namespace {

// Turns the application's Jacobian, stored as unordered row/variable/value triples, into a
// compressed set of GUB rows and walks that set through caller-held cursors. GUBdetect numbers the
// accepted rows in constraint order. That number k indexes pKind, pCon and pSize, and pStart[k] to
// pStart[k + 1] bounds its slice of pVars. pOrder is a separate permutation of the k values, so
// sorting moves no other array. The iterators only read the set, and each cursor has to start at
// -1.
constexpr std::int32_t kLinearConstraint = 1;
constexpr int kRejected = 2;  // sign mark of a row that is no GUB
constexpr int kMinimumSize = 2;

struct RowMark {
  int sign = 0;  // 0 unseen, +1 or -1, or kRejected
  int count = 0;
};

// Rejection is final: one non-binary variable or coefficient other than +1 or -1, a stored zero
// included, or a mix of signs rules the row out whatever entries follow.
void mark_entry(RowMark &row, bool binary, double coefficient) {
  if (row.sign == kRejected) return;
  if (!binary || std::fabs(coefficient) != 1.0) {
    row.sign = kRejected;
    return;
  }
  const int sign = coefficient > 0.0 ? 1 : -1;
  if (row.sign != 0 && row.sign != sign) {
    row.sign = kRejected;
    return;
  }
  row.sign = sign;
  row.count += 1;
}

// kGubEquality, kGubInequality or -1 for the marked row's bounds.
int row_kind(int sign, double lower, double upper, bool lower_infinite, bool upper_infinite) {
  if (sign == 1) {
    if (!lower_infinite && !upper_infinite && lower == 1.0 && upper == 1.0) return kGubEquality;
    if (!upper_infinite && upper == 1.0 && (lower_infinite || lower == 0.0)) return kGubInequality;
  } else if (sign == -1) {
    if (!lower_infinite && !upper_infinite && lower == -1.0 && upper == -1.0) return kGubEquality;
    if (!lower_infinite && lower == -1.0 && (upper_infinite || upper == 0.0)) return kGubInequality;
  }
  return -1;
}

// Only a strictly larger size swaps, yet ties can still change order: sizes 2, 2, 3 give pOrder 2,
// 1, 0.
void sort_by_size(MINLPgub &gub) {
  for (int i = 0; i < gub.nNumGubs; ++i) gub.pOrder[static_cast<std::size_t>(i)] = i;
  for (int i = 0; i < gub.nNumGubs; ++i) {
    for (int j = i + 1; j < gub.nNumGubs; ++j) {
      int &a = gub.pOrder[static_cast<std::size_t>(i)];
      int &b = gub.pOrder[static_cast<std::size_t>(j)];
      if (gub.pSize[static_cast<std::size_t>(a)] < gub.pSize[static_cast<std::size_t>(b)]) std::swap(a, b);
    }
  }
}

}  // namespace

MINLPgub *GUBdetect(ZV_context *zc) {
  auto gub = std::make_unique<MINLPgub>();
  const std::int32_t m = zc->app_m;
  std::vector<RowMark> rows(static_cast<std::size_t>(m > 0 ? m : 0));
  for (std::int64_t e = 0; e < zc->app_nnzJ; ++e) {
    const std::int32_t row = zc->app_jacIndexCons[e];
    // Without constraint types no row gets marked, and the result is an empty set.
    if (zc->app_cType == nullptr || zc->app_cType[row] != kLinearConstraint) continue;
    const std::int32_t var = zc->app_jacIndexVars[e];
    const bool binary = zc->app_xType != nullptr && zc->app_xType[var] == ZVL_VARTYPE_BINARY;
    mark_entry(rows[static_cast<std::size_t>(row)], binary, zc->app_jac[e]);
  }
  const double range = zc->options.bndrange;
  std::vector<int> gub_of_row(rows.size(), -1);
  for (std::int32_t row = 0; row < m; ++row) {
    const RowMark &mark = rows[static_cast<std::size_t>(row)];
    if (mark.sign == 0 || mark.sign == kRejected || mark.count < kMinimumSize) continue;
    const double constant = zc->app_cConstants != nullptr ? zc->app_cConstants[row] : 0.0;
    double lower = zc->app_cLoBnds[row], upper = zc->app_cUpBnds[row];
    const bool lower_infinite = !(lower > -range), upper_infinite = !(upper < range);
    // Only finite bounds are shifted: x1 + x2 + 3 <= 4 has constant 3, so its upper bound becomes
    // 1 and the row qualifies.
    if (!lower_infinite) lower -= constant;
    if (!upper_infinite) upper -= constant;
    const int kind = row_kind(mark.sign, lower, upper, lower_infinite, upper_infinite);
    if (kind < 0) continue;
    gub_of_row[static_cast<std::size_t>(row)] = gub->nNumGubs++;
    gub->pKind.push_back(kind);
    gub->pCon.push_back(row);
    gub->pSize.push_back(mark.count);
  }
  // Running sums of the sizes: 3 and 2 give 0, 3, 5. With no GUBs the single 0 remains, so back()
  // below stays valid.
  gub->pStart.assign(static_cast<std::size_t>(gub->nNumGubs) + 1, 0);
  for (int k = 0; k < gub->nNumGubs; ++k)
    gub->pStart[static_cast<std::size_t>(k) + 1] = gub->pStart[static_cast<std::size_t>(k)] + gub->pSize[static_cast<std::size_t>(k)];
  gub->pVars.assign(static_cast<std::size_t>(gub->pStart.back()), -1);
  // Next free slot of each GUB; the final total is left out because it starts no GUB.
  std::vector<int> filled(gub->pStart.begin(), gub->pStart.end() - 1);
  for (std::int64_t e = 0; e < zc->app_nnzJ; ++e) {
    const int k = gub_of_row[static_cast<std::size_t>(zc->app_jacIndexCons[e])];
    if (k >= 0) gub->pVars[static_cast<std::size_t>(filled[static_cast<std::size_t>(k)]++)] = zc->app_jacIndexVars[e];
  }
  gub->pOrder.assign(static_cast<std::size_t>(gub->nNumGubs), 0);
  sort_by_size(*gub);
  // Ownership passes to the caller; until here the unique_ptr frees the set if an allocation
  // throws.
  return gub.release();
}

void GUBfree(MINLPgub **gub) {
  if (gub == nullptr) return;
  delete *gub;
  *gub = nullptr;
}

int GUBgetCount(const MINLPgub *gub) { return gub->nNumGubs; }

int GUBisEquality(const MINLPgub *gub, int k) {
  return gub->pKind[static_cast<std::size_t>(k)] == kGubEquality ? 1 : 0;
}

// The cursor is a place in pOrder, while the result is the GUB index k stored there.
int GUBnextInOrder(const MINLPgub *gub, int *position) {
  *position += 1;
  return *position < gub->nNumGubs ? gub->pOrder[static_cast<std::size_t>(*position)] : -1;
}

int GUBnextContainingVar(const MINLPgub *gub, int j, int *position) {
  for (*position += 1; *position < gub->nNumGubs; *position += 1) {
    const int k = gub->pOrder[static_cast<std::size_t>(*position)];
    const auto first = gub->pVars.begin() + gub->pStart[static_cast<std::size_t>(k)];
    const auto last = gub->pVars.begin() + gub->pStart[static_cast<std::size_t>(k) + 1];
    if (std::find(first, last, j) != last) return k;
  }
  *position = gub->nNumGubs;
  return -1;
}

// Here the cursor is an absolute offset into pVars, so it must go back to -1 before another k.
// With pStart 0, 3, 5, GUB 1 visits offsets 3 and 4, then 5 ends it.
int GUBnextVar(const MINLPgub *gub, int k, int *position) {
  *position = *position < 0 ? gub->pStart[static_cast<std::size_t>(k)] : *position + 1;
  return *position < gub->pStart[static_cast<std::size_t>(k) + 1] ? gub->pVars[static_cast<std::size_t>(*position)]
                                                                  : -1;
}

}  // namespace zorvan
