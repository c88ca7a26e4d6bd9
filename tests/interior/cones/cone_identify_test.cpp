// Cone identification, reformulation and their undo on presolved problems
// of real solves (run in the interior-point slot).
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "interior/state/barrier_layout.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_identify.h"
#include "interior/cones/cone_kernels.h"
#include "interior/cones/cone_records.h"
#include "interior/cones/cone_undo.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_data.h"
#include "solve/solve_release.h"
#include "support/barrier_slot.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::OutputCapture;

// Copies n elements into a vector, so that a solver array can be compared by value and kept after
// the solver changes or releases it. The pointer must reach at least n elements; n = 0 gives an
// empty vector.
template <typename T>
std::vector<T> arrayOf(const T *p, int64_t n) {
  return std::vector<T>(p, p + n);
}

// One whole product c * x_i * x_j, not a halved symmetric entry: {1, 2, -2.0} adds -2 x1 x2 to the
// row.
struct QuadTerm {
  int i, j;
  double c;
};

// min t over (x1, x2, t), one constraint sum c x_i x_j <= 0 (t = variable 2,
// lower bound tLo, variable 1 lower bound yzLo).
void buildQuadraticRow(ZV_context *zc, const std::vector<QuadTerm> &terms, double tLo, double yzLo = 0.0) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  // The rotated form needs both factors of its product nonnegative, so this bound matters for
  // variable 1 as tLo does for variable 2.
  ASSERT_EQ(ZV_set_var_lobnd(zc, 1, yzLo), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 2, tLo), 0);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 0.0), 0);
  for (const QuadTerm &t : terms) ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, t.i, t.j, t.c), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 2, 1.0), 0);
}

// Snapshot of one identification, copied out while the solver state still exists. The "During"
// fields are read after identifyCones, the "After" fields once it has been undone. kind, size, the
// map arrays and fnTypeDuring are filled only when exactly one cone was stored, so otherwise they
// keep their defaults.
struct ConeView {
  int32_t identified = -1, numCones = 0, kind = -1, size = 0, isSocp = -1;
  std::vector<int32_t> mapVar, mapRow;
  std::vector<double> mapCoef;
  double tLoDuring = 0.0, tLoAfter = 0.0;
  int32_t fnTypeDuring = 0, fnTypeAfter = 0, conTypeAfter = 0;
  std::string log;
};

// Matched as a substring of the captured log, so the line breaks and the singular "constraint"
// count too.
constexpr const char *kOneConeLine = "\nZorvan identified 1 second order cone constraint (after the presolve).\n";
constexpr const char *kSocpLine = "The problem is identified as a SOCP.\n";

bool holds(const std::string &text, const char *line) { return text.find(line) != std::string::npos; }

// Runs identification and its undo inside a solve and returns what was seen at each stage. The
// settings come by value because the output level is appended here; without that output the log
// checks of the callers would have nothing to look at.
ConeView identifyInSlot(ZV_context *zc, zvtest::IntSettings settings = {}) {
  ConeView v;
  OutputCapture out(zc);
  settings.push_back({ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER_10});
  const int rc = zvtest::solveInBarrierSlot(zc, settings, [&](ZV_context *z) {
    EXPECT_EQ(identifyCones(z), 0);
    const ConeData &cd = z->barrierState->cones;
    v.identified = z->numConesIdentified;
    v.numCones = cd.numCones;
    v.isSocp = cd.isSocp;
    // Element 0 of the cone arrays is read only when a cone was stored; rejected rows leave
    // numCones at 0.
    if (cd.numCones == 1) {
      v.kind = cd.coneKind[0];
      v.size = cd.coneSize[0];
      // The three arrays are parallel: entry k says that variable mapVar[k] has coefficient
      // mapCoef[k] in row mapRow[k] of the linear map y = A x + b into the cone. They are copied
      // before the undo below.
      v.mapVar = arrayOf(cd.mapVar, cd.coneNnz);
      v.mapRow = arrayOf(cd.mapRow, cd.coneNnz);
      v.mapCoef = arrayOf(cd.mapCoef, cd.coneNnz);
      v.fnTypeDuring = z->pre_cType[0];
    }
    // Index 2 is t in the models used here, which relies on presolve keeping the variables in
    // their order.
    v.tLoDuring = z->pre_xLoBnds[2];
    freeLinearSolvers(z);  // undoes identification and reformulation
    v.tLoAfter = z->pre_xLoBnds[2];
    // pre_cType belongs to the presolved row and conType to the model's row; both are read after
    // the undo to show that neither keeps a changed type.
    v.fnTypeAfter = z->pre_cType[0];
    v.conTypeAfter = z->conType[0];
  });
  EXPECT_EQ(rc, 0);
  v.log = out.text();
  return v;
}

