// Calling contracts of the sparse solver stand-ins: phases, settings, call
// order and bad input of pardiso_64; the error flags of MA97, MA86 and MC68.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/hsl/ma86.h"
#include "platform/hsl/ma97.h"
#include "platform/hsl/mc68.h"
#include "platform/mkl/mkl_pardiso.h"
#include "platform/ordering/pivot_pairing.h"
#include "sparse_solver_cases.h"
#include "support/test_support.h"

namespace {

using solvercase::UpperRows;

constexpr double kResidualTol = 1e-10;

// One PARDISO handle over the matrix of a test, released at the end.
class Pardiso {
 public:
  // The index and value arrays are copied, so a test can spoil or rescale them without touching
  // the shared UpperRows. With iparm[0] = 1 the settings that follow are used; a test that sets it
  // to 0 gets the defaults instead.
  explicit Pardiso(const UpperRows &u) : u_(u), ia(u.start64), ja(u.col64), val(u.val) {
    iparm[0] = 1;
    iparm[1] = 2;
    iparm[9] = 8;
    iparm[12] = 1;
  }
  // Runs for every handle, also for one that was never analysed, was refused or is already
  // released, so release has to succeed in all those states and leave the handle null.
  ~Pardiso() {
    EXPECT_EQ(call(PARDISO_PHASE_RELEASE, nullptr, nullptr), 0);
    EXPECT_EQ(pt[0], nullptr);
  }
  // Passes the current fields on each call, so a test changes a setting by assigning to it between
  // phases.
  int64_t call(int64_t phase, double *b, double *x) {
    // A single number is enough for perm while iparm[4] is 0. The case that asks for a user
    // permutation expects to be refused.
    int64_t error = 0, perm = 0;
    pardiso_64(pt, &maxfct, &mnum, &mtype, &phase, &n, val.data(), ia.data(), ja.data(), &perm,
               &nrhs, iparm, &msglvl, b, x, &error);
    return error;
  }

  // Declared before n, which reads u_.n: members are initialised in the order of declaration.
  // Being a reference, it needs the Problem to outlive the handle.
  const UpperRows &u_;
  void *pt[PARDISO_HANDLE_WORDS] = {};
  int64_t iparm[PARDISO_IPARM_SIZE] = {};
  int64_t maxfct = 1, mnum = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, n = u_.n, nrhs = 1,
          msglvl = 0;
  std::vector<int64_t> ia, ja;
  std::vector<double> val;
};

// The order of the members matters, as u and b are computed from a. The right-hand side is A times
// a random vector, so the system has a solution by construction.
struct Problem {
  ldlt_test::CooMatrix a = ldlt_test::kktMatrix(60, 25, 3, 1e-8, 31);
  UpperRows u = solvercase::upperRows(a);
  std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 7));
};

// Two right-hand sides at once, the second -2 times the first.
TEST(PardisoStandIn, DefaultSettingsSolveIntoXAndKeepB) {
  Problem p;
  Pardiso s(p.u);
  s.iparm[0] = 0;
  s.iparm[1] = 99;  // ignored with the defaults
  s.nrhs = 2;
  const int64_t n = p.a.n;
  // The right-hand sides lie one after the other, the second from index n.
  std::vector<double> b(2 * n), x(2 * n, 0.0);
  for (int64_t i = 0; i < n; ++i) {
    b[i] = p.b[i];
    b[n + i] = -2.0 * p.b[i];
  }
  const std::vector<double> given = b;
  ASSERT_EQ(s.call(PARDISO_PHASE_ANALYSIS, nullptr, nullptr), 0);
  ASSERT_EQ(s.call(PARDISO_PHASE_FACTOR, nullptr, nullptr), 0);
  ASSERT_EQ(s.call(PARDISO_PHASE_SOLVE, b.data(), x.data()), 0);
  EXPECT_EQ(b, given);
  const std::vector<double> x1(x.begin(), x.begin() + n), x2(x.begin() + n, x.end());
  EXPECT_LE(ldlt_test::scaledResidual(p.a, x1, p.b), kResidualTol);
  for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(x2[i], -2.0 * x1[i], 1e-9);
  // iparm[22] returns the number of negative eigenvalues, here equal to the second size, 25, given
  // to kktMatrix.
  EXPECT_EQ(s.iparm[22], 25);
}

