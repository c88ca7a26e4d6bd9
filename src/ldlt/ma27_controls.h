// Shared definitions of the MA27 multifrontal LDL^T solver: control arrays,
// information codes, 1-based array views and the printing helpers used by the
// analyse, factorise and solve entries.
#pragma once

#include <cstdint>

// Sizes of the control and information arrays.
constexpr int kMa27Icntl = 30;
constexpr int kMa27Cntl = 5;
constexpr int kMa27Info = 15;

// Status codes written to INFO(1).
enum Ma27Status : int64_t {
  MA27_OK = 0,
  MA27_WARN_IGNORED_ENTRIES = 1,
  MA27_WARN_SIGN_CHANGE = 2,
  MA27_WARN_SINGULAR = 3,
  MA27_ERR_N = -1,
  MA27_ERR_NZ = -2,
  MA27_ERR_LIW = -3,
  MA27_ERR_LA = -4,
  MA27_ERR_ZERO_PIVOT = -5,
  MA27_ERR_SIGN_CHANGE = -6,
  MA27_ERR_NSTEPS = -7,
};

// Writes the default controls into ICNTL(1..30) and CNTL(1..5); returns 0.
int ma27Defaults(int64_t *icntl, double *cntl);

namespace ma27 {

// A view of a caller array with 1-based subscripts: v[1] is p[0].
template <typename T>
struct Vec1 {
  T *p;
  T &operator[](int64_t i) const { return p[i - 1]; }
};

// Number of values in the first `rows` rows of a packed upper trapezoid whose
// first row has `cols` values (row r holds cols - r + 1 values).
inline int64_t trapezoidSize(int64_t rows, int64_t cols) {
  return rows * (2 * cols - rows + 1) / 2;
}

// Prints the factor blocks held in iw/a. `all` selects every block (else only
// the first); `compact` selects the solve's header style (no line ends after
// the block header and "COLUMN INDICES =").
void printFactorBlocks(const int64_t *iw, const double *a, bool all, bool compact);

// Prints " %lld" for the first `count` values of v followed by a newline.
void printLongs(const int64_t *v, int64_t count);

// Out-of-range entry warning shared by the analyse orderings (`analyse` true)
// and the factorise sort. Increments INFO(2), sets INFO(1) = 1 and prints the
// heading (first entry) and one line for each of the first 10 ignored entries.
void warnIgnoredEntry(int64_t *info, const int64_t *icntl, bool analyse, int64_t k,
                      int32_t row, int32_t col);

}  // namespace ma27
