// The one-sided row form on small hand-made problems: rows, row Jacobian,
// maps and the multiplier conversions in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "activeset/lp/one_sided_rows.h"
#include "support/test_support.h"

namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;

// A presolved Jacobian lent to the context for one test.
class LentJacobian {
 public:
  // The context gets raw pointers into the caller's vectors, so these must outlive this object and
  // must not be resized while it exists. The values, variables and constraints are parallel
  // arrays, one entry per nonzero.
  LentJacobian(ZV_context *zc, V &values, I &vars, I &cons, I &conType) : zc_(zc) {
    zc->pre_nnzJ = static_cast<int64_t>(values.size());
    zc->pre_jac = values.data();
    zc->pre_jacIndexVars = vars.data();
    zc->pre_jacIndexCons = cons.data();
    zc->conType = conType.data();
  }
  // Clears the borrowed pointers, so that the context does not go on holding arrays that belong to
  // the test.
  ~LentJacobian() {
    zc_->pre_nnzJ = 0;
    zc_->pre_jac = nullptr;
    zc_->pre_jacIndexVars = zc_->pre_jacIndexCons = zc_->conType = nullptr;
  }

 private:
  ZV_context *zc_;
};

// Rows of: c0 ranged in [0, 5] with gradient (1, 2); c1 an equality with
// gradient (0, 3); one complementarity pair (x0, x1).
struct RangedWithPair : ::testing::Test {
  zvtest::ContextFixture zc;
  // Type 3 is a ranged constraint and type 4 an equality. The nonzeros are 0-based triplets (c0,
  // x0), (c0, x1), (c1, x1), in the order of the three values in jac.
  I conType{3, 4}, cons{0, 0, 1}, vars{0, 1, 1}, pair1{0}, pair2{1};
  V jac{1.0, 2.0, 3.0}, x{2.0, 3.0};
  // Seven row nonzeros come from the split: one from the equality, two in each of the two ranged
  // rows and two in the pair row.
  I conToRow = I(2), rowToCon = I(4), colCount = I(2), fill = I(2), rowCount = I(4), jacRow = I(7), jacCol = I(7);
  std::vector<int64_t> colStart = std::vector<int64_t>(3);
  V jacValues = V(7), gradient = V(2);
  OneSidedRowForm rows;

  void SetUp() override {
    // The ranged constraint takes two rows and the pair one, which makes three inequality rows
    // after the single equality.
    rows.nRows = 4;
    rows.nEq = 1;
    rows.nIneqRows = 3;
    rows.conToRow = conToRow.data();
    rows.rowToCon = rowToCon.data();
    rows.rowJacColStart = colStart.data();
    rows.rowJacColCount = colCount.data();
    rows.rowJacFill = fill.data();
    rows.rowEntryCount = rowCount.data();
    rows.rowJacRow = jacRow.data();
    rows.rowJacCol = jacCol.data();
    rows.rowJacValues = jacValues.data();
    rows.hasCompCons = 1;
    rows.numCompCons = 1;
    rows.compConsVar1 = pair1.data();
    rows.compConsVar2 = pair2.data();
    buildSplitRowMaps(zc.get(), 2, 4, 1, conType.data(), conToRow.data(), rowToCon.data());
  }
  // Counts the entries per column first, then fills the row Jacobian, using the maps from SetUp.
  // Neither call takes the values in jac as an argument; they come through the context, hence the
  // loan for the length of this call. Returns the code of the fill, 0 on success.
  int build(const V &objGrad) {
    LentJacobian lent(zc.get(), jac, vars, cons, conType);
    countSplitJacobianColumns(zc.get(), rows, 2, 3, vars.data(), cons.data(), conType.data());
    double norm = 0.0;
    return buildSplitJacobian(zc.get(), rows, 2, objGrad.data(), gradient.data(), &norm, x.data());
  }
  // The dense row Jacobian (rows x 2) of the column copy.
  V dense() const {
    V d(8, 0.0);
    // The stored indices are 1-based: row 2, column 1 lands at (2 - 1) * 2 + 1 - 1 = 2. Adding
    // rather than assigning makes an entry stored twice show up as a wrong value.
    for (int64_t k = 0; k < rows.rowJacNnz; ++k) d[(jacRow[k] - 1) * 2 + jacCol[k] - 1] += jacValues[k];
    return d;
  }
};

