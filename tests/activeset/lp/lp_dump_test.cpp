// The MPS dump of the LP subproblem: the fixed-column layout, one file per
// LP solve (radius enlargements included), the round trip through our MPS
// reader and Clp's own solve of a dumped file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "activeset/lp/lp_setup.h"
#include "activeset/step_bench.h"
#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "lp/lp_mps_dump.h"
#include "lp/lp_subproblem.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

using steptest::V;
using Settings = std::vector<std::pair<int, int>>;

// Penalty ALL gives elastic columns to linear and nonlinear rows alike. The LP then has a feasible
// point however small the box is, so the tests using these settings get an optimal LP in one solve
// and one file.
const Settings kDump{{ZV_PARAM_ACT_LPDUMPMPS, ZV_ACT_LPDUMPMPS_YES}, {ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_ALL}};

// Each test dumps into a scratch directory of its own, so the same file name LP_1_1_0.mps can be
// used by several tests. A failed ASSERT here leaves only this helper, not the test that called
// it.
void setOutdir(ZV_context *zc, const zvtest::ScratchDir &dir) {
  ASSERT_EQ(ZV_set_char_param(zc, ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
}

// min x + x^2 + y^2 + z^2  s.t.  x - z = 0.5,  x + z >= 1,  from 0 in
// [-10, 10]: y is in no row, x and z in both.
void buildDumpModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V(3, -10.0).data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V(3, 10.0).data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, V(3, 0.0).data()), 0);
  const int vars[] = {0, 1, 2}, xz[] = {0, 2};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, vars, V{1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, vars, vars, V{1, 1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  // Row 0 gets equal bounds and row 1 only a lower one, which makes them an E and a G record in
  // the dump. At the start point 0 both rows are violated, so the right-hand sides of the
  // linearised rows are the full 0.5 and 1.
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 0.5), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, xz, V{1, -1}.data()), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 1, xz, V{1, 1}.data()), 0);
}

// A name is filled with blanks to ten characters, but keeps at least three blanks after it.
// X123456 has seven characters and just fits; X1234567 has eight and makes the field eleven wide
// instead of being cut.
TEST(LpDump, NameFields) {
  const struct {
    char prefix;
    int32_t index;
    const char *field;
  } cases[] = {
      {'X', 7, "X7        "},
      {'C', 42, "C42       "},
      {'X', 123456, "X123456   "},
      {'X', 1234567, "X1234567   "},
  };
  for (const auto &c : cases) EXPECT_EQ(mpsDumpNameField(c.prefix, c.index), c.field) << c.index;
}

TEST(LpDump, FixedColumnRecordsOfTheFirstLp) {
  zvtest::ContextFixture zc;
  buildDumpModel(zc.get());
  const zvtest::ScratchDir dir;
  setOutdir(zc.get(), dir);
  // This radius gives the box of 0.4 in the BOUNDS records. The variable bounds of -10 and 10 lie
  // outside it and leave no trace in the file.
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_DELTA, 0.5), 0);
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        // The penalty parameter is the cost of every elastic column, so it comes back as the OBJ
        // value 10 of X3, X4 and X5. The costs of X0 to X2 are the objective gradient at 0, which
        // is (1, 0, 0).
        ctx->penaltyParam = 10.0;
        setupLpSubproblem(ctx, as.lpPenaltyMode);
        // The name is asked for before the solve and must already be that of the file the solve
        // will write. Its second number counts the LP solves of the iteration.
        EXPECT_EQ(lpDumpFileName(ctx), "LP_1_1_0.mps");
        solveLpSubproblem(ctx);
      },
      ZV_HESSOPT_EXACT, kDump);
  // Rows: the equality first. Columns: x (two entries: a second line with
  // one pair), y (no entries: its OBJ pair alone), z, then the elastic
  // columns -1 and +1 of the equality row and +1 of the inequality row.
  EXPECT_EQ(zvtest::readAll(dir.path("LP_1_1_0.mps")),
            "*   DUMP LP SUBPROBLEM IN MPS FORMAT\n"
            "*   5         15        25             40        50\n"
            "NAME          LP_1_1_0.mps\n"
            "ROWS\n"
            " N  OBJ\n"
            " E  C0\n"
            " G  C1\n"
            "COLUMNS\n"
            "    X0        OBJ                  1   C0                   1\n"
            "    X0        C1                   1\n"
            "    X1        OBJ                  0\n"
            "    X2        OBJ                  0   C0                  -1\n"
            "    X2        C1                   1\n"
            "    X3        OBJ                 10   C0                  -1\n"
            "    X4        OBJ                 10   C0                   1\n"
            "    X5        OBJ                 10   C1                   1\n"
            "RHS\n"
            "    RHS       C0                 0.5   C1                   1\n"
            "BOUNDS\n"
            " LO BND       X0                -0.4\n"
            " UP BND       X0                 0.4\n"
            " LO BND       X1                -0.4\n"
            " UP BND       X1                 0.4\n"
            " LO BND       X2                -0.4\n"
            " UP BND       X2                 0.4\n"
            " LO BND       X3                   0\n"
            " LO BND       X4                   0\n"
            " LO BND       X5                   0\n"
            "ENDATA\n");
}

