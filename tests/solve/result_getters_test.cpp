// The argument checks of the result getters, the violation measures, the
// derivative and mixed-integer getters, and the release text.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <vector>

#include "solve_fixture.h"

namespace solvetest {
namespace {

// The box model after a solve in the initial-point mode: every value array exists.
class Getters : public BoxSolve {
 protected:
  // The solve has to come after the start point and the algorithm choice. Its log is cleared at
  // the end because the tests compare the captured output as a whole, and it may hold nothing but
  // what the getters print.
  void SetUp() override {
    BoxSolve::SetUp();
    ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "nlp_algorithm", -2), 0);
    ASSERT_EQ(ZV_solve(ctx()), 0) << out();
    capture->clear();
  }
  // Four distinct values, so a getter that mixes up indices returns a visibly wrong number.
  std::vector<double> x0{0.5, 1.0, 1.5, 2.0};
};

struct ArgCase {
  const char *name;
  // Each call is a lambda without captures, which is why the buffers it fills are at namespace
  // scope.
  std::function<int(ZV_context *)> call;
  int expected;
  const char *message;  // nullptr: nothing printed
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ArgCase &c, std::ostream *os) { *os << c.name; }


// Getters is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class GetterArguments : public Getters, public ::testing::WithParamInterface<ArgCase> {};

// The first two indices are valid for the four-variable model and 7 is not, so the count passed
// with the list decides whether the bad one is reached.
const int kIdx[] = {0, 1, 7};
double gOut[8];
int gInt[8];

// After any refused call the context has to stay usable: no sticky error is left behind and an
// ordinary getter still succeeds.
TEST_P(GetterArguments, CodeAndMessage) {
  const ArgCase &c = GetParam();
  EXPECT_EQ(c.call(ctx()), c.expected);
  if (c.message != nullptr) {
    EXPECT_EQ(out(), c.message);
  } else {
    EXPECT_EQ(out(), "");
  }
  EXPECT_EQ(ctx()->stickyError, 0);  // getter errors are never sticky
  double v = 0;
  EXPECT_EQ(ZV_get_var_primal_value(ctx(), 0, &v), 0);
}

// Counts are checked before pointers and indices: count 0 accepts null arrays, and count 5 must be
// refused before the three-element list is read. The one-value getters report under the name of
// the list getter, so a single constraint value in a model without constraints is a count error,
// not an index error. When no output is requested, the violation getter returns 0 even though the
// list contains 7.
INSTANTIATE_TEST_SUITE_P(
    Table, GetterArguments,
    ::testing::Values(
        ArgCase{"CountZeroWithNullArrays",
                [](ZV_context *zc) { return ZV_get_var_primal_values(zc, 0, nullptr, nullptr); }, 0, nullptr},
        ArgCase{"NegativeCount", [](ZV_context *zc) { return ZV_get_var_primal_values(zc, -1, kIdx, gOut); }, -526,
                "ERROR: The number of variables passed to ZV_get_var_primal_values() must be non-negative.\n"},
        ArgCase{"CountAboveModel", [](ZV_context *zc) { return ZV_get_var_dual_values(zc, 5, kIdx, gOut); }, -526,
                "ERROR: The number of variables passed to ZV_get_var_dual_values() must not exceed 4.\n"},
        ArgCase{"NullIndexList", [](ZV_context *zc) { return ZV_get_var_primal_values(zc, 2, nullptr, gOut); },
                -517, "ERROR: Parameter indexVars passed to ZV_get_var_primal_values() is NULL.\n"},
        ArgCase{"NullValues", [](ZV_context *zc) { return ZV_get_var_primal_values(zc, 2, kIdx, nullptr); }, -517,
                "ERROR: Parameter values passed to ZV_get_var_primal_values() is NULL.\n"},
        ArgCase{"NullOneValueUnderTheListName",
                [](ZV_context *zc) { return ZV_get_var_dual_value(zc, 0, nullptr); }, -517,
                "ERROR: Parameter values passed to ZV_get_var_dual_values() is NULL.\n"},
        ArgCase{"BadThirdIndex", [](ZV_context *zc) { return ZV_get_var_primal_values(zc, 3, kIdx, gOut); }, -528,
                "ERROR: Variable index 7 outside of range.\n"
                "       The index should be less than 4 and non-negative.\n"},
        ArgCase{"BadOneIndex", [](ZV_context *zc) { return ZV_get_var_primal_value(zc, -1, gOut); }, -528,
                "ERROR: Variable index -1 outside of range.\n"
                "       The index should be less than 4 and non-negative.\n"},
        ArgCase{"ConValuesWithoutConstraints",
                [](ZV_context *zc) { return ZV_get_con_values(zc, 1, kIdx, gOut); }, -526,
                "ERROR: The number of constraints passed to ZV_get_con_values() must not exceed 0.\n"},
        ArgCase{"OneConValueWithoutConstraints", [](ZV_context *zc) { return ZV_get_con_value(zc, 0, gOut); },
                -526, "ERROR: The number of constraints passed to ZV_get_con_values() must not exceed 0.\n"},
        ArgCase{"ViolsNullIndexList",
                [](ZV_context *zc) { return ZV_get_var_viols(zc, 1, nullptr, gInt, gInt, gOut); }, -517,
                "ERROR: Parameter indexVars passed to ZV_get_var_viols() is NULL.\n"},
        ArgCase{"ViolsWithoutOutputs",
                [](ZV_context *zc) { return ZV_get_var_viols(zc, 3, kIdx, nullptr, nullptr, nullptr); }, 0, nullptr},
        ArgCase{"ObjGradNullIndex", [](ZV_context *zc) { return ZV_get_objgrad_values(zc, nullptr, gOut); }, -517,
                "ERROR: Parameter indexVars passed to ZV_get_objgrad_values() is NULL.\n"},
        ArgCase{"JacobianNullValues",
                [](ZV_context *zc) { return ZV_get_jacobian_values(zc, gInt, gInt, nullptr); }, -517,
                "ERROR: Parameter jac passed to ZV_get_jacobian_values() is NULL.\n"},
        ArgCase{"HessianNullSecondIndex",
                [](ZV_context *zc) { return ZV_get_hessian_values(zc, gInt, nullptr, gOut); }, -517,
                "ERROR: Parameter indexVars2 passed to ZV_get_hessian_values() is NULL.\n"},
        ArgCase{"IncumbentNullPoint", [](ZV_context *zc) { return ZV_get_mip_incumbent_x(zc, nullptr); }, -517,
                nullptr}),
    [](const ::testing::TestParamInfo<ArgCase> &info) { return std::string(info.param.name); });

