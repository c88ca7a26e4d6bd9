// The derivative and record getters between solves. They describe what the
// last solve or update assembled: a constraint or variable added since has
// no entries yet, a changed or removed term reads as it was assembled, and
// no getter reads or writes past the arrays it copies from. After ZV_update,
// and after the next solve, every row reads as the model now stands.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr int kIndexSentinel = -77;
constexpr double kValueSentinel = 4321.0;

using Row = std::vector<std::pair<int, double>>;  // (variable, value) in stored order

// A buffer one entry longer than the count a getter reported, the last entry
// a sentinel that the getter must leave alone.
template <typename T>
struct Guarded {
  Guarded(int64_t count, T sentinel) : data(static_cast<size_t>(count) + 1, sentinel), sentinel(sentinel) {}
  T *get() { return data.data(); }
  bool intact() const { return data.back() == sentinel; }
  std::vector<T> data;
  T sentinel;
};

Row jacobianRow(ZV_context *zc, int i) {
  int nnz = -1;
  EXPECT_EQ(ZV_get_jacobian_nnz_one(zc, i, &nnz), 0);
  if (nnz < 0) {
    ADD_FAILURE() << "row " << i << " has " << nnz << " entries";
    return {};
  }
  Guarded<int> vars(nnz, kIndexSentinel);
  Guarded<double> values(nnz, kValueSentinel);
  EXPECT_EQ(ZV_get_jacobian_values_one(zc, i, vars.get(), values.get()), 0);
  EXPECT_TRUE(vars.intact() && values.intact()) << "row " << i;
  Row row;
  for (int k = 0; k < nnz; ++k) row.emplace_back(vars.data[k], values.data[k]);
  return row;
}

// Every row read alone equals its part of the whole Jacobian.
void expectRowsMatchTheWholeJacobian(ZV_context *zc) {
  int m = 0;
  ASSERT_EQ(ZV_get_number_cons(zc, &m), 0);
  int64_t nnz = -1;
  ASSERT_EQ(ZV_get_jacobian_nnz(zc, &nnz), 0);
  Guarded<int> cons(nnz, kIndexSentinel), vars(nnz, kIndexSentinel);
  Guarded<double> values(nnz, kValueSentinel);
  ASSERT_EQ(ZV_get_jacobian_values(zc, cons.get(), vars.get(), values.get()), 0);
  EXPECT_TRUE(cons.intact() && vars.intact() && values.intact());
  std::vector<Row> whole(static_cast<size_t>(m));
  for (int64_t k = 0; k < nnz; ++k) {
    ASSERT_GE(cons.data[k], 0);
    ASSERT_LT(cons.data[k], m);
    whole[cons.data[k]].emplace_back(vars.data[k], values.data[k]);
  }
  for (int i = 0; i < m; ++i) EXPECT_EQ(jacobianRow(zc, i), whole[i]) << "row " << i;
}

struct Counts {
  int64_t jacobian, hessian, residualJacobian;
  bool operator==(const Counts &o) const {
    return jacobian == o.jacobian && hessian == o.hessian && residualJacobian == o.residualJacobian;
  }
};
void PrintTo(const Counts &c, std::ostream *os) {
  *os << "J " << c.jacobian << ", H " << c.hessian << ", rsd J " << c.residualJacobian;
}

// The counts of the whole-pattern getters; each values getter fills exactly
// the buffer its count asks for.
Counts patternCounts(ZV_context *zc) {
  Counts c{-1, -1, -1};
  EXPECT_EQ(ZV_get_jacobian_nnz(zc, &c.jacobian), 0);
  EXPECT_EQ(ZV_get_hessian_nnz(zc, &c.hessian), 0);
  Guarded<int> h1(c.hessian, kIndexSentinel), h2(c.hessian, kIndexSentinel);
  Guarded<double> h(c.hessian, kValueSentinel);
  EXPECT_EQ(ZV_get_hessian_values(zc, h1.get(), h2.get(), h.get()), 0);
  EXPECT_TRUE(h1.intact() && h2.intact() && h.intact());
  EXPECT_EQ(ZV_get_rsd_jacobian_nnz(zc, &c.residualJacobian), 0);
  Guarded<int> r1(c.residualJacobian, kIndexSentinel), r2(c.residualJacobian, kIndexSentinel);
  Guarded<double> r(c.residualJacobian, kValueSentinel);
  EXPECT_EQ(ZV_get_rsd_jacobian_values(zc, r1.get(), r2.get(), r.get()), 0);
  EXPECT_TRUE(r1.intact() && r2.intact() && r.intact());
  return c;
}