// The LP of the block against the model our MPS reader builds from its dump.
void expectSameLp(ZV_context *read, const ZV_context *zc, const ActiveSetState &as) {
  // The model that was read has to be finalized first, because the bounds and the linear terms
  // compared below are taken from the finished store.
  finalizeModelStore(read);
  const LpSubproblem &lp = as.lp;
  const int32_t ncols = as.lpCols, nrows = as.lpRows;
  ASSERT_EQ(read->app_n, ncols);
  ASSERT_EQ(read->app_m, nrows);
  // The tolerance is absolute up to size 1 and relative above: a value of 3000 may differ by 0.03.
  // A fixed-width number field cannot hold all digits of a double, so exact equality would be too
  // strict.
  auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-5 * std::max(1.0, std::fabs(want)); };
  const LinearStore *lin = read->model->linear;
  // Objective terms are added into a dense vector, so neither their order nor a column missing
  // from the store matters; a missing one counts as 0.
  V cost(ncols, 0.0);
  for (int64_t k = 0; k < lin->nObjTerms; ++k) cost[lin->objVars[k]] += lin->objCoefs[k];
  for (int32_t j = 0; j < ncols; ++j) {
    EXPECT_TRUE(near(cost[j], lp.cost[j])) << "cost " << j << ": " << cost[j] << " " << lp.cost[j];
    EXPECT_TRUE(near(read->app_xLoBnds[j], lp.colLower[j])) << "lower " << j;
    // Step columns have a finite box on both sides. Elastic columns get only a lower bound in the
    // dump, so after reading their upper bound must be infinite, which is tested as at least 1e20.
    if (j < zc->pre_n) {
      EXPECT_TRUE(near(read->app_xUpBnds[j], lp.colUpper[j])) << "upper " << j;
    } else {
      EXPECT_GE(read->app_xUpBnds[j], 1e20) << "elastic upper " << j;
    }
  }
  for (int32_t i = 0; i < nrows; ++i) {
    EXPECT_TRUE(near(read->app_cLoBnds[i], lp.rowLower[i])) << "row lower " << i;
    // The equality rows come first, and the reader must give them two identical bounds. The rows
    // after them are G records and must have no finite upper bound.
    if (i < as.rows.nEq) {
      EXPECT_EQ(read->app_cUpBnds[i], read->app_cLoBnds[i]) << "equality row " << i;
    } else {
      EXPECT_GE(read->app_cUpBnds[i], 1e20) << "row upper " << i;
    }
  }
  // The store that was read holds row and column triplets, while the LP holds its matrix by
  // columns. Both are spread into dense matrices, which makes the comparison independent of the
  // order of entries and also catches an entry that is in only one of them.
  std::vector<V> dense(nrows, V(ncols, 0.0)), want(nrows, V(ncols, 0.0));
  for (int64_t k = 0; k < lin->nConTerms; ++k) dense[lin->conRows[k]][lin->conCols[k]] += lin->conCoefs[k];
  for (int32_t j = 0; j < ncols; ++j) {
    for (int64_t p = as.lpMatStart[j]; p < as.lpMatStart[j + 1]; ++p) want[as.lpMatIndex[p]][j] += lp.values[p];
  }
  for (int32_t i = 0; i < nrows; ++i) {
    for (int32_t j = 0; j < ncols; ++j) EXPECT_TRUE(near(dense[i][j], want[i][j])) << "entry " << i << " " << j;
  }
}

// Clp's objective value of an MPS file, NaN when the run fails.
double clpObjective(const std::string &path) {
  // The path is quoted for the shell, so blanks in it do no harm, and stderr is joined to the
  // stream that is read.
  const std::string command = "clp '" + path + "' -solve 2>&1";
  FILE *out = popen(command.c_str(), "r");
  if (out == nullptr) return NAN;
  char line[512];
  double value = NAN;
  while (std::fgets(line, sizeof line, out) != nullptr) {
    double v = 0.0;
    // Only a line that begins with this text sets the value, and the last such line wins. If none
    // comes, NaN is returned, and EXPECT_NEAR then fails, since no comparison with NaN holds.
    if (std::sscanf(line, "Optimal objective %lf", &v) == 1) value = v;
  }
  pclose(out);
  return value;
}

// The shell's own lookup ends with status 0 only when it finds a program of that name, so nothing
// is solved for this check.
bool clpAvailable() { return std::system("command -v clp > /dev/null 2>&1") == 0; }

