// Node relaxations for the tests of the derived cuts (Gomory and
// lift-and-project): a mixed-integer model built in a parent context, a
// kind-1 clone of it with the integrality relaxed (the types saved as a
// node builder saves them) and solved by ZV_solve, and the checks of stored
// cuts against every integer-feasible point of the clone's box.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "context/context.h"
#include "cuts/pool.h"
#include "support/scratch_dir.h"

namespace cuttest {

// A mixed-integer model with linear rows: lo <= a . x <= up.
struct MipRow {
  std::vector<int> vars;
  std::vector<double> coefs;
  double lo, up;
};
struct MipModel {
  std::vector<double> xLo, xUp;
  std::vector<int> types;  // ZVL_VARTYPE_*
  std::vector<double> objective;
  std::vector<double> quadDiagonal;  // a convex quadratic objective's x_j^2 coefficients, or none
  int goal = 0;                      // 0 minimise, 1 maximise
  std::vector<MipRow> rows;
};
void buildMipModel(ZV_context *zc, const MipModel &model);

// Seeded random small models: integer (and, when mixed, continuous)
// variables with bounds in [-3, 5], rows of the kinds L, G, E and ranged.
MipModel randomMip(uint32_t seed, bool mixed);

// min -x0 - x1, 1000 x0 + 1000 x1 <= 3500 with x integer in [0, 5] and
// x0^2 + x1^2 as objective: a row the internal scaling scales.
MipModel scaledRowModel();
// The second-order cone model of the test builders with x0 integer.
void buildIntegerNormCone(ZV_context *zc);

// How the clone is solved.
enum class Solver { DualSimplex, DirectInterior };

// A kind-1 clone of the model built by build, relaxed, with the test's
// options; solve() runs ZV_solve on it.
class Relaxation {
 public:
  Relaxation(const std::function<void(ZV_context *)> &build, Solver solver);
  ~Relaxation();
  Relaxation(const Relaxation &) = delete;
  Relaxation &operator=(const Relaxation &) = delete;

  ZV_context *parent() const { return parent_; }
  ZV_context *clone() const { return clone_; }
  // Tightens a variable's bounds in the clone (a child branched by hand).
  void setBounds(int var, double lo, double up);
  int solve();

  // The clone's point, objective, iteration count, multipliers (of the
  // variables, then of the constraints) and constraint values after the solve.
  std::vector<double> x() const;
  double objective() const;
  int iterations() const;
  std::vector<double> multipliers() const;
  std::vector<double> constraintValues() const;

