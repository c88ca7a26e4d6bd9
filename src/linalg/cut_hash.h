// Hash keys of sparse rows, so that duplicate cuts and rows are found quickly.
#pragma once

#include <cstdint>

// Key of the row with n nonzeros at columns idx and coefficients val. Rows
// with the same (index, coefficient) pairs get the same key in any order of
// their nonzeros; a common positive factor leaves the key unchanged up to
// rounding. n <= 0 gives n; a row whose largest coefficient is 0 gives -1
// after a message on standard output.
int64_t hashCutData(int n, const int *idx, const double *val);