// Phase 23 factorises the current values before solving; a new analysis on a
// live handle replaces the old one; out-of-core mode gives the same answer.
TEST(PardisoStandIn, RefactorisationReanalysisAndOutOfCore) {
  Problem p;
  Pardiso s(p.u);
  // The solution overwrites b, which is why the solves below pass no x.
  s.iparm[5] = 1;
  std::vector<double> first = p.b;
  ASSERT_EQ(s.call(PARDISO_PHASE_ANALYSIS, nullptr, nullptr), 0);
  ASSERT_EQ(s.call(PARDISO_PHASE_FACTOR_SOLVE, first.data(), nullptr), 0);
  EXPECT_LE(ldlt_test::scaledResidual(p.a, first, p.b), kResidualTol);
  // Only the values change, so the earlier analysis of the pattern still holds for the next
  // factorisation.
  for (double &v : s.val) v *= 2.0;  // 2A x = b gives x / 2
  std::vector<double> half = p.b;
  ASSERT_EQ(s.call(PARDISO_PHASE_FACTOR_SOLVE, half.data(), nullptr), 0);
  for (int64_t i = 0; i < p.a.n; ++i) EXPECT_NEAR(half[i], first[i] / 2.0, 1e-9);
  s.iparm[59] = 2;
  ASSERT_EQ(s.call(PARDISO_PHASE_ANALYSIS, nullptr, nullptr), 0);
  ASSERT_EQ(s.call(PARDISO_PHASE_FACTOR, nullptr, nullptr), 0);
  std::vector<double> again = p.b;
  ASSERT_EQ(s.call(PARDISO_PHASE_SOLVE, again.data(), nullptr), 0);
  // s.val still holds 2A, so the answer is compared with half and not with first.
  for (int64_t i = 0; i < p.a.n; ++i) EXPECT_NEAR(again[i], half[i], 1e-9);
}

