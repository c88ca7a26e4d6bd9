/*
 * Turns readable integer systems into the flat arrays the separator takes, copies the cuts it
 * finds back into vectors, and checks cuts by enumerating integer points. A random system is built
 * around a hidden integer point, so it has a solution by construction, and its fractional point
 * comes from trying sets of active constraints. Both enumerations grow exponentially with the
 * number of columns, so the systems must stay tiny. Activities at integer points are summed in 64
 * bits and compared exactly; tolerances appear only in the search for a vertex.
 */
#include "zerohalf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zhtest {

// The rows lie back to back: rows of 2 and 3 entries get starts 0 and 2. ilp_ points into this
// object's own vectors, so the Flat must outlive each use of ilp(), and a copy would still point
// at the arrays of its source.
Flat::Flat(const System &system) : lower_(system.lower), upper_(system.upper), point_(system.point) {
  for (const Row &row : system.rows) {
    start_.push_back(static_cast<int64_t>(cols_.size()));
    length_.push_back(static_cast<int32_t>(row.cols.size()));
    cols_.insert(cols_.end(), row.cols.begin(), row.cols.end());
    coefs_.insert(coefs_.end(), row.coefs.begin(), row.coefs.end());
    rhs_.push_back(row.rhs);
    sense_.push_back(row.sense);
  }
  // The pointers are taken only after the last append, since a growing vector may move its
  // storage.
  ilp_ = ZEROHALFilp{static_cast<int32_t>(system.rows.size()),
                     system.columns(),
                     static_cast<int64_t>(cols_.size()),
                     start_.data(),
                     length_.data(),
                     cols_.data(),
                     coefs_.data(),
                     lower_.data(),
                     upper_.data(),
                     rhs_.data(),
                     sense_.data(),
                     point_.data()};
}

// flat is declared before parity and so is ready when the body runs. A failed build is recorded
// but does not stop the constructor, where gtest's ASSERT macros cannot be used.
Prepared::Prepared(ZV_context *zc, const System &system) : flat(system) {
  EXPECT_EQ(ZEROHALFbuildParitySystem(zc, flat.ilp(), &parity), 0);
}

std::vector<Cut> cutsOf(const ZEROHALFcutList &list) {
  std::vector<Cut> cuts;
  for (int32_t k = 0; k < list.count; ++k) {
    Cut cut;
    cut.cols.assign(list.cols.data() + list.start[k], list.cols.data() + list.start[k] + list.nnz[k]);
    cut.coefs.assign(list.coefs.data() + list.start[k], list.coefs.data() + list.start[k] + list.nnz[k]);
    cut.rhs = list.rhs[k];
    cut.violation = list.violation[k];
    cut.rows.assign(list.rows.data() + list.rowStart[k], list.rows.data() + list.rowStart[k] + list.rowCount[k]);
    cuts.push_back(cut);
  }
  return cuts;
}

// The local Flat keeps the input arrays alive during the call. The output arrays are copied before
// ZEROHALFcutsFree releases them, so the returned cuts own their data; their source rows stay
// empty.
int separate(ZV_context *zc, const System &system, std::vector<Cut> *cuts) {
  const Flat flat(system);
  const ZEROHALFilp &ilp = flat.ilp();
  ZEROHALFcuts out;
  ZEROHALFcutsInit(&out);
  const int result = ZEROHALFseparate(zc, ilp.rows, ilp.columns, ilp.nonzeros, ilp.rowStart, ilp.rowLength,
                                      ilp.colIndex, ilp.coef, ilp.lower, ilp.upper, ilp.rhs, ilp.sense, ilp.point, 0,
                                      &out);
  // Earlier contents are dropped, so a vector reused over several calls holds the cuts of the last
  // one.
  cuts->clear();
  for (int32_t k = 0; k < out.numCuts; ++k) {
    Cut cut;
    cut.cols.assign(out.cols + out.start[k], out.cols + out.start[k] + out.length[k]);
    cut.coefs.assign(out.coefs + out.start[k], out.coefs + out.start[k] + out.length[k]);
    cut.rhs = out.rhs[k];
    cut.violation = 0.0;
    EXPECT_EQ(out.sense[k], 'L');
    cuts->push_back(cut);
  }
  ZEROHALFcutsFree(&out);
  return result;
}

// A positive result means that x violates the cut.
double cutExcess(const Cut &cut, const std::vector<double> &x) {
  double activity = 0.0;
  for (size_t k = 0; k < cut.cols.size(); ++k) activity += cut.coefs[k] * x[cut.cols[k]];
  return activity - cut.rhs;
}