TEST_F(RangedWithPair, RowsMapsAndJacobian) {
  // Rows are numbered from 1 with equalities first, so c1 gets row 1 and c0 starts at row 2, its
  // second row directly after.
  EXPECT_EQ(conToRow, (I{2, 1}));
  // Constraints are numbered from 0 here, unlike the rows; -1 marks the pair row, which belongs to
  // no constraint.
  EXPECT_EQ(rowToCon, (I{1, 0, 0, -1}));
  V c{1.5, 4.0}, cl{0.0, 4.0}, cu{5.0, 4.0}, values(4);
  EXPECT_EQ(computeSplitRowValues(zc.get(), rows, 2, c.data(), cl.data(), cu.data(), conType.data(), values.data(),
                                  x.data()),
            -1);
  // An inequality row is nonnegative when it holds: 1.5 - 0 and 5 - 1.5 for the ranged constraint.
  // The equality gives 4 - 4 = 0, and the pair gives -x0 x1 = -6, a violation.
  EXPECT_EQ(values, (V{0.0, 1.5, 3.5, -6.0}));
  ASSERT_EQ(build({0.5, -1.0}), 0);
  EXPECT_EQ(rows.rowJacNnz, 7);
  // The starts are 1-based with one extra at the end: x0 has three entries and x1 four, so 1, 1 +
  // 3 = 4 and 4 + 4 = 8.
  EXPECT_EQ(colStart, (std::vector<int64_t>{1, 4, 8}));
  EXPECT_EQ(rowCount, (I{1, 2, 2, 2}));
  // Rows: the equality (0, 3); the ranged pair (1, 2), (-1, -2); the pair -x1, -x0.
  EXPECT_EQ(dense(), (V{0, 3, 1, 2, -1, -2, -3, -2}));
  EXPECT_EQ(gradient, (V{0.5, -1.0}));
}

TEST_F(RangedWithPair, NonFiniteValuesAreReported) {
  // Both values are undefined: the first constraint is the one reported.
  V c{std::nan(""), std::numeric_limits<double>::infinity()}, cl{0, 4}, cu{5, 4}, values(4);
  // The result is a constraint index, so 0 means c0 here, not success; success is -1.
  EXPECT_EQ(computeSplitRowValues(zc.get(), rows, 2, c.data(), cl.data(), cu.data(), conType.data(), values.data(),
                                  x.data()),
            0);
  zc->options.outlev = 1;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(build({0.5, std::nan("")}), -502);
  EXPECT_EQ(out.text(),
            "\nERROR: Objective gradient undefined at current point.\n"
            "       No further progress can be made.\n");
  // The objective gradient is finite in the next call, so the same code -502 now stems from the
  // Jacobian and only the message tells the two cases apart.
  jac[1] = std::nan("");
  out.clear();
  EXPECT_EQ(build({0.5, 1.0}), -502);
  EXPECT_NE(out.text().find("\nERROR: Jacobian undefined at current point.\n"), std::string::npos);
}

TEST_F(RangedWithPair, MultipliersRoundTrip) {
  V lambda{4.0, -1.5}, y(4 + 2, 0.0);
  // The ranged multiplier 4 is shared as -2 and 2 between its two rows, and the equality's changes
  // sign. The way back takes the second row minus the first, 2 - (-2) = 4. The last two places of
  // y are for the variable bounds.
  conToSplitMultipliers(zc.get(), rows, 2, conType.data(), lambda.data(), y.data());
  EXPECT_EQ(y[1], -2.0);
  EXPECT_EQ(y[2], 2.0);
  EXPECT_EQ(y[0], 1.5);
  SplitMultiplierInput in;
  in.n = 2;
  in.m = 2;
  in.conType = conType.data();
  in.y = y.data();
  V back(2);
  splitToConMultipliers(zc.get(), rows, in, back.data(), nullptr, nullptr);
  EXPECT_EQ(back, lambda);
}

TEST_F(RangedWithPair, ViolatedRowsAndPenaltyGradient) {
  ASSERT_EQ(build({0.5, -1.0}), 0);
  I ws{0, 0, 1, 0}, sign(4);
  // Row 0 is an equality, so its sign keeps the direction, -1. Row 1 lies below -1e-8 and gets 1.
  // Row 2 is violated too but is in the working set, so it gets 0, and row 3 is within the
  // tolerance.
  V v{-0.5, -1.0, -3.0, 1e-9};
  markViolatedRows(rows, ws.data(), sign.data(), v.data(), 1e-8);
  EXPECT_EQ(sign, (I{-1, 1, 0, 0}));
  EXPECT_EQ(countRowSignChanges(rows, ws.data(), sign.data(), v.data(), 1e-8), 0);
  // Row 3 is now violated while its stored sign is still 0, which is the one change counted. Row 2
  // still does not count.
  v[3] = -1.0;
  EXPECT_EQ(countRowSignChanges(rows, ws.data(), sign.data(), v.data(), 1e-8), 1);
  // g + J^T w with w = (nu * -1, -nu * 1, 0, 0) and nu = 2: rows 0 and 1.
  V result(2), w(4);
  penaltyGradient(zc.get(), rows, 2, 2.0, V{0.5, -1.0}.data(), result.data(), sign.data(), w.data());
  EXPECT_EQ(result, (V{0.5 - 2.0 * 1.0, -1.0 - 2.0 * 3.0 - 2.0 * 2.0}));
}