TEST(PardisoStandIn, BadCallsAreRefused) {
  Problem p;
  struct Case {
    std::string name;
    // Applied after the constructor and before the first call. The lambdas capture nothing, so
    // they convert to plain function pointers.
    void (*spoil)(Pardiso &);
    int64_t phaseBefore;  // 0: none
    int64_t phase;
    int64_t error;
  };
  // Each case breaks one rule. For example, s.n + 1 is one past the last column in 1-based
  // numbering, iparm[34] = 1 declares 0-based arrays while ia starts at 1, and mnum = 2 asks for a
  // second factor set where maxfct allows one.
  const std::vector<Case> cases = {
      {"factor before analysis", [](Pardiso &) {}, 0, PARDISO_PHASE_FACTOR, PARDISO_ERROR_INPUT},
      {"solve before factor", [](Pardiso &) {}, PARDISO_PHASE_ANALYSIS, PARDISO_PHASE_SOLVE,
       PARDISO_ERROR_INPUT},
      {"unknown phase", [](Pardiso &) {}, 0, 12, PARDISO_ERROR_INPUT},
      {"unsymmetric type", [](Pardiso &s) { s.mtype = 11; }, 0, PARDISO_PHASE_ANALYSIS,
       PARDISO_ERROR_INPUT},
      {"unknown ordering", [](Pardiso &s) { s.iparm[1] = 1; }, 0, PARDISO_PHASE_ANALYSIS,
       PARDISO_ERROR_INPUT},
      {"user permutation", [](Pardiso &s) { s.iparm[4] = 1; }, 0, PARDISO_PHASE_ANALYSIS,
       PARDISO_ERROR_INPUT},
      {"column out of range", [](Pardiso &s) { s.ja.back() = s.n + 1; }, 0,
       PARDISO_PHASE_ANALYSIS, PARDISO_ERROR_INPUT},
      {"row starts not from the base", [](Pardiso &s) { s.iparm[34] = 1; }, 0,
       PARDISO_PHASE_ANALYSIS, PARDISO_ERROR_INPUT},
      {"order zero", [](Pardiso &s) { s.n = 0; }, 0, PARDISO_PHASE_ANALYSIS,
       PARDISO_ERROR_INPUT},
      {"two factor sets", [](Pardiso &s) { s.mnum = 2; }, 0, PARDISO_PHASE_ANALYSIS,
       PARDISO_ERROR_INPUT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new handle for each case keeps one spoiled setting from reaching the next. Its destructor
    // also checks that release works with the spoiled settings.
    Pardiso s(p.u);
    c.spoil(s);
    if (c.phaseBefore != 0) {
      ASSERT_EQ(s.call(c.phaseBefore, nullptr, nullptr), 0);
    }
    std::vector<double> b = p.b;
    // With this setting a solve would write into b, so the comparison below shows that the refused
    // call wrote nothing.
    s.iparm[5] = 1;
    EXPECT_EQ(s.call(c.phase, b.data(), nullptr), c.error);
    EXPECT_EQ(b, p.b);
  }
}

TEST(PardisoStandIn, ReleaseIsIdempotent) {
  Problem p;
  Pardiso s(p.u);
  ASSERT_EQ(s.call(PARDISO_PHASE_ANALYSIS, nullptr, nullptr), 0);
  EXPECT_EQ(s.call(PARDISO_PHASE_RELEASE, nullptr, nullptr), 0);
  EXPECT_EQ(s.pt[0], nullptr);
  EXPECT_EQ(s.call(PARDISO_PHASE_RELEASE, nullptr, nullptr), 0);
  // Release also discards the analysis, so factorising needs a new one first.
  EXPECT_EQ(s.call(PARDISO_PHASE_FACTOR, nullptr, nullptr), PARDISO_ERROR_INPUT);
}

// On a KKT matrix every constraint row (zero diagonal) is paired with one of
// its variables, and the pair is eliminated back to back, variable first.
TEST(PivotPairing, ConstraintRowsFollowTheirVariable) {
  const ldlt_test::CooMatrix a = ldltfix::gridKkt(8, 2);
  const UpperRows u = solvercase::upperRows(a);
  // The 8 by 8 grid has 64 variables, numbered first; the rows from 64 on are the constraints.
  const int32_t cells = 64;
  PivotPairs pairs;
  ASSERT_EQ(matchSmallDiagonals(u.n, u.start64.data(), u.col64.data(), u.val.data(), 1, &pairs),
            FillStatus::Ok);
  SymmetricGraph graph;
  ASSERT_EQ(buildSymmetricGraph(u.n, u.start64.data(), u.col64.data(), 1, &graph), FillStatus::Ok);
  for (FillOrdering kind : {FillOrdering::MinimumDegree, FillOrdering::NestedDissection}) {
    std::vector<int32_t> position(u.n);
    ASSERT_EQ(orderPairedGraph(graph, pairs, kind, position.data()), FillStatus::Ok);
    for (int32_t v = cells; v < u.n; ++v) {
      const int32_t m = pairs.mate[v];
      ASSERT_GE(m, 0);
      ASSERT_LT(m, cells);
      EXPECT_TRUE(pairs.second[v]);
      // position[v] is the place of v in the elimination order, so the constraint comes directly
      // after its mate.
      EXPECT_EQ(position[v], position[m] + 1);
    }
  }
}

// As many entries as places, all in range and none repeated, make a permutation: {1, 2, 2} with
// base 1 fails at the third entry. The range is tested first, so seen is never read out of bounds.
bool isPermutation(const std::vector<int> &perm, int base) {
  std::vector<char> seen(perm.size(), 0);
  for (int p : perm) {
    if (p - base < 0 || p - base >= static_cast<int>(perm.size()) || seen[p - base]) return false;
    seen[p - base] = 1;
  }
  return true;
}

bool isIdentity(const std::vector<int> &perm, int base) {
  for (size_t i = 0; i < perm.size(); ++i)
    if (perm[i] != static_cast<int>(i) + base) return false;
  return true;
}

// Whatever MC68 reports, the order it leaves is a permutation.
TEST(Mc68StandIn, OrdersAndFailures) {
  Problem p;
  mc68_control_i control;
  mc68_default_control_i(&control);
  // Input and output both count from 1, which is why the checks below use base 1.
  control.f_array_in = control.f_array_out = 1;
  struct Case {
    int ord;
    long allowedAllocations;  // -1: none fail
    int flag;
    bool identity;
  };
  // The orderings that succeed must differ from the identity, while an unknown ordering or a
  // failed allocation has to leave exactly the identity.
  for (const Case &c : std::vector<Case>{{MC68_ORDER_AMD, -1, MC68_SUCCESS, false},
                                         {MC68_ORDER_METIS, -1, MC68_SUCCESS, false},
                                         {2, -1, MC68_ERROR_ORDERING, true},
                                         {MC68_ORDER_AMD, 0, MC68_ERROR_ALLOCATION, true},
                                         {MC68_ORDER_METIS, 2, MC68_ERROR_ALLOCATION, true}}) {
    SCOPED_TRACE(c.ord);
    // -5 is outside the range, so an entry left unwritten fails the permutation check.
    std::vector<int> perm(p.u.n, -5);
    mc68_info_i info{};
    {
      // The inner scope ends the forced failure right after the call, before the checks allocate
      // memory of their own.
      zvtest::ForcedAllocationFailure failing(c.allowedAllocations);
      mc68_order_i(c.ord, p.u.n, p.u.start.data(), p.u.col.data(), perm.data(), &control, &info);
    }
    EXPECT_EQ(info.flag, c.flag);
    EXPECT_TRUE(isPermutation(perm, 1));
    EXPECT_EQ(isIdentity(perm, 1), c.identity);
  }
}

TEST(HslStandIns, ErrorFlags) {
  Problem p;
  const UpperRows &u = p.u;
  // All ones: each entry is in range, but they repeat, so it is not an order.
  std::vector<int> notPerm(u.n, 1);
  ma97_control_d c97;
  ma97_default_control_d(&c97);
  c97.f_arrays = 1;
  ma97_info_d i97{};
  void *akeep = nullptr, *fkeep = nullptr;
  // With ordering 0 the caller supplies the order, so notPerm is read and refused. akeep stays
  // null, and the next analysis starts from nothing.
  c97.ordering = 0;
  ma97_analyse_d(0, u.n, u.start.data(), u.col.data(), nullptr, &akeep, &c97, &i97,
                 notPerm.data());
  EXPECT_EQ(i97.flag, MA97_ERROR_ORDER);
  EXPECT_EQ(akeep, nullptr);
  c97.ordering = 2;
  std::vector<int> order(u.n);
  ma97_analyse_d(0, u.n, u.start.data(), u.col.data(), nullptr, &akeep, &c97, &i97, order.data());
  EXPECT_EQ(i97.flag, MA97_ERROR_CONTROL);
  c97.ordering = 1;
  ma97_analyse_d(0, u.n, u.start.data(), u.col.data(), nullptr, &akeep, &c97, &i97, order.data());
  ASSERT_EQ(i97.flag, 0);
  EXPECT_TRUE(isPermutation(order, 1));
  std::vector<double> x = p.b;
  // There has been an analysis but no factorisation, so fkeep is still null.
  ma97_solve_d(0, 1, x.data(), u.n, &akeep, &fkeep, &c97, &i97);
  EXPECT_EQ(i97.flag, MA97_ERROR_CALL_ORDER);
  ma97_factor_d(3, u.start.data(), u.col.data(), u.val.data(), &akeep, &fkeep, &c97, &i97,
                nullptr);
  EXPECT_EQ(i97.flag, MA97_ERROR_CONTROL);
  // The refused matrix type left akeep usable, so the same analysis serves this factorisation.
  ma97_factor_d(MA97_MATRIX_REAL_SYM_INDEF, u.start.data(), u.col.data(), u.val.data(), &akeep,
                &fkeep, &c97, &i97, nullptr);
  ASSERT_EQ(i97.flag, 0);
  ma97_solve_d(1, 1, x.data(), u.n, &akeep, &fkeep, &c97, &i97);
  EXPECT_EQ(i97.flag, MA97_ERROR_CONTROL);
  // Neither refused solve may have changed the right-hand side.
  EXPECT_EQ(x, p.b);
  ma97_finalise_d(&akeep, &fkeep);

  ma86_control_d c86;
  ma86_default_control_d(&c86);
  c86.f_arrays = 1;
  ma86_info_d i86{};
  void *keep = nullptr;
  ma86_analyse_d(u.n, u.start.data(), u.col.data(), notPerm.data(), &keep, &c86, &i86);
  EXPECT_EQ(i86.flag, MA86_ERROR_ORDER);
  // The identity, counted from 1 to match f_arrays = 1.
  for (int i = 0; i < u.n; ++i) order[i] = i + 1;
  ma86_analyse_d(u.n, u.start.data(), u.col.data(), order.data(), &keep, &c86, &i86);
  ASSERT_EQ(i86.flag, 0);
  ma86_solve_d(0, 1, u.n, x.data(), order.data(), &keep, &c86, &i86);
  EXPECT_EQ(i86.flag, MA86_ERROR_CALL_ORDER);
  // The order differs from the analysed one. u.start has no entry for an extra row, so this has to
  // be noticed before the arrays are read.
  ma86_factor_d(u.n + 1, u.start.data(), u.col.data(), u.val.data(), order.data(), &keep, &c86,
                &i86, nullptr);
  EXPECT_EQ(i86.flag, MA86_ERROR_CALL_ORDER);
  // The analysis is still held after the refused calls, and finalising must free it and clear the
  // pointer.
  ma86_finalise_d(&keep, &c86);
  EXPECT_EQ(keep, nullptr);
}

}  // namespace