TEST(LpDump, ReadsBackAsTheSameLpAndClpSolvesItToTheSameObjective) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071(zc.get());
  const zvtest::ScratchDir dir;
  setOutdir(zc.get(), dir);
  // The lambda fills this in; it has to outlive the lambda because Clp runs on the file after the
  // solve is over.
  double objective = NAN;
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        ctx->penaltyParam = 3.0;
        setupLpSubproblem(ctx, as.lpPenaltyMode);
        // Mode 1 is the one in which all rows are elastic. It is asserted so that a changed mode
        // shows here and not as a long list of differing entries.
        ASSERT_EQ(as.lpPenaltyMode, 1);
        solveLpSubproblem(ctx);
        ASSERT_EQ(as.lp.status, LP_STATUS_OPTIMAL);
        objective = as.lp.objValue;
        // The dump is loaded into a second context, since the first is in the middle of its solve
        // and its LP is still needed for the comparison.
        zvtest::ContextFixture read;
        ASSERT_EQ(ZV_load_mps_file(read.get(), dir.path("LP_1_1_0.mps").c_str()), 0);
        expectSameLp(read.get(), ctx, as);
      },
      ZV_HESSOPT_EXACT, kDump);
  // The skip comes after the read-back checks, so these run on every machine and only the
  // comparison with Clp depends on the installed program.
  if (!clpAvailable()) GTEST_SKIP() << "the clp program is not installed";
  const double clp = clpObjective(dir.path("LP_1_1_0.mps"));
  EXPECT_NEAR(clp, objective, 1e-5 * std::max(1.0, std::fabs(objective))) << "ours " << objective;
}

// min x + x^2  s.t.  x >= 5 (linear), x in [-10, 10], from 0.
void buildFarRowModel(ZV_context *zc) {
  // One variable and one linear row that the start point misses by 5. A small box around 0 cannot
  // reach it, which is what forces a second LP solve.
  ASSERT_EQ(ZV_add_vars(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V{-10}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V{10}.data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, V{0}.data()), 0);
  const int x = 0;
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, &x, V{1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, &x, &x, V{1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 5.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 1, 0, &x, V{1}.data()), 0);
}

TEST(LpDump, EveryLpSolveOfAnIterationGetsItsFile) {
  // Without elastic columns the LP in the box [-0.4, 0.4] is infeasible; the
  // radius grows to 400 (the variable bounds cut it to [-10, 10]) and the
  // second solve writes the second file.
  zvtest::ContextFixture zc;
  buildFarRowModel(zc.get());
  const zvtest::ScratchDir dir;
  setOutdir(zc.get(), dir);
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_DELTA, 0.5), 0);
  int32_t solves = 0;
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        setupLpSubproblem(ctx, as.lpPenaltyMode);
        // Mode 2 gives elastic columns only to nonlinear rows. The single row here is linear and
        // so stays hard; with mode 1 the first LP would already be feasible and there would be no
        // second file.
        ASSERT_EQ(as.lpPenaltyMode, 2);
        solveLpSubproblem(ctx);
        EXPECT_EQ(as.lp.status, LP_STATUS_OPTIMAL);
        solves = as.lp.iterLpSolves;
      },
      ZV_HESSOPT_EXACT,
      Settings{{ZV_PARAM_ACT_LPDUMPMPS, ZV_ACT_LPDUMPMPS_YES}, {ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_NONLINEAR}});
  EXPECT_EQ(solves, 2);
  const std::string first = zvtest::readAll(dir.path("LP_1_1_0.mps"));
  const std::string second = zvtest::readAll(dir.path("LP_1_2_0.mps"));
  // The first file has the box bound 0.4. In the second the radius of 400 no longer binds and the
  // bound is 10 - 0 = 10, the distance from the start point to the variable's upper bound.
  EXPECT_NE(first.find(" UP BND       X0                 0.4\n"), std::string::npos) << first;
  EXPECT_NE(second.find(" UP BND       X0                  10\n"), std::string::npos) << second;
  // No third file may exist; readAll gives an empty string for it.
  EXPECT_EQ(zvtest::readAll(dir.path("LP_1_3_0.mps")), "");
}

TEST(LpDump, FileThatCannotBeOpenedIsReportedAndTheSolveGoesOn) {
  zvtest::ContextFixture zc;
  buildDumpModel(zc.get());
  const zvtest::ScratchDir dir;
  setOutdir(zc.get(), dir);
  // A directory cannot be opened for writing whatever the rights of the user running the test, so
  // this fails for root as well, where a read-only file would not.
  ASSERT_EQ(mkdir(dir.path("LP_1_1_0.mps").c_str(), 0755), 0);  // a directory where the file should go
  zvtest::OutputCapture out(zc.get());
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        // The output level is raised before the solve, because the message is expected in the
        // captured output. The LP must still end optimal: the dump is a side product and its
        // failure must not reach the solve.
        ctx->options.outlev = 1;
        setupLpSubproblem(ctx, as.lpPenaltyMode);
        solveLpSubproblem(ctx);
        EXPECT_EQ(as.lp.status, LP_STATUS_OPTIMAL);
      },
      ZV_HESSOPT_EXACT, kDump);
  EXPECT_NE(out.text().find("*** Could not open 'LP_1_1_0.mps' for output.\n"), std::string::npos) << out.text();
}

}  // namespace
