/*
 * Prepares a symmetric matrix, given as entries in arbitrary order, for the LDL^T factorisation
 * and starts it. MA27BD checks the sizes and the analyse results, and ma27SortMatrix then
 * rearranges the entries in place into rows in pivot order. ma27Factor works on those rows, and
 * MA27BD reports the outcome. INFO(1) carries the state between them: negative values stop the run
 * or mark its failure, positive ones are warnings.
 */
#include "ldlt/ma27_factorise.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ldlt/ma27_frontal.h"

namespace ma27 {

// Needs la >= n + nz, liw >= nz and a valid permutation in position, all checked by MA27BD
// beforehand. On success the last ns places of a and iw hold the rows, each headed by its
// diagonal. A warning code is returned as it stands, so callers must test for a negative result.
int64_t ma27SortMatrix(int64_t n, int64_t nz, int64_t *ns, double *a, int64_t la,
                       const int32_t *irn, const int32_t *icn, int64_t *iw, int64_t liw,
                       const int64_t *position, int64_t *iw1, const int64_t *icntl,
                       int64_t *info) {
  Vec1<const int64_t> pos{position};
  Vec1<int64_t> fill{iw1};  // per pivot position: off-diagonal count, then end
  // The diagonal is summed in the last n places of a, clear of the nz input values that are still
  // to be read.
  double *diag = a + (la - n);
  std::fill(diag, diag + n, 0.0);
  for (int64_t p = 1; p <= n; ++p) fill[p] = 0;
  info[1] = 0;
  int64_t count = n;
  auto kept = [&](int64_t k) {
    const int32_t i = irn[k];
    const int32_t j = icn[k];
    return i >= 1 && i <= n && j >= 1 && j <= n && i != j;
  };
  for (int64_t k = 0; k < nz; ++k) {
    const int32_t i = irn[k];
    const int32_t j = icn[k];
    if (i < 1 || i > n || j < 1 || j > n) {
      warnIgnoredEntry(info, icntl, false, k + 1, i, j);
    } else if (i == j) {
      // Repeated diagonal entries are added up here, whereas repeated off-diagonal entries keep
      // separate places in their row.
      diag[i - 1] += a[k];
    } else {
      ++fill[std::min(pos[i], pos[j])];
      ++count;
    }
  }
  *ns = count;
  // count can exceed nz because all n diagonals get a place: n = 4 with 3 off-diagonal entries
  // needs 7.
  if (liw < count) {
    info[0] = MA27_ERR_LIW;
    info[1] = count;
    return info[0];
  }
  // The n extra places keep the diagonal sums apart from the spread-out rows until they are copied
  // in.
  if (la < n + count) {
    info[0] = MA27_ERR_LA;
    info[1] = n + count;
    return info[0];
  }
  // Rows without their diagonal places first: fill(p) becomes the start of
  // row p, then (after the placement) its end.
  int64_t start = 0;
  // Row lengths 2, 0, 1 become starts 0, 2, 2, and after the placement ends 2, 2, 3.
  for (int64_t p = 1; p <= n; ++p) {
    const int64_t c = fill[p];
    fill[p] = start;
    start += c;
  }
  // IW(k) < -1 marks entry k as waiting to move to -IW(k) - 2; -1 marks a
  // free place; a placed entry holds its column.
  for (int64_t k = 0; k < nz; ++k) {
    // The increment gives entries of one row different destinations. Adding 2 keeps even
    // destination 0, coded as -2, distinct from the free mark -1.
    iw[k] = kept(k) ? -(fill[std::min(pos[irn[k]], pos[icn[k]])]++ + 2) : -1;
  }
  auto column = [&](int64_t k) -> int64_t {
    // The row belongs to the variable eliminated first, so the other one is stored as the column,
    // by variable number and not by pivot position.
    return pos[irn[k]] < pos[icn[k]] ? icn[k] : irn[k];
  };
  // Follows chains of displaced entries, so no second copy of the matrix is needed. If entry 0
  // goes to 1 and entry 1 to 0, entry 0 pushes entry 1 out, which then lands in the place freed at
  // the start.
  for (int64_t k = 0; k < nz; ++k) {
    if (iw[k] >= -1) continue;
    double value = a[k];
    int64_t col = column(k);
    int64_t dest = -iw[k] - 2;
    iw[k] = -1;
    while (iw[dest] < -1) {
      const double displacedValue = a[dest];
      // An entry that is still waiting has not left its original index, so irn and icn at dest
      // still describe it.
      const int64_t displacedCol = column(dest);
      const int64_t displacedDest = -iw[dest] - 2;
      a[dest] = value;
      iw[dest] = col;
      value = displacedValue;
      col = displacedCol;
      dest = displacedDest;
    }
    a[dest] = value;
    iw[dest] = col;
  }
  // Spread the rows apart, from the last, to give each its diagonal place.
  for (int64_t p = n; p >= 1; --p) {
    const int64_t begin = p > 1 ? fill[p - 1] : 0;
    const int64_t len = fill[p] - begin;
    // Row p moves right by p places, one for each diagonal up to its own. Starting at the last row
    // keeps unmoved rows from being overwritten, and memmove copes with a row overlapping itself.
    // With ends 2, 2, 3, row 3 goes from 2 to 5 and row 1 from 0 to 1.
    std::memmove(a + begin + p, a + begin, sizeof(double) * len);
    std::memmove(iw + begin + p, iw + begin, sizeof(int64_t) * len);
  }
  for (int64_t v = 1; v <= n; ++v) {
    const int64_t p = pos[v];
    // With the same ends, the diagonals land at 0, 3 and 4. The negative variable number marks
    // where a row begins.
    const int64_t head = (p > 1 ? fill[p - 1] : 0) + p - 1;
    a[head] = diag[v - 1];
    iw[head] = -v;
  }
  // Moving the rows to the far end frees the start of both arrays. This overwrites the diagonal
  // sums, so it has to come after they are copied.
  std::memmove(a + (la - count), a, sizeof(double) * count);
  std::memmove(iw + (liw - count), iw, sizeof(int64_t) * count);
  return info[0];
}

}  // namespace ma27

