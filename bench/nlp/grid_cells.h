// The (k + 1)^2 cells of a k x k interior grid of the unit square with zero
// boundary values: each cell (i, j), i, j = 0..k on the node grid 0..k+1,
// has the forward differences a, b of its corner to the right and the upper
// neighbour, and the Hessian positions of its pairs of unknowns. Node (i, j)
// is unknown (i - 1) k + (j - 1) when both lie in 1..k.
#pragma once

#include <array>
#include <vector>

#include "hess_pattern.h"

namespace nlpbench {

struct GridCell {
  std::array<int, 3> vars;  // unknowns of the corner, the right and the upper neighbour (-1 on the boundary)
  std::array<int, 6> pos;   // Hessian positions of the pairs (0,0) (0,1) (0,2) (1,1) (1,2) (2,2)
};

class GridCells {
 public:
  // Makes the cells of the k x k grid and appends their Hessian pattern to
  // the problem of `pattern`.
  void build(int k, HessPattern &pattern) {
    k_ = k;
    h_ = 1.0 / (k + 1);
    cells_.clear();
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k; ++j) {
        GridCell c{{node(i, j), node(i + 1, j), node(i, j + 1)}, {}};
        int e = 0;
        for (int r = 0; r < 3; ++r)
          for (int s = r; s < 3; ++s, ++e)
            c.pos[e] = c.vars[r] >= 0 && c.vars[s] >= 0 ? pattern.position(c.vars[r], c.vars[s]) : -1;
        cells_.push_back(c);
      }
  }
  const std::vector<GridCell> &cells() const { return cells_; }
  double h() const { return h_; }
  // Forward differences of cell c at x.
  void slopes(const GridCell &c, const double *x, double &a, double &b) const {
    const double u0 = c.vars[0] >= 0 ? x[c.vars[0]] : 0.0;
    const double u1 = c.vars[1] >= 0 ? x[c.vars[1]] : 0.0;
    const double u2 = c.vars[2] >= 0 ? x[c.vars[2]] : 0.0;
    a = (u1 - u0) / h_;
    b = (u2 - u0) / h_;
  }
  // Calls f(cell, a, b) for every cell in order, with its differences at x.
  template <class F>
  void forEachCell(const double *x, F f) const {
    for (const GridCell &c : cells_) {
      double a, b;
      slopes(c, x, a, b);
      f(c, a, b);
    }
  }

 private:
  int node(int i, int j) const { return i >= 1 && i <= k_ && j >= 1 && j <= k_ ? (i - 1) * k_ + (j - 1) : -1; }
  int k_ = 0;
  double h_ = 1.0;
  std::vector<GridCell> cells_;
};

}  // namespace nlpbench