// The getters sized by the model's current counts: the objective gradient,
// the best feasible iterate and the incumbent. The items added since the
// records were made read as 0.
struct Sizes {
  int n, m;
};
Sizes sizesOf(ZV_context *zc) {
  Sizes s{-1, -1};
  EXPECT_EQ(ZV_get_number_vars(zc, &s.n), 0);
  EXPECT_EQ(ZV_get_number_cons(zc, &s.m), 0);
  return s;
}

void expectRecordsFitTheModel(ZV_context *zc, Sizes recorded) {
  const auto [n, m] = sizesOf(zc);
  int gnnz = -1;
  ASSERT_EQ(ZV_get_objgrad_nnz(zc, &gnnz), 0);
  Guarded<int> gVars(gnnz, kIndexSentinel);
  Guarded<double> g(gnnz, kValueSentinel), gAll(n, kValueSentinel);
  EXPECT_EQ(ZV_get_objgrad_values(zc, gVars.get(), g.get()), 0);
  EXPECT_EQ(ZV_get_objgrad_values_all(zc, gAll.get()), 0);
  EXPECT_TRUE(gVars.intact() && g.intact() && gAll.intact());
  double feasError = 0, obj = 0;
  Guarded<double> x(n, kValueSentinel), lambda(int64_t{m} + n, kValueSentinel), c(m, kValueSentinel);
  EXPECT_GE(ZV_get_best_feasible_iterate(zc, &feasError, &obj, x.get(), lambda.get(), c.get()), 0);
  EXPECT_TRUE(x.intact() && lambda.intact() && c.intact());
  for (int j = recorded.n; j < n; ++j) {
    EXPECT_EQ(gAll.data[j], 0.0) << "gradient " << j;
    EXPECT_EQ(x.data[j], 0.0) << "best x " << j;
    EXPECT_EQ(lambda.data[m + j], 0.0) << "best bound multiplier " << j;
  }
  for (int i = recorded.m; i < m; ++i) {
    EXPECT_EQ(c.data[i], 0.0) << "best c " << i;
    EXPECT_EQ(lambda.data[i], 0.0) << "best multiplier " << i;
  }
  Guarded<double> incumbent(n, kValueSentinel);
  EXPECT_GE(ZV_get_mip_incumbent_x(zc, incumbent.get()), 0);
  EXPECT_TRUE(incumbent.intact());
}

void buildLeastSquares(ZV_context *zc) { zvtest::buildSmallLeastSquares(zc); }

// min (x0 - 0.4)^2 + x1^2 with x0 integer in [0, 3], x0 + x1 >= 1.
void buildSmallMip(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 0, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_set_var_type(zc, 0, ZVL_VARTYPE_INTEGER), 0);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 1.0), 0);
  const int vars[] = {0, 1};
  const double ones[] = {1.0, 1.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, vars, ones), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, vars, vars, ones), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 0, -0.8), 0);
}

void buildQp(ZV_context *zc) { zvtest::buildSmallQp(zc); }

struct ChangeCase {
  const char *name;
  std::function<void(ZV_context *)> build;
  int algorithm;  // nlp_algorithm of the solves
  std::function<void(ZV_context *)> change;
  int row;     // the row read back, -1 for none
  Row before;  // that row after the change, as last assembled
  Row after;   // after the update and after the next solve
  Counts countsBefore, countsAfter;
  bool solvesAgain = true;  // a least-squares model is refused a second solve
};
void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }

class GettersBetweenSolves : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(GettersBetweenSolves, DescribeTheLastAssembly) {
  const ChangeCase &c = GetParam();
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  ASSERT_NO_FATAL_FAILURE(c.build(zc.get()));
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "nlp_algorithm", c.algorithm), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  const Sizes solved = sizesOf(zc.get());
  ASSERT_NO_FATAL_FAILURE(c.change(zc.get()));

  // What every getter shows: `row` reads as `expected`, the patterns have
  // `counts` entries, and the records made for `recorded` fit the model.
  auto expectGetters = [&](const Row &expected, const Counts &counts, Sizes recorded) {
    expectRowsMatchTheWholeJacobian(zc.get());
    if (c.row >= 0) {
      EXPECT_EQ(jacobianRow(zc.get(), c.row), expected);
    }
    EXPECT_EQ(patternCounts(zc.get()), counts);
    expectRecordsFitTheModel(zc.get(), recorded);
  };
  expectGetters(c.before, c.countsBefore, solved);
  if (!c.solvesAgain) return;
  ASSERT_EQ(ZV_update(zc.get()), 0) << capture.text();
  expectGetters(c.after, c.countsAfter, sizesOf(zc.get()));
  ASSERT_EQ(ZV_solve(zc.get()), 0) << capture.text();
  expectGetters(c.after, c.countsAfter, sizesOf(zc.get()));
}

const Row kQpRow{{0, 1.0}, {1, 1.0}};

INSTANTIATE_TEST_SUITE_P(
    Table, GettersBetweenSolves,
    ::testing::Values(
        ChangeCase{"AddedRows", buildQp, -2,
                   [](ZV_context *zc) {
                     ASSERT_EQ(ZV_add_cons(zc, 200, nullptr), 0);
                     ASSERT_EQ(ZV_add_con_linear_term(zc, 150, 1, 4.0), 0);
                   },
                   150, {}, {{1, 4.0}}, {2, 2, 0}, {3, 2, 0}},
        ChangeCase{"ChangedTerm", buildQp, -2,
                   [](ZV_context *zc) { ASSERT_EQ(ZV_chg_con_linear_term(zc, 0, 1, 3.0), 0); }, 0, kQpRow,
                   {{0, 1.0}, {1, 3.0}}, {2, 2, 0}, {2, 2, 0}},
        ChangeCase{"RemovedTerm", buildQp, -2,
                   [](ZV_context *zc) { ASSERT_EQ(ZV_del_con_linear_term(zc, 0, 0), 0); }, 0, kQpRow, {{1, 1.0}},
                   {2, 2, 0}, {1, 2, 0}},
        ChangeCase{"AddedVariables", buildQp, -2,
                   [](ZV_context *zc) {
                     ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
                     ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 4, 2.0), 0);
                     ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 4, 4, 1.0), 0);
                     ASSERT_EQ(ZV_add_obj_linear_term(zc, 3, 1.0), 0);
                     ASSERT_EQ(ZV_set_var_lobnd(zc, 3, 0.0), 0);  // min x3 over no row needs a bound
                   },
                   0, kQpRow, {{0, 1.0}, {1, 1.0}, {4, 2.0}}, {2, 2, 0}, {3, 3, 0}},
        ChangeCase{"LeastSquaresAddedVariables", buildLeastSquares, -2,
                   [](ZV_context *zc) { ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0); }, -1, {}, {}, {0, 2, 2},
                   {0, 2, 2}, false}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// The incumbent of an integer model covers the variables added after its
// solve, the new ones at 0.
TEST(IncumbentBetweenSolves, CoversAddedVariables) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  ASSERT_NO_FATAL_FAILURE(buildSmallMip(zc.get()));
  if (ZV_solve(zc.get()) != 0) {
    // A build without the mixed-integer driver: its incumbent stood in for.
    ASSERT_NE(zc->app_xMipIncumbent, nullptr) << capture.text();
    zc->mipIncumbentFound = 1;
    zc->app_xMipIncumbent[0] = 1.0;
    zc->app_xMipIncumbent[1] = 0.0;
  }
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
  Guarded<double> x(5, kValueSentinel);
  ASSERT_EQ(ZV_get_mip_incumbent_x(zc.get(), x.get()), 0);
  EXPECT_TRUE(x.intact());
  const std::vector<double> expected{1.0, 0.0, 0.0, 0.0, 0.0};
  // The solved values within a node solve's accuracy, the added ones exactly 0.
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(x.data[j], expected[j], j < 2 ? 1e-3 : 0.0) << "x" << j;
}

}  // namespace