// Three ways to write a cone as a quadratic row, each with its expected kind and linear map. Row 0
// of the map is the side that bounds the norm of the other rows.
TEST(ConeIdentification, QuadraticRowsOfConeShape) {
  // h squared is 1/2 and r2 squared is 2, so these are the factors that turn the quadratic
  // coefficients below into coefficients of the map.
  const double h = std::sqrt(2.0) / 2.0, r2 = std::sqrt(2.0);
  struct Case {
    const char *name;
    std::vector<QuadTerm> terms;
    int32_t kind, size;
    std::vector<int32_t> mapVar, mapRow;
    std::vector<double> mapCoef;
  };
  // The scaled row has coefficients of size 2, hence r2 in each map row. The rotated row x0^2 <= 2
  // x1 x2 maps to y = (h(x1 + x2), h(x1 - x2), x0), because y0^2 - y1^2 = 2 x1 x2. With x1 = 2 and
  // x2 = 1 that is 4.5 - 0.5 = 4.
  const std::vector<Case> cases{
      {"unit", {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, -1.0}}, 0, 3, {2, 0, 1}, {0, 1, 2}, {1.0, 1.0, 1.0}},
      {"scaled", {{0, 0, 2.0}, {1, 1, 2.0}, {2, 2, -2.0}}, 1, 3, {2, 0, 1}, {0, 1, 2}, {r2, r2, r2}},
      {"rotated", {{0, 0, 1.0}, {1, 2, -2.0}}, 2, 3, {1, 2, 1, 2, 0}, {0, 0, 1, 1, 2}, {h, h, h, -h, 1.0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    buildQuadraticRow(zc.get(), c.terms, 0.0);
    // Quadratic cones enter the cone data only when cones are asked for.
    const ConeView v = identifyInSlot(zc.get(), {{ZV_PARAM_BAR_CONIC_ENABLE, ZV_BAR_CONIC_ENABLE_SOC}});
    EXPECT_EQ(v.identified, 1);
    ASSERT_EQ(v.numCones, 1);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.size, c.size);
    EXPECT_EQ(v.mapVar, c.mapVar);
    EXPECT_EQ(v.mapRow, c.mapRow);
    ASSERT_EQ(v.mapCoef.size(), c.mapCoef.size());
    for (size_t k = 0; k < c.mapCoef.size(); ++k) EXPECT_NEAR(v.mapCoef[k], c.mapCoef[k], 1e-15);
    // The row was quadratic when the problem was classified: no SOCP.
    EXPECT_EQ(v.isSocp, 0);
    EXPECT_TRUE(holds(v.log, kOneConeLine)) << v.log;
    EXPECT_FALSE(holds(v.log, kSocpLine)) << v.log;
    // The stored type of the presolved row goes from 2 to 3 while the cone is active, and the undo
    // has to put 2 back.
    EXPECT_EQ(v.fnTypeDuring, 3);
    EXPECT_EQ(v.fnTypeAfter, 2);
    EXPECT_EQ(v.conTypeAfter, 2);
    // A standard cone frees the zero lower bound of t while it is active.
    EXPECT_EQ(v.tLoDuring, c.kind == 2 ? 0.0 : -DBL_MAX);
    // The undo must restore the bound exactly, or t could go negative in whatever uses the
    // presolved problem next.
    EXPECT_EQ(v.tLoAfter, 0.0);
  }
}