// Indices are checked one at a time while copying, not in a pass beforehand: positions 0 and 1 are
// already written when index 7 fails, and position 2 keeps its -1.
TEST_F(Getters, BadIndexKeepsTheEarlierOutputs) {
  std::vector<double> values(3, -1.0);
  EXPECT_EQ(ZV_get_var_primal_values(ctx(), 3, kIdx, values.data()), -528);
  EXPECT_EQ(values, (std::vector<double>{0.5, 1.0, -1.0}));
  int status = 0;
  double obj = 0;
  // Null is accepted for the point and the multipliers, so the status can be read alone.
  ASSERT_EQ(ZV_get_solution(ctx(), &status, &obj, nullptr, nullptr), 0);
  EXPECT_EQ(status, -528);  // the getter's code is the last call's
}

// A null context gives -516 and a sticky error gives -515, both without a message. The sticky
// check also precedes the count check: on this model the constraint call would otherwise return
// -526.
TEST_F(Getters, ContextAndStickyErrors) {
  double v = 0;
  EXPECT_EQ(ZV_get_var_primal_values_all(nullptr, &v), -516);
  EXPECT_EQ(ZV_get_obj_value(nullptr, &v), -516);
  EXPECT_EQ(ZV_get_abs_feas_error(nullptr, &v), -516);
  int i = 0;
  EXPECT_EQ(ZV_get_number_FC_evals(nullptr, &i), -516);
  ctx()->stickyError = 1;
  EXPECT_EQ(ZV_get_var_primal_value(ctx(), 0, &v), -515);
  EXPECT_EQ(ZV_get_obj_value(ctx(), &v), -515);
  EXPECT_EQ(ZV_get_con_values(ctx(), 1, kIdx, &v), -515);
  EXPECT_EQ(out(), "");
  // The flag was raised by hand, so it is put back by hand before the fixture is torn down.
  ctx()->stickyError = 0;
}

// The getter for all constraints has no count to refuse, so a model without constraints yields
// -515 and a hint, where the list getter yields -526.
TEST_F(Getters, ConValuesAllNeedsConstraints) {
  double v = 0;
  EXPECT_EQ(ZV_get_con_values_all(ctx(), &v), -515);
  EXPECT_EQ(out(), "ERROR: ZV_add_con*() must be called before ZV_get_con_values_all().\n");
}