namespace {

bool meetsRows(const System &system, const std::vector<int64_t> &z) {
  for (const Row &row : system.rows) {
    int64_t activity = 0;
    for (size_t k = 0; k < row.cols.size(); ++k) activity += int64_t{row.coefs[k]} * z[row.cols[k]];
    if (row.sense == 'L' && activity > row.rhs) return false;
    if (row.sense == 'G' && activity < row.rhs) return false;
    if (row.sense == 'E' && activity != row.rhs) return false;
  }
  return true;
}

// Calls visit for every integer point of the box; stops when it returns false.
template <typename Visit>
void forEachBoxPoint(const System &system, Visit visit) {
  // Counts like an odometer with column 0 fastest: the box [0, 1] x [0, 1] gives (0,0), (1,0),
  // (0,1), (1,1). Each lower bound must not exceed its upper one, because the carry tests for
  // equality and would otherwise never happen.
  const int32_t n = system.columns();
  std::vector<int64_t> z(system.lower.begin(), system.lower.end());
  for (;;) {
    if (!visit(z)) return;
    int32_t j = 0;
    // Columns at their upper bound go back to the lower one and carry into the next column; a
    // carry out of the last column ends the walk.
    while (j < n && z[j] == system.upper[j]) {
      z[j] = system.lower[j];
      ++j;
    }
    if (j == n) return;
    ++z[j];
  }
}

// Solves the n x n system A y = b (row-major) by elimination with partial
// pivoting; false when it is singular.
bool solveSquare(std::vector<double> a, std::vector<double> b, int32_t n, std::vector<double> *y) {
  // Each column is cleared above and below its pivot, which leaves a diagonal system and needs no
  // back substitution. a and b are taken by value because they are overwritten.
  for (int32_t c = 0; c < n; ++c) {
    int32_t pivot = c;
    for (int32_t r = c + 1; r < n; ++r) {
      if (std::fabs(a[r * n + c]) > std::fabs(a[pivot * n + c])) pivot = r;
    }
    if (std::fabs(a[pivot * n + c]) < 1e-9) return false;
    for (int32_t k = 0; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
    std::swap(b[c], b[pivot]);
    for (int32_t r = 0; r < n; ++r) {
      if (r == c) continue;
      // The factor is saved first, as the loop below overwrites the entry it is computed from.
      const double f = a[r * n + c] / a[c * n + c];
      for (int32_t k = c; k < n; ++k) a[r * n + k] -= f * a[c * n + k];
      b[r] -= f * b[c];
    }
  }
  y->assign(n, 0.0);
  for (int32_t c = 0; c < n; ++c) (*y)[c] = b[c] / a[c * n + c];
  return true;
}

// The vertex of {x : rows, box} that maximises objective, by trying every
// set of n constraints as the active ones (tiny systems only).
std::vector<double> bestVertex(const System &system, const std::vector<double> &objective) {
  const int32_t n = system.columns();
  std::vector<std::vector<double>> a;  // each a.x <= b
  std::vector<double> b;
  for (const Row &row : system.rows) {
    std::vector<double> dense(n, 0.0);
    for (size_t k = 0; k < row.cols.size(); ++k) dense[row.cols[k]] += row.coefs[k];
    // An equality passes both tests and becomes two inequalities: x0 - x1 = 1 gives x0 - x1 <= 1
    // and -x0 + x1 <= -1. A pick holding both is singular and is skipped.
    if (row.sense != 'G') {
      a.push_back(dense);
      b.push_back(row.rhs);
    }
    if (row.sense != 'L') {
      for (double &v : dense) v = -v;
      a.push_back(dense);
      b.push_back(-row.rhs);
    }
  }
  for (int32_t j = 0; j < n; ++j) {
    std::vector<double> e(n, 0.0);
    e[j] = 1.0;
    a.push_back(e);
    b.push_back(system.upper[j]);
    e[j] = -1.0;
    a.push_back(e);
    b.push_back(-system.lower[j]);
  }
  const int32_t total = static_cast<int32_t>(a.size());
  std::vector<int32_t> pick(n);
  for (int32_t k = 0; k < n; ++k) pick[k] = k;
  std::vector<double> best;
  double bestValue = -1e300;
  for (;;) {
    std::vector<double> m(n * n), rhs(n), y;
    for (int32_t r = 0; r < n; ++r) {
      std::copy(a[pick[r]].begin(), a[pick[r]].end(), m.begin() + r * n);
      rhs[r] = b[pick[r]];
    }
    if (solveSquare(m, rhs, n, &y)) {
      bool feasible = true;
      for (int32_t c = 0; c < total && feasible; ++c) {
        double activity = 0.0;
        for (int32_t j = 0; j < n; ++j) activity += a[c][j] * y[j];
        feasible = activity <= b[c] + 1e-9;
      }
      double value = 0.0;
      for (int32_t j = 0; j < n; ++j) value += objective[j] * y[j];
      // The strict comparison keeps the first of several equally good vertices.
      if (feasible && value > bestValue) {
        bestValue = value;
        best = y;
      }
    }
    // Steps to the next index set in lexicographic order. With total 4 and n 2, {0, 3} has its
    // last index at the maximum 3, so the first becomes 1 and the rest follow it: {1, 2}.
    int32_t k = n - 1;
    while (k >= 0 && pick[k] == total - n + k) --k;
    if (k < 0) break;
    ++pick[k];
    for (int32_t t = k + 1; t < n; ++t) pick[t] = pick[t - 1] + 1;
  }
  // Empty when no pick gave a feasible vertex; the caller must handle that.
  return best;
}

}  // namespace

// The visitor returns true to go on and false to stop, so the text describes the first point found
// that meets the rows but not the cut.
std::string cutOffPoint(const System &system, const Cut &cut) {
  std::string found;
  forEachBoxPoint(system, [&](const std::vector<int64_t> &z) {
    if (!meetsRows(system, z)) return true;
    int64_t activity = 0;
    for (size_t k = 0; k < cut.cols.size(); ++k) activity += int64_t{cut.coefs[k]} * z[cut.cols[k]];
    if (activity <= cut.rhs) return true;
    std::ostringstream text;
    text << "integer point (";
    for (size_t j = 0; j < z.size(); ++j) text << (j > 0 ? ", " : "") << z[j];
    text << ") violates the cut by " << activity - cut.rhs;
    found = text.str();
    return false;
  });
  return found;
}

// The draws from gen come in a fixed order, so adding or moving one changes the systems that a
// seed yields. n must be at least 1.
System randomSystem(std::mt19937 &gen, int32_t n, int32_t m, bool inside) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  System s;
  std::vector<int64_t> z(n);
  for (int32_t j = 0; j < n; ++j) {
    const int l = pick(-3, 3);
    s.lower.push_back(l);
    s.upper.push_back(pick(l + 1, 4));
    z[j] = pick(s.lower[j], s.upper[j]);
  }
  for (int32_t i = 0; i < m; ++i) {
    Row row;
    const int scale = pick(0, 3) == 0 ? 2 : 1;  // some rows with a common factor
    for (int32_t j = 0; j < n; ++j) {
      if (pick(0, 3) == 0) continue;
      int c = 0;
      while (c == 0) c = pick(-4, 4);
      row.cols.push_back(j);
      row.coefs.push_back(scale * c);
    }
    if (row.cols.empty()) {
      row.cols.push_back(pick(0, n - 1));
      row.coefs.push_back(scale * pick(1, 3));
    }
    int64_t activity = 0;
    // The right side is set from the activity at z, so z meets the row: activity 3 with room 1
    // gives <= 4 or >= 2, and an equality gives = 3.
    for (size_t k = 0; k < row.cols.size(); ++k) activity += int64_t{row.coefs[k]} * z[row.cols[k]];
    const int kind = pick(0, 4);
    row.sense = kind < 2 ? 'L' : kind < 4 ? 'G' : 'E';
    // Room is scaled like the coefficients, so the right side keeps the common factor too.
    const int64_t room = row.sense == 'E' ? 0 : pick(0, 2) * scale;
    row.rhs = static_cast<int32_t>(row.sense == 'G' ? activity - room : activity + room);
    s.rows.push_back(row);
  }
  std::vector<double> objective(n);
  for (double &c : objective) c = std::uniform_real_distribution<double>(-1.0, 1.0)(gen);
  s.point = bestVertex(s, objective);
  // z is feasible, so it can stand in when the vertex search returns nothing.
  if (s.point.empty()) s.point.assign(z.begin(), z.end());
  if (inside) {
    const double lambda = std::uniform_real_distribution<double>(0.2, 0.8)(gen);
    // A mix of two feasible points stays feasible, because the rows and bounds are linear.
    for (int32_t j = 0; j < n; ++j) s.point[j] = lambda * s.point[j] + (1.0 - lambda) * static_cast<double>(z[j]);
  }
  return s;
}

}  // namespace zhtest