namespace {

void printError(int64_t code) {
  std::printf("**** ERROR return from ma27bd() **** INFO(1)=%lld\n", static_cast<long long>(code));
}

// Expects INFO(1) to be one of the two shortage codes and INFO(2) to hold the size needed.
void printShortage(const int64_t *info, int64_t liw, int64_t la) {
  printError(info[0]);
  if (info[0] == MA27_ERR_LIW) {
    std::printf("LIW TOO SMALL, MUST BE INCREASED FROM %lld TO AT LEAST %lld\n",
                static_cast<long long>(liw), static_cast<long long>(info[1]));
  } else {
    std::printf("LA TOO SMALL, MUST BE INCREASED FROM %lld TO AT LEAST %lld\n",
                static_cast<long long>(la), static_cast<long long>(info[1]));
  }
}

void printEntry(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn, const double *a,
                int64_t la, int64_t liw, const int64_t *ikeep, int64_t nsteps, double u,
                int64_t level, int64_t icntl4) {
  std::printf("\n\n Entering ma27bd() n=%lld nz=%lld la=%lld liw=%lld nsteps=%lld u=%e\n",
              static_cast<long long>(n), static_cast<long long>(nz), static_cast<long long>(la),
              static_cast<long long>(liw), static_cast<long long>(nsteps), u);
  if (nz > 0) {
    std::printf("matrix non-zeros\n");
    const int64_t count = level == 1 ? std::min<int64_t>(nz, 6) : nz;
    for (int64_t k = 0; k < count; ++k) std::printf("%e %d %d\n", a[k], irn[k], icn[k]);
  }
  // N has not been checked yet at this point, and an N outside its range would make the reads of
  // ikeep meaningless.
  if (n < 1 || n > icntl4) return;
  const int64_t g = (level >= 2 || n < 10) ? n : 9;
  std::printf("ikeep(.,1)");
  ma27::printLongs(ikeep, g);
  const int64_t k = std::min(g, nsteps);
  if (k > 0) {
    std::printf("ikeep(.,2)");
    ma27::printLongs(ikeep + n, k);
    std::printf("ikeep(.,3)");
    ma27::printLongs(ikeep + 2 * n, k);
  }
}

// True when IKEEP holds a permutation and NSTEPS steps that eliminate N
// variables (mark is a work vector of N).
bool analyseDataValid(int64_t n, const int64_t *ikeep, int64_t nsteps, int64_t *mark) {
  std::fill(mark, mark + n, int64_t{0});
  // n positions within 1..n and without a repeat must form a permutation. The sort uses them as
  // subscripts, so this has to be settled first.
  for (int64_t v = 0; v < n; ++v) {
    const int64_t p = ikeep[v];
    if (p < 1 || p > n || mark[p - 1] != 0) return false;
    mark[p - 1] = 1;
  }
  int64_t total = 0;
  for (int64_t s = 0; s < nsteps; ++s) {
    // A step can assemble at most one block from each step before it, so the first step must have
    // 0 and the second at most 1.
    if (ikeep[n + s] < 1 || ikeep[2 * n + s] < 0 || ikeep[2 * n + s] > s) return false;
    total += ikeep[n + s];
  }
  return total == n;
}

}  // namespace