// Each case departs from an accepted cone row in one respect, and the row must then stay an
// ordinary quadratic.
TEST(ConeIdentification, QuadraticRowsThatAreNoCone) {
  struct Case {
    const char *name;
    std::vector<QuadTerm> terms;
    // The defaults mean "leave this part out": a case lists members only up to the one it changes,
    // and lower = -1e30 stands for no lower bound.
    double tLo = 0.0, yzLo = 0.0;
    double linear = 0.0, lower = -1e30, constant = 0.0;
  };
  const std::vector<QuadTerm> cone{{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, -1.0}};
  // Negative bounds matter because the squared row loses a sign. With t >= -1 the point x = 0, t =
  // -1 satisfies the row but not ||x|| <= t. In the rotated case (0, -1, 0) satisfies x0^2 <= 2 x1
  // x2, yet h(x1 + x2) is about -0.707.
  const std::vector<Case> cases{
      {"two negative terms", {{0, 0, 1.0}, {1, 1, -1.0}, {2, 2, -1.0}}},
      {"positive cross term", {{0, 0, 1.0}, {2, 2, -1.0}, {0, 1, 1.0}}},
      {"negative lower bound on t", cone, -1.0},
      {"rotated pair with a negative lower bound", {{0, 0, 1.0}, {1, 2, -2.0}}, 0.0, -1.0},
      {"linear term", cone, 0.0, 0.0, 1.0},
      {"finite lower bound", cone, 0.0, 0.0, 0.0, -5.0},
      {"nonzero constant", cone, 0.0, 0.0, 0.0, -1e30, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    buildQuadraticRow(zc.get(), c.terms, c.tLo, c.yzLo);
    if (c.linear != 0.0) {
      ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 0, 0, c.linear), 0);
    }
    // Only a bound above the -1e30 default is set, so just the "finite lower bound" case turns the
    // row into a two-sided one.
    if (c.lower > -1e30) {
      ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 0, c.lower), 0);
    }
    if (c.constant != 0.0) {
      ASSERT_EQ(ZV_add_con_constant(zc.get(), 0, c.constant), 0);
    }
    const ConeView v = identifyInSlot(zc.get());
    // The count of identified cones is the direct sign of rejection; the missing log line below
    // confirms it for any number of cones, as only the common part of the text is searched.
    EXPECT_EQ(v.identified, 0);
    EXPECT_EQ(v.numCones, 0);
    EXPECT_EQ(v.fnTypeAfter, 2);
    EXPECT_FALSE(holds(v.log, "second order cone")) << v.log;
  }
}

// Unlike the quadratic rows, a norm term gives kind 3 and lets the whole problem count as a SOCP,
// under the default conic setting.
TEST(ConeIdentification, NormTermBecomesAConeOfASocp) {
  ContextFixture zc;
  zvtest::buildNormConeSocp(zc.get());
  const ConeView v = identifyInSlot(zc.get());
  EXPECT_EQ(v.identified, 1);
  ASSERT_EQ(v.numCones, 1);
  EXPECT_EQ(v.kind, 3);
  EXPECT_EQ(v.size, 3);
  EXPECT_EQ(v.isSocp, 1);
  EXPECT_TRUE(holds(v.log, kOneConeLine)) << v.log;
  EXPECT_TRUE(holds(v.log, kSocpLine)) << v.log;
  // t row: +t from the linear term -t; rows x1 and x2.
  EXPECT_EQ(v.mapVar, (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(v.mapRow, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(v.mapCoef, (std::vector<double>{1.0, 1.0, 1.0}));
  // A norm row is of type 3 from the start, so here the undo has to leave 3, not the 2 of the
  // quadratic rows.
  EXPECT_EQ(v.fnTypeAfter, 3);
  EXPECT_EQ(v.conTypeAfter, 2);
}

// With cones off, the norm row is still counted as identified but stored as a reformulation: a
// quadratic row in auxiliary variables y plus linear rows that define y.
TEST(ConeIdentification, NormConstraintReformulatedWhenConesAreOff) {
  ContextFixture zc;
  zvtest::buildNormConeSocp(zc.get());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_CONIC_ENABLE, 0}}, [&](ZV_context *z) {
    ASSERT_EQ(identifyCones(z), 0);
    const ConeData &cd = z->barrierState->cones;
    EXPECT_EQ(z->numConesIdentified, 1);
    EXPECT_EQ(cd.numCones, 0);
    // Stops the callback unless there is one reformulation, since the array reads below depend on
    // its three rows.
    ASSERT_EQ(cd.numReformulated, 1);
    EXPECT_EQ(cd.reformRows, 3);
    // Together with the entries below this reads y = (t, x1 - 3, x2 - 4), with x1 and x2 at
    // indices 0 and 1.
    EXPECT_EQ(arrayOf(cd.reformConst, 3), (std::vector<double>{0.0, -3.0, -4.0}));
    EXPECT_EQ(arrayOf(cd.reformVar, cd.reformNnz), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(arrayOf(cd.reformRow, cd.reformNnz), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(arrayOf(cd.reformCoef, cd.reformNnz), (std::vector<double>{1.0, 1.0, 1.0}));
    // The presolved row now counts as quadratic (2) and the model's row has type 6; the undo calls
    // must return them to 3 and 2.
    EXPECT_EQ(z->pre_cType[0], 2);
    EXPECT_EQ(z->conType[0], 6);
    undoConeIdentification(z);
    undoConeReformulation(z);
    EXPECT_EQ(cd.numReformulated, 0);
    EXPECT_EQ(z->pre_cType[0], 3);
    EXPECT_EQ(z->conType[0], 2);
  });
  EXPECT_EQ(rc, 0);
}

// ||x|| <= -1 cannot hold: the solve ends with -204 and the message, named
// by index or by the constraint's name.
TEST(ConeIdentification, NegativeInducedUpperBound) {
  // The cast gives both list elements the type const char *; a bare nullptr next to a string
  // literal would not let the loop deduce one element type.
  for (const char *name : {static_cast<const char *>(nullptr), "ball"}) {
    ContextFixture zc;
    OutputCapture out(zc.get());
    ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
    if (name != nullptr) {
      const char *names[] = {name};
      ASSERT_EQ(ZV_set_con_names_all(zc.get(), names), 0);
    }
    ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, -1.0), 0);
    const std::vector<int> coords{0, 1}, vars{0, 1};
    const std::vector<double> coefs{1.0, 1.0}, constants{0.0, 0.0};
    ASSERT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 2, coords.data(), vars.data(), coefs.data(), constants.data()), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, 1.0), 0);
    const int rc = zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER_10}},
                                              [](ZV_context *z) { EXPECT_EQ(identifyCones(z), -204); });
    // Checked apart from the return value of identifyCones: the error must also come out as the
    // result of the solve.
    EXPECT_EQ(rc, -204);
    const std::string head = std::string("\nERROR: Constraint ") + (name != nullptr ? name : "c[0]") +
                             " contains an L2 norm term with\n       a negative induced upper bound.\n";
    EXPECT_NE(out.text().find(head), std::string::npos) << out.text();
  }
}

}  // namespace

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Lists the (row, column) pairs in storage order, zero-based, so a comparison also fails when the
// same entries are stored in another order.
Pairs jacobianPattern(const BarrierState *bs) {
  Pairs p;
  for (int64_t k = 0; k < bs->jacNnz; ++k) p.emplace_back(bs->jacRow[k], bs->jacCol[k]);
  return p;
}