 private:
  ZV_context *parent_ = nullptr;
  ZV_context *clone_ = nullptr;
};

// The relaxation of the model built by build, solved by the dual simplex;
// its parent is left as the root of a mixed-integer solve at the
// relaxation's point (constraint values set, the solve's timer started).
struct SolvedRoot {
  explicit SolvedRoot(const std::function<void(ZV_context *)> &build);
  Relaxation relaxation;
  std::vector<double> x;
};

// The linear rows of a context's model (constants moved into the sides).
std::vector<MipRow> linearRowsOf(ZV_context *zc);

// The largest value of cut . x over the points of the box [lo, up] that are
// integral in the integer variables and satisfy the rows (the continuous
// part by Clp for each integer assignment); -inf when there is none, +inf
// when the continuous part is unbounded (or, with a test failure, when an
// integer variable has more than 100 values).
double largestActivity(const std::vector<double> &cut, const std::vector<MipRow> &rows, const std::vector<double> &lo,
                       const std::vector<double> &up, const std::vector<int> &types);

// The stored cuts of a context as rows of app_n coefficients with their
// right-hand sides.
struct DenseCut {
  std::vector<double> coefs;
  double rhs;
  double activity(const std::vector<double> &x) const;
};
std::vector<DenseCut> storedCuts(const double *rows, const double *rhs, int32_t count, int32_t n);

// Checks every cut against the integer-feasible points of the clone's box:
// largestActivity <= rhs + tol. Returns a message per invalid cut.
std::vector<std::string> invalidCuts(ZV_context *clone, const std::vector<DenseCut> &cuts, double tol);

// The optimum of the LP relaxation of a linear model (its rows, bounds and
// linear objective in the given sense) with the cuts added, by Clp; NaN
// when Clp finds none.
double lpWithCuts(ZV_context *zc, const std::vector<DenseCut> &cuts);

// The cuts of a pool as dense rows over n variables.
std::vector<DenseCut> poolCuts(const CUTSpool *pool, int32_t n);

// The family of derived cuts a test checks: its request and result members,
// its stored cuts and the call that moves them into a pool.
struct DerivedFamily {
  int32_t ZV_context::*request;
  int32_t ZV_context::*done;
  double *ZV_context::*rows;
  double *ZV_context::*rhs;
  int32_t ZV_context::*count;
  void (*move)(ZV_context *ctx, ZV_context *sub, CUTSpool *pool);
  int32_t family;  // CUTSfamily
};
extern const DerivedFamily kGomoryFamily;
extern const DerivedFamily kLiftProjectFamily;

// What a run over models found: stored cuts, cuts moved into a pool.
struct DerivedCount {
  int stored = 0, moved = 0;
};

// Solves the clone with the family's request (and a twin without it, which
// must read back the same rc, x, f, iteration count, multipliers and
// constraint values), then checks every
// stored cut against the integer-feasible points of the clone's box (largest
// activity at most rhs + tol) and every moved cut for its violation at the
// clone's point, its family, scope and bounds, and the counts of the
// family's record. prepare (may be empty) adjusts the clone before the solve.
DerivedCount checkDerivedCuts(const std::function<void(ZV_context *)> &build, Solver solver,
                              const DerivedFamily &family, double tol,
                              const std::function<void(Relaxation &)> &prepare = {});

// checkDerivedCuts on the models of seeds 1..seeds, pure and mixed.
DerivedCount checkRandomModels(MipModel (*model)(uint32_t seed, bool mixed), uint32_t seeds, Solver solver,
                               const DerivedFamily &family, double tol);

// checkDerivedCuts on the root relaxation and on its two children branched
// by hand on the root point's first fractional integer variable.
DerivedCount checkRootAndChildren(const std::function<void(ZV_context *)> &build, Solver solver,
                                  const DerivedFamily &family, double tol);

// The family's result after a solve of the clone of build with the request
// (the result member set to 7 before, so that a call that never ran shows).
struct DoneCase {
  const char *name;
  std::function<void(ZV_context *)> build;
  int done;
};
void expectDoneAfterSolve(const DoneCase &t, Solver solver, const DerivedFamily &family);

// A MIPLIB 3 program of tests/data unpacked into a scratch file.
class MiplibFile {
 public:
  explicit MiplibFile(const std::string &name);
  // Loads the program into a context (a Relaxation's build).
  void load(ZV_context *zc) const;

 private:
  zvtest::ScratchDir dir_;
  std::string path_;
};

// The root relaxation of a MIPLIB program solved with the family's request
// (no scaling): the cuts moved into a pool must hold the LP with them
// strictly above its relaxation and at most at the optimum. relaxation is
// the root's objective, to be compared with the catalogue.
void expectMiplibRootCutsWithin(const std::string &name, double optimum, Solver solver, const DerivedFamily &family,
                                double *relaxation);

// A context with presolved bounds only (pre_n variables, no constraints),
// for the steps that read nothing else.
class PresolvedBounds {
 public:
  PresolvedBounds(const std::vector<double> &lo, const std::vector<double> &up);
  ~PresolvedBounds();
  PresolvedBounds(const PresolvedBounds &) = delete;
  PresolvedBounds &operator=(const PresolvedBounds &) = delete;
  ZV_context *get() const { return zc_; }

 private:
  ZV_context *zc_ = nullptr;
};

}  // namespace cuttest