void MA27BD(const int64_t *N, const int64_t *NZ, const int32_t *IRN, const int32_t *ICN,
            double *A, int64_t *LA, int64_t *IW, int64_t *LIW, const int64_t *IKEEP,
            const int64_t *NSTEPS, int64_t *MAXFRT, int64_t *IW1, int64_t *ICNTL,
            const double *CNTL, int64_t *INFO, ZV_context *zc, int32_t systemId) {
  const int64_t n = *N;
  const int64_t nz = *NZ;
  const int64_t nsteps = *NSTEPS;
  const bool errors = ICNTL[0] > 0;
  const bool diagnostics = ICNTL[2] > 0 && ICNTL[1] > 0;
  INFO[0] = 0;
  if (diagnostics) printEntry(n, nz, IRN, ICN, A, *LA, *LIW, IKEEP, nsteps, CNTL[0], ICNTL[2], ICNTL[3]);

  if (n < 1 || n > ICNTL[3]) {
    INFO[0] = MA27_ERR_N;
    if (errors) {
      printError(INFO[0]);
      std::printf("VALUE OF N OUT OF RANGE ... = %lld\n", static_cast<long long>(n));
    }
    return;
  }
  if (nz < 0) {
    INFO[0] = MA27_ERR_NZ;
    if (errors) {
      printError(INFO[0]);
      std::printf("VALUE OF NZ OUT OF RANGE .. = %lld\n", static_cast<long long>(nz));
    }
    return;
  }
  // These are the least sizes the sort needs to start; it may still ask for more once the
  // off-diagonal entries are counted.
  if (*LIW < nz || *LA < n + nz) {
    INFO[0] = *LIW < nz ? MA27_ERR_LIW : MA27_ERR_LA;
    INFO[1] = *LIW < nz ? nz : n + nz;
    if (errors) printShortage(INFO, *LIW, *LA);
    return;
  }
  // The range of NSTEPS is tested first, so that the check reads no further than the n values of
  // each IKEEP column. IW1 serves as its mark vector.
  if (nsteps < 1 || nsteps > n || !analyseDataValid(n, IKEEP, nsteps, IW1)) {
    INFO[0] = MA27_ERR_NSTEPS;
    if (errors) {
      printError(INFO[0]);
      std::printf("NSTEPS is out of range\n");
    }
    return;
  }

  int64_t ns = 0;
  if (ma27::ma27SortMatrix(n, nz, &ns, A, *LA, IRN, ICN, IW, *LIW, IKEEP, IW1, ICNTL, INFO) < 0) {
    if (errors) printShortage(INFO, *LIW, *LA);
    return;
  }
  ma27::FactorArrays arrays{A, LA, IW, LIW};
  // The assembly counts, from the third column of IKEEP, are passed before the elimination counts
  // from the second.
  ma27::ma27Factor(n, ns, arrays, IKEEP, IKEEP + 2 * n, IKEEP + n, nsteps, MAXFRT, IW1, ICNTL,
                   CNTL, INFO, zc, systemId);
  if (errors) {
    if (INFO[0] == MA27_ERR_ZERO_PIVOT) {
      printError(INFO[0]);
      std::printf("ZERO PIVOT AT STAGE %lld WHEN INPUT MATRIX DECLARED DEFINITE\n",
                  static_cast<long long>(INFO[1]));
    } else if (INFO[0] == MA27_ERR_SIGN_CHANGE) {
      printError(INFO[0]);
      std::printf("CHANGE IN SIGN OF PIVOT ENCOUNTERED WHEN FACTORING ALLEGEDLY DEFINITE MATRIX\n");
    } else if (INFO[0] == MA27_ERR_LIW || INFO[0] == MA27_ERR_LA) {
      printShortage(INFO, *LIW, *LA);
    }
  }
  if (INFO[0] == MA27_WARN_SINGULAR && ICNTL[2] > 0 && ICNTL[1] > 0) {
    std::printf("*** warning message from ma27b() ***\ninfo(1) = %lld matrix is singular rank=%lld ",
                static_cast<long long>(INFO[0]), static_cast<long long>(INFO[1]));
  }
  // The factor is printed just for runs that did not fail. At level 1 the first block alone is
  // shown.
  if (diagnostics && INFO[0] >= 0) {
    std::printf(
        "\n LEAVING MA27BD WITH MAXFRT=%lld INFO(1)=%lld NRLBDU=%lld NIRBDU=%lld NCMPBR=%lld "
        "NCMPBI=%lld NTWO=%lld IERROR=%lld\n",
        static_cast<long long>(*MAXFRT), static_cast<long long>(INFO[0]),
        static_cast<long long>(INFO[8]), static_cast<long long>(INFO[9]),
        static_cast<long long>(INFO[11]), static_cast<long long>(INFO[12]),
        static_cast<long long>(INFO[13]), static_cast<long long>(INFO[1]));
    const int64_t *iw = arrays.iw;
    const int64_t blocks = iw[0] < 0 ? -iw[0] : iw[0];
    if (blocks > 0) ma27::printFactorBlocks(iw, arrays.a, ICNTL[2] > 1 && blocks > 1, false);
  }
}