// The barrier layout of the norm-cone example: as one cone (rows 1-3 after
// the inequality row 0), or reformulated (row 0 the quadratic in the
// auxiliary variables 3-5, rows 2-4 the map y = (t; x1 - 3; x2 - 4), a
// lower bound row on the auxiliary t).
TEST(ConeIdentification, BarrierLayoutOfConeAndReformulation) {
  struct Case {
    int conic;
    int32_t numVars, numIneqRows, numConRows;
    Pairs pattern;
    std::vector<double> rowValues;  // lower = upper of the cone or reformulation rows
  };
  // Columns from numVars on hold one entry for each inequality, cone or bound row. The cone form
  // has 3 variables and so uses columns 3 to 6. The reformulation has 6 variables and uses columns
  // 6 to 8 for rows 0, 1 and 5; its equality rows 2 to 4 have none. There the linear inequality
  // moves to row 1, behind the quadratic.
  const std::vector<Case> cases{
      {1, 3, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {2, 0}, {3, 1}, {0, 3}, {1, 4}, {2, 5}, {3, 6}}, {0.0, -3.0, -4.0}},
      {0,
       6,
       2,
       5,
       {{1, 0}, {1, 1}, {0, 3}, {0, 4}, {0, 5}, {2, 2}, {3, 0}, {4, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 3}, {0, 6},
        {1, 7}, {5, 8}},
       {0.0, -3.0, -4.0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.conic);
    ContextFixture zc;
    zvtest::buildNormConeSocp(zc.get());
    const int rc = zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_CONIC_ENABLE, c.conic}}, [&](ZV_context *z) {
      ASSERT_EQ(identifyCones(z), 0);
      // Sizing has to follow identification, because the cone or the reformulation changes the
      // counts, and the patterns are built from those sizes.
      sizeBarrierProblem(z, 1);
      ASSERT_EQ(buildBarrierPatterns(z), 0);
      const BarrierState *bs = z->barrierState;
      EXPECT_EQ(bs->numVars, c.numVars);
      EXPECT_EQ(bs->numIneqRows, c.numIneqRows);
      EXPECT_EQ(bs->numConRows, c.numConRows);
      EXPECT_EQ(jacobianPattern(bs), c.pattern);
      // The three map rows are the last constraint rows in both forms: 4 - 3 = 1 for the cone and
      // 5 - 3 = 2 for the reformulation.
      const int32_t first = c.numConRows - 3;
      EXPECT_EQ(arrayOf(bs->cLoBarrier + first, 3), c.rowValues);
      EXPECT_EQ(arrayOf(bs->cUpBarrier + first, 3), c.rowValues);
      if (c.conic == 0) {
        // The quadratic row is bounded above by 0, and the bound row keeps auxiliary variable 3 at
        // 0 or more, which selects the branch t >= 0 of the cone.
        EXPECT_EQ(bs->cUpBarrier[0], 0.0);
        EXPECT_EQ(bs->boundVar[0], 3);
        EXPECT_EQ(bs->boundValue[0], 0.0);
      }
      freeLinearSolvers(z);
    });
    EXPECT_EQ(rc, 0);
  }
}

}  // namespace