// The three outputs for each constraint kind and each working-set state of a
// variable: one row per case with its row and LP duals.
TEST(SplitToConMultipliers, OutputsByKindAndWorkingSet) {
  zvtest::ContextFixture zc;
  const double nu = 10.0;
  // A nonzero sign puts nu or -nu in place of the multiplier in lambda, while plain still comes
  // from y. For a ranged constraint plain is y1 - y0 = 4 - 1 = 3 and lpDual is pi1 - pi0 = 5 - 2 =
  // 3. Types 1 and 2 take the signs of its first and second row, and there a negative pi gives 0.
  struct ConCase {
    int32_t type, sign0, sign1;
    double y0, y1, pi0, pi1, lambda, plain, lpDual;
  } conCases[] = {
      {4, 0, 0, 1.5, 0, -2, 0, -1.5, -1.5, 2},   {4, 1, 0, 1.5, 0, -2, 0, nu, -1.5, 2},
      {4, -1, 0, 1.5, 0, 3, 0, -nu, -1.5, -3},   {1, 0, 0, 2, 0, 3, 0, -2, -2, -3},
      {1, 1, 0, 2, 0, -3, 0, -nu, -2, 0},        {2, 0, 0, 2, 0, 3, 0, 2, 2, 3},
      {2, 1, 0, 2, 0, -3, 0, nu, 2, 0},          {3, 0, 0, 1, 4, 2, 5, 3, 3, 3},
      {3, 1, 0, 1, 4, 2, 5, -nu, 3, 3},          {3, 0, 1, 1, 4, 2, 5, nu, 3, 3},
  };
  for (const ConCase &c : conCases) {
    SCOPED_TRACE(testing::Message() << "conType " << c.type << " signs " << c.sign0 << "," << c.sign1);
    I conType{c.type}, conToRow{1}, sign{c.sign0, c.sign1};
    OneSidedRowForm rows;
    rows.nRows = c.type == 3 ? 2 : 1;
    rows.conToRow = conToRow.data();
    // The second entries matter for type 3 only. The start value 7 is no expected result, so an
    // output left unwritten fails the comparison.
    V y{c.y0, c.y1}, pi{c.pi0, c.pi1}, out(3, 7.0);
    SplitMultiplierInput in;
    in.m = 1;
    in.nu = nu;
    in.conType = conType.data();
    in.sign = sign.data();
    in.y = y.data();
    in.pi = pi.data();
    splitToConMultipliers(zc.get(), rows, in, &out[0], &out[1], &out[2]);
    EXPECT_EQ(out, (V{c.lambda, c.plain, c.lpDual}));
  }
  // A negative ws gives -z, a positive one z and zero gives 0. lpDual is -dj where that sign fits
  // the side: ws -1 turns dj 3 into -3 but dj -3 into 0, and ws 1 does the reverse. With -2 and 2
  // either sign is kept.
  struct VarCase {
    int32_t ws, bndType;
    // With ws 0 the bound type picks the side, and for type 3 the nearer bound does: at x = 0.2
    // the lower side turns dj 3 into -3, at x = 0.8 the upper side gives 0.
    double x, z, dj, value, lpDual;
  } varCases[] = {
      {-1, 3, 0, 2, 3, -2, -3},  {-1, 3, 0, 2, -3, -2, 0}, {-2, 4, 0, 2, -3, -2, 3}, {1, 3, 0, 2, -3, 2, 3},
      {1, 3, 0, 2, 3, 2, 0},     {2, 4, 0, 2, 3, 2, -3},   {0, 0, 0, 2, 3, 0, 0},    {0, 1, 0, 2, -3, 0, 0},
      {0, 1, 0, 2, 3, 0, -3},    {0, 2, 0, 2, 3, 0, 0},    {0, 2, 0, 2, -3, 0, 3},   {0, 3, 0.2, 2, 3, 0, -3},
      {0, 3, 0.8, 2, 3, 0, 0},   {0, 4, 0, 2, 3, 0, -3},
  };
  for (const VarCase &c : varCases) {
    SCOPED_TRACE(testing::Message() << "wsVar " << c.ws << " bound type " << c.bndType << " x " << c.x);
    I wsVar{c.ws}, bndType{c.bndType};
    OneSidedRowForm rows;
    V y{c.z}, dj{c.dj}, x{c.x}, lo{0.0}, up{1.0}, out(3, 7.0);
    SplitMultiplierInput in;
    in.n = 1;
    in.wsVar = wsVar.data();
    in.y = y.data();
    in.dj = dj.data();
    in.x = x.data();
    in.xLo = lo.data();
    in.xUp = up.data();
    in.xBndType = bndType.data();
    splitToConMultipliers(zc.get(), rows, in, &out[0], &out[1], &out[2]);
    EXPECT_EQ(out, (V{c.value, c.value, c.lpDual}));
  }
}

}  // namespace