// The gradient pattern has one entry for each of the four variables, and without constraints the
// Jacobian is empty.
TEST_F(Getters, DerivativePatternsAndValues) {
  int nnz = -1;
  ASSERT_EQ(ZV_get_objgrad_nnz(ctx(), &nnz), 0);
  EXPECT_EQ(nnz, 4);
  int64_t jnnz = -1;
  ASSERT_EQ(ZV_get_jacobian_nnz(ctx(), &jnnz), 0);
  EXPECT_EQ(jnnz, 0);
  int type = 9;
  ASSERT_EQ(ZV_get_obj_type(ctx(), &type), 0);
  EXPECT_EQ(type, 0);
  double feas = -1, obj = -1;
  // Having no incumbent is reported as the positive code 1, unlike the negative codes for bad
  // arguments.
  EXPECT_EQ(ZV_get_mip_incumbent_obj(ctx(), &obj), 1);
  std::vector<double> x(4);
  EXPECT_EQ(ZV_get_mip_incumbent_x(ctx(), x.data()), 1);
  // None of the expected results is -9, so a value left unwritten fails the checks below.
  int component = -9, index = -9, error = -9;
  EXPECT_EQ(ZV_get_presolve_error(ctx(), &component, &index, &error, &feas), 0);
  EXPECT_EQ(component, 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(error, 0);
}

// Neither context is ever solved, so these codes come from the argument checks alone. An index out
// of range has its own code for each kind of item: -510 for constraints and -532 for residuals,
// against -528 for variables.
TEST(ItemGetters, ConstraintAndResidualRangesAndNames) {
  zvtest::ContextFixture cons;
  zvtest::OutputCapture consOut(cons.get());
  ASSERT_EQ(ZV_add_vars(cons.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(cons.get(), 2, nullptr), 0);
  double v[3] = {0, 0, 0};
  // With two items, 1 is the last valid index and 2 the first invalid one.
  const int idx[] = {1, 2};
  EXPECT_EQ(ZV_get_con_dual_values(cons.get(), 2, idx, v), -510);
  EXPECT_EQ(consOut.text(), "ERROR: Constraint index 2 outside of range.\n"
                            "       The index should be less than 2 and non-negative.\n");
  consOut.clear();
  EXPECT_EQ(ZV_get_con_values(cons.get(), 1, idx, nullptr), -517);
  EXPECT_EQ(consOut.text(), "ERROR: Parameter c passed to ZV_get_con_values() is NULL.\n");

  zvtest::ContextFixture rsds;
  zvtest::OutputCapture rsdOut(rsds.get());
  ASSERT_EQ(ZV_add_vars(rsds.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_add_rsds(rsds.get(), 2, nullptr), 0);
  EXPECT_EQ(ZV_get_rsd_value(rsds.get(), 5, v), -532);
  EXPECT_EQ(rsdOut.text(), "ERROR: Residual index 5 outside of range.\n"
                           "       The index should be less than 2 and non-negative.\n");
  rsdOut.clear();
  // The count exceeds the length of `idx` too, so it must be refused before any index is read.
  EXPECT_EQ(ZV_get_rsd_values(rsds.get(), 3, idx, v), -526);
  EXPECT_EQ(rsdOut.text(), "ERROR: The number of residuals passed to ZV_get_rsd_values() must not exceed 2.\n");
  rsdOut.clear();
  EXPECT_EQ(ZV_get_rsd_values(rsds.get(), 1, idx, nullptr), -517);
  EXPECT_EQ(rsdOut.text(), "ERROR: Parameter r passed to ZV_get_rsd_values() is NULL.\n");
}

// The length counts characters without the terminator: 3 writes "Zor" and a null, so a buffer
// needs length + 1 bytes, as with 63 and the 64-byte array below. Length 0 is an error, yet the
// text is still emptied.
TEST(Release, LengthCutsTheText) {
  char text[8] = "xxxxxxx";
  EXPECT_EQ(ZV_get_release(3, text), 0);
  EXPECT_STREQ(text, "Zor");
  EXPECT_EQ(ZV_get_release(0, text), -521);
  EXPECT_STREQ(text, "");
  char full[64];
  EXPECT_EQ(ZV_get_release(63, full), 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the rest of the text open.
  EXPECT_EQ(std::string(full).rfind("Zorvan ", 0), 0u);
}

struct ViolCase {
  double x;
  int type;
  // -1 below the lower bound, 1 above the upper bound, 0 within both.
  int bnd;
  // The direction to the nearest integer: 1 when it lies above x, -1 when it lies below, 0 when x
  // is integral or the variable is continuous.
  int integrality;
  double viol;
};
void PrintTo(const ViolCase &c, std::ostream *os) { *os << "x=" << c.x << " type " << c.type; }


class Violations : public ::testing::TestWithParam<ViolCase> {};

// No solve runs here, so the violation is measured at the start value just set. The bounds are 0
// and 10, and the tight integer tolerance makes fractions such as 0.2 count.
TEST_P(Violations, BoundAndIntegrality) {
  const ViolCase &c = GetParam();
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 0, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 0, 10.0), 0);
  ASSERT_EQ(ZV_set_var_type(zc.get(), 0, c.type), 0);
  ASSERT_EQ(ZV_set_double_param_by_name(zc.get(), "mip_integer_tol", 1e-8), 0);
  ASSERT_EQ(ZV_set_var_primal_init_value(zc.get(), 0, c.x), 0);
  int bnd = 9, integrality = 9;
  double viol = -1;
  ASSERT_EQ(ZV_get_var_viol(zc.get(), 0, &bnd, &integrality, &viol), 0);
  EXPECT_EQ(bnd, c.bnd);
  EXPECT_EQ(integrality, c.integrality);
  EXPECT_NEAR(viol, c.viol, 1e-12);
}

// 2.7 is 0.3 short of 3, and 2.2 is 0.2 past 2. The tie at 2.5 goes upwards. For the continuous
// cases the size is the distance to the crossed bound: -5 is 5 below 0, and 12 is 2 above 10.
INSTANTIATE_TEST_SUITE_P(Cases, Violations,
                         ::testing::Values(ViolCase{2.7, ZVL_VARTYPE_INTEGER, 0, 1, 0.3},
                                           ViolCase{2.2, ZVL_VARTYPE_INTEGER, 0, -1, 0.2},
                                           ViolCase{2.5, ZVL_VARTYPE_INTEGER, 0, 1, 0.5},
                                           ViolCase{3.0, ZVL_VARTYPE_INTEGER, 0, 0, 0.0},
                                           ViolCase{-5.0, ZVL_VARTYPE_CONTINUOUS, -1, 0, 5.0},
                                           ViolCase{12.0, ZVL_VARTYPE_CONTINUOUS, 1, 0, 2.0}));

// The count getter and the values getter read the same stored Hessian, so
// a buffer sized by the first holds what the second writes. The
// quasi-Newton Hessians without presolve are dense in the presolved space:
// 10 entries where the model declares 4.
struct HessCase {
  int hessopt;
  int presolve;
  // 1 when there is no stored Hessian to return; those cases also expect a count of 0.
  int valuesRc;
  int64_t nnz;
};
void PrintTo(const HessCase &c, std::ostream *os) { *os << "hessopt " << c.hessopt << " presolve " << c.presolve; }


class HessianAgreement : public BoxSolve, public ::testing::WithParamInterface<HessCase> {};

// The options have to be set before the solve, because the solve determines which Hessian is
// stored.
TEST_P(HessianAgreement, CountFitsTheValues) {
  const HessCase &c = GetParam();
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "nlp_algorithm", -2), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "hessopt", c.hessopt), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(ctx(), "presolve", c.presolve), 0);
  std::vector<double> x0(4, 1.0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx(), x0.data()), 0);
  ASSERT_EQ(ZV_solve(ctx()), 0) << out();
  int64_t nnz = -1;
  ASSERT_EQ(ZV_get_hessian_nnz(ctx(), &nnz), 0);
  EXPECT_EQ(nnz, c.nnz);
  const double sentinel = 12345.0;
  // One extra slot beyond the reported count: if the values getter wrote more entries than the
  // count getter announced, the marker there would be overwritten. It also keeps the buffers
  // non-empty when the count is 0.
  std::vector<int> v1(nnz + 1, -7), v2(nnz + 1, -7);
  std::vector<double> hess(nnz + 1, sentinel);
  EXPECT_EQ(ZV_get_hessian_values(ctx(), v1.data(), v2.data(), hess.data()), c.valuesRc);
  EXPECT_EQ(hess[nnz], sentinel);
  EXPECT_EQ(v1[nnz], -7);
}

// Ten is the size of one triangle of a dense 4 by 4 matrix, 4 * 5 / 2. With presolve on, the
// quasi-Newton options 2 and 3 have nothing to return.
INSTANTIATE_TEST_SUITE_P(EveryHessopt, HessianAgreement,
                         ::testing::Values(HessCase{1, 0, 0, 4}, HessCase{1, 1, 0, 4}, HessCase{2, 0, 0, 10},
                                           HessCase{2, 1, 1, 0}, HessCase{3, 0, 0, 10}, HessCase{3, 1, 1, 0},
                                           HessCase{4, 0, 1, 0}, HessCase{5, 1, 1, 0}, HessCase{6, 0, 1, 0}));

}  // namespace
}  // namespace solvetest