namespace {

// The KKT rows of the cone carry -P(w) for the scaling point w of interior
// s and z: directly as a dense block, or as the Schur complement of the
// cone's two auxiliary rows in the expanded form. Checked against the
// kernel product P(w) p.
TEST(ConeIdentification, KktConeBlockIsMinusTheScalingMatrix) {
  for (int expanded : {0, 1}) {
    SCOPED_TRACE(expanded);
    ContextFixture zc;
    zvtest::buildNormConeSocp(zc.get());
    const zvtest::IntSettings settings{{ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT}, {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57},
                                       {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}};
    const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
      ASSERT_EQ(identifyCones(z), 0);
      ConeData &cd = z->barrierState->cones;
      // Chosen after identification but before the nonzeros are counted, so that the count, the
      // layout and the assembled matrix all follow the same form.
      cd.expandedBlocks = expanded;
      countConeKktNnz(z);
      zvtest::layOutBarrier(z);
      initSOConeConsStuff(z);
      // Both points lie strictly inside the cone: 3 > sqrt(1 + 4), about 2.236, and 2 > sqrt(0.25
      // + 1), about 1.118.
      const std::vector<double> s{3.0, 1.0, -2.0}, zz{2.0, 0.5, 1.0};
      std::copy(s.begin(), s.end(), cd.coneS);
      std::copy(zz.begin(), zz.end(), cd.coneZ);
      // Uses the s and z just copied in, so it must run after the copies and before the KKT matrix
      // is formed.
      SOConeScalingPoint(z);
      BarrierState *bs = z->barrierState;
      barrierKKTform(z, 1);
      const LinsysData &kkt = z->linsysData[LINSYS_KKT];
      ASSERT_EQ(kkt.dim, bs->numVars + bs->numDual + 2 * expanded);
      // Dense symmetric copy of the system (1-based compressed rows, upper triangle).
      const int32_t n = kkt.dim;
      std::vector<double> m(size_t(n) * n, 0.0);
      for (int32_t i = 0; i < n; ++i) {
        // Row starts and column indices are both 1-based, hence the -1 on each; every stored entry
        // is mirrored to fill the lower triangle.
        for (int64_t p = kkt.rowStart[i] - 1; p < kkt.rowStart[i + 1] - 1; ++p) {
          const int32_t j = kkt.colIndex[p] - 1;
          m[size_t(i) * n + j] = m[size_t(j) * n + i] = kkt.values[p];
        }
      }
      // The cone's rows come after the variables, the equality rows and the inequality rows.
      const int32_t first = bs->numVars + bs->numEqRows + bs->numIneqRows;
      double block[3][3];
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
          block[a][b] = m[size_t(first + a) * n + first + b];
          // Eliminates the last two rows in the expanded form, treating their block as diagonal:
          // each one subtracts m(a,r) m(r,b) / m(r,r). In the direct form the range is empty and
          // the block is used as read.
          for (int32_t r = n - 2 * expanded; r < n; ++r) {
            block[a][b] -= m[size_t(first + a) * n + r] * m[size_t(r) * n + first + b] / m[size_t(r) * n + r];
          }
        }
      }
      const std::vector<double> p{0.7, -1.3, 2.1};
      std::vector<double> q(3);
      // Applies the kernel to an arbitrary vector, so the block is checked through its action on
      // p, without forming P(w).
      SOConeMultiplyToP2Inv(z, p.data(), q.data());
      for (int a = 0; a < 3; ++a) {
        const double row = block[a][0] * p[0] + block[a][1] * p[1] + block[a][2] * p[2];
        // The tolerance grows with the result: for |q[a]| = 9 it is 1e-5.
        EXPECT_NEAR(row, -q[a], 1e-6 * (1.0 + std::fabs(q[a])));
      }
      freeLinearSolvers(z);
    });
    EXPECT_EQ(rc, 0);
  }
}

}  // namespace
