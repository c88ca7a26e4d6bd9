/*
 * Runs a small linear model through the CSV statistics writer and reads the file back from disk to
 * compare its fields. The fixture fills a context by hand, points the output directory at a fresh
 * temporary one, and its solve() runs open, header, line and close in that order. Tests change
 * context fields before calling solve(), so a difference in the file traces back to those fields.
 * The last test bypasses solve(): it keeps the file of one context open while printFinal runs on
 * another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output/csv_stats.h"
#include "output/final_report.h"
#include "output/problem_characteristics.h"
#include "output/report_fixture.h"

namespace {

namespace fs = std::filesystem;
using zvtest::kInf;

// A file that cannot be opened gives an empty vector, because the first getline already fails; the
// size checks in the tests then report it. The newline after the last line adds no extra entry.
std::vector<std::string> readLines(const fs::path &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of a line whose every field ends in ';'; fails on anything else.
std::vector<std::string> fields(const std::string &line) {
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(line.back(), ';') << line;
  std::vector<std::string> out;
  std::stringstream in(line);
  // The final ';' yields no extra field, while empty fields in the middle are kept: "a;;b;" gives
  // "a", "" and "b".
  for (std::string field; std::getline(in, field, ';');) out.push_back(field);
  return out;
}

// Column name -> value; repeated names keep their first column.
std::map<std::string, std::string> columns(const std::string &header, const std::string &line) {
  const std::vector<std::string> names = fields(header);
  const std::vector<std::string> values = fields(line);
  EXPECT_EQ(names.size(), values.size());
  std::map<std::string, std::string> out;
  // The smaller size bounds the loop, so a header and line of different lengths are recorded as a
  // failure above without reading past either vector.
  for (size_t i = 0; i < std::min(names.size(), values.size()); ++i) out.emplace(names[i], values[i]);
  return out;
}

// The slot must hold null or malloc memory, since it is freed first. strdup allocates with malloc
// too, so the slot can be set again later and does not depend on the lifetime of the argument.
void setString(char *&slot, const std::string &value) {
  std::free(slot);
  slot = strdup(value.c_str());
}

// A small maximised LP whose CSV file goes to a fresh directory.
class CsvStats : public ::testing::Test {
 protected:
  CsvStats() {
    // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/zv_csv_XXXXXX";
    dir_ = mkdtemp(pattern);
    ZV_context *zc = model_.zc.get();
    setString(zc->options.outdir, dir_.string() + "/");
    zc->options.out_csvinfo = 1;
    // The first variable has only a lower bound and the second is free, which the first test
    // expects as pb_nbb=1 and pb_nfree=1.
    model_.vars({0, -kInf}, {kInf, kInf});
    model_.cons({1}, {1}, {1});
    zc->objGoal = 1;
    zc->objType = 1;
    zc->pre_isLinear = 1;
    // One row and two variables give 1 * 2 = 2 positions, so two nonzeros make the expected
    // density 1.00000.
    zc->app_nnzJ = 2;
    zc->pointIsFeasible = 1;
    zc->nIters = 3;
    zc->nFCEvals = 12;
    zc->resolvedAlgorithm = 3;
    zc->options.xtol_iters = 6;
    zc->quietSolve = 1;
    // Runs after the model and its flags are in place. Tests that alter the context later go
    // straight to solve() without calling it again.
    printProblemCharacteristics(zc);
  }
  // The file is closed before its directory is removed. After solve(), or when nothing was opened,
  // csvFile is already null here, so closing has to cope with that.
  ~CsvStats() override {
    closeCsvFile(zc());
    fs::remove_all(dir_);
  }
  ZV_context *zc() { return model_.zc.get(); }

  // One solve's CSV work: open, header, the line, close.
  void solve(int rc) {
    openCsvFile(zc());
    writeCsvHeader(zc());
    // The same context fills both context arguments here. Of the figures, 2.5 comes back as
    // slv_obj, 1e-9 as slv_absfeas and 2e-7 as slv_relopt.
    writeCsvLine(zc(), zc(), rc, 2.5, 1e-9, 1e-10, 4e-7, 2e-7);
    closeCsvFile(zc());
  }

  zvtest::ReportModel model_;
  fs::path dir_;
};

TEST_F(CsvStats, HeaderAndLineHaveTheSameFieldsEachEndingInASemicolon) {
  // Has to exist before solve(), because the deprecation warning checked at the end is printed
  // while the CSV file is written.
  zvtest::OutputCapture out(zc());
  zc()->resolvedOpttolAbs = 1e-3;  // resolved by the solve; feastol never was
  solve(-400);
  const std::vector<std::string> lines = readLines(dir_ / "zorvan_solve.csv");
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> names = fields(lines[0]);
  EXPECT_EQ(fields(lines[1]).size(), names.size());
  const std::string fixed =
      "zvl_version;os;minimize;pb_type;pb_obj;pb_n;pb_m;pb_nbb;pb_nba;pb_nbba;pb_nfixed;pb_nfree;pb_bin;"
      "pb_int;pb_mleq;pb_mqeq;pb_mnleq;pb_mlineq;pb_qineq;pb_mnlineq;pb_mrange;pb_mcomps;pb_nnzJ;pb_nnzH;"
      "pb_nres;pb_nnzResJ;pb_size;pb_densJ;pb_densH;slv_rc;slv_obj;slv_feas;slv_absfeas;slv_relfeas;"
      "slv_absopt;slv_relopt;slv_niter;slv_ncg;slv_feval;slv_gradeval;slv_hesseval;slv_hessveceval;"
      "slv_nodes;slv_realtime;slv_cputime;slv_evaltime;";
  EXPECT_EQ(lines[0].substr(0, fixed.size()), fixed);
  EXPECT_EQ(fields(fixed).size(), 46u);
  // The fixed columns take indices 0 to 45, so option columns begin at 46. rfind with position 0
  // matches only a name that starts with "opt_".
  for (size_t i = 46; i < names.size(); ++i) EXPECT_EQ(names[i].rfind("opt_", 0), 0u) << names[i];

  // Not const, because operator[] inserts an empty string for a missing column; a renamed column
  // then shows up as a plain mismatch.
  auto col = columns(lines[0], lines[1]);
  const std::map<std::string, std::string> expected = {
      {"zvl_version", "15.0.1"}, {"os", "linux"},         {"minimize", "-1"},
      {"pb_type", "lp"},         {"pb_obj", "1"},         {"pb_n", "2"},
      {"pb_m", "1"},             {"pb_nbb", "1"},         {"pb_nfree", "1"},
      {"pb_mleq", "1"},          {"pb_mlineq", "0"},      {"pb_nnzJ", "2"},
      {"pb_nres", "0"},          {"pb_nnzResJ", "0"},     {"pb_size", "3"},
      {"pb_densJ", "     1.00000"}, {"pb_densH", "     0.00000"}, {"slv_rc", "-400"},
      {"slv_obj", "  2.50000000000000e+00"}, {"slv_feas", "1"}, {"slv_absfeas", "1.00e-09"},
      {"slv_relopt", "2.00e-07"}, {"slv_niter", "3"},      {"slv_feval", "12"},
      {"slv_nodes", "0"},
      // Resolved values and plain slots in the option columns.
      {"opt_nlp_algorithm", "3"}, {"opt_xtol_iters", "6"}, {"opt_feastol", "-1.000000e+00"},
      {"opt_opttol_abs", "1.000000e-03"},
  };
  for (const auto &[name, value] : expected) EXPECT_EQ(col[name], value) << name;
  // Times: fixed widths.
  EXPECT_EQ(col["slv_realtime"].size(), 12u);
  // Timings differ from run to run, so only the padded widths are compared.
  EXPECT_EQ(col["slv_cputime"].size(), 10u);
  // No string options; retired ids repeat the column of their option.
  EXPECT_EQ(std::count(names.begin(), names.end(), "opt_outdir"), 0);
  // Duplicates are counted in the header's name list, since the map built by columns() has already
  // folded them into one entry.
  EXPECT_EQ(std::count(names.begin(), names.end(), "opt_numthreads"), 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), "opt_maxtime"), 6);
  EXPECT_EQ(std::count(names.begin(), names.end(), "opt_honorbnds"), 1);
  EXPECT_NE(out.text().find("WARNING:  Option id '3001' is deprecated, please use 'ZV_PARAM_NUMTHREADS' "
                            "(value 1133).\n"),
            std::string::npos);
}

TEST_F(CsvStats, OutappendKeepsOneSolveOrAppendsEvery) {
  for (int outappend : {0, 1}) {
    // Without this the appending round would start with the line left by the overwriting round and
    // find six lines instead of four.
    fs::remove(dir_ / "zorvan_solve.csv");
    zc()->options.outappend = outappend;
    solve(-400);
    solve(-401);
    const std::vector<std::string> lines = readLines(dir_ / "zorvan_solve.csv");
    std::vector<std::string> codes;
    // Headers sit at even indices and result lines at odd ones, hence the step of 2. Field 29 is
    // slv_rc.
    for (size_t i = 1; i < lines.size(); i += 2) codes.push_back(fields(lines[i])[29]);
    if (outappend == 0) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(codes, std::vector<std::string>{"-401"});
    } else {
      ASSERT_EQ(lines.size(), 4u);
      // Appending repeats the header for the second solve as well, so the file reads header, line,
      // header, line.
      EXPECT_EQ(lines[2], lines[0]);
      EXPECT_EQ(codes, (std::vector<std::string>{"-400", "-401"}));
    }
  }
}

TEST_F(CsvStats, CustomNameAndUnopenableFile) {
  setString(zc()->options.out_csvname, "stats.csv");
  solve(0);
  EXPECT_EQ(readLines(dir_ / "stats.csv").size(), 2u);

  setString(zc()->options.out_csvname, "missing/stats.csv");
  zvtest::OutputCapture out(zc());
  testing::internal::CaptureStderr();
  // The open fails but solve() still goes on to the header, the line and the close. These must
  // accept a null csvFile and stay silent, as the captured text holds just the one message.
  solve(0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.text(), "*** Could not open 'missing/stats.csv' for output.\n");
  EXPECT_EQ(zc()->csvFile, nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(CsvStats, NothingOpensWithoutCsvInfo) {
  zc()->options.out_csvinfo = 0;
  openCsvFile(zc());
  EXPECT_EQ(zc()->csvFile, nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "zorvan_solve.csv"));
}

TEST_F(CsvStats, ProblemTypeAndDensityOfAnEmptyModel) {
  // The rows fix the precedence: least squares wins over linear, and linear wins over integer, so
  // a linear model with an integer variable is still "lp". An integer variable gives "minlp" when
  // no other flag is set.
  struct Case {
    int leastSquares, isLinear, isQuadratic, isQcqp, integer;
    const char *type;
  } cases[] = {
      {1, 1, 0, 0, 0, "lsq"}, {0, 1, 0, 0, 1, "lp"},   {0, 0, 1, 0, 0, "qp"},
      {0, 0, 0, 1, 0, "qcqp"}, {0, 0, 0, 0, 1, "minlp"}, {0, 0, 0, 0, 0, "nlp"},
  };
  // With no rows there are 0 * 2 = 0 Jacobian positions, and 0 nonzeros over 0 gives the nan
  // expected below.
  model_.cons({}, {}, {});
  zc()->app_nnzJ = 0;
  // The residual sizes stay set for all cases, yet the file shows them only under leastSquares and
  // 0 otherwise.
  zc()->rsd_n = 4;
  zc()->rsd_nnzJ = 8;
  for (const Case &c : cases) {
    zc()->leastSquares = c.leastSquares;
    zc()->pre_isLinear = c.isLinear;
    zc()->pre_isQuadratic = c.isQuadratic;
    zc()->pre_isQcqp = c.isQcqp;
    zc()->probClass.nInteger = c.integer;
    solve(0);
    const std::vector<std::string> lines = readLines(dir_ / "zorvan_solve.csv");
    ASSERT_EQ(lines.size(), 2u);
    auto col = columns(lines[0], lines[1]);
    EXPECT_EQ(col["pb_type"], c.type);
    EXPECT_EQ(col["pb_densJ"], "         nan");
    EXPECT_EQ(col["pb_nres"], c.leastSquares ? "4" : "0");
    EXPECT_EQ(col["pb_nnzResJ"], c.leastSquares ? "8" : "0");
  }
}

TEST_F(CsvStats, IntegerModelReportsIncumbentAndNodes) {
  zc()->probClass.nBinary = 2;
  // Stays 0 in both passes, so a reported slv_feas of 1 can only come from mipIncumbentFound: with
  // binaries present, the incumbent decides.
  zc()->pointIsFeasible = 0;
  zc()->mipNumNodes = 31;
  for (int incumbent : {0, 1}) {
    zc()->mipIncumbentFound = incumbent;
    solve(0);
    const std::vector<std::string> lines = readLines(dir_ / "zorvan_solve.csv");
    auto col = columns(lines[0], lines[1]);
    EXPECT_EQ(col["slv_feas"], incumbent ? "1" : "0");
    EXPECT_EQ(col["slv_nodes"], "31");
  }
}

// printFinal writes the line into the file of the context that owns the run,
// whatever the output level.
TEST_F(CsvStats, FinalReportWritesIntoTheOwnersFile) {
  zvtest::ReportModel clone;
  clone.zc->options.outlev = 0;
  ZV_context *owner = zc();
  // userParams is read as an array of pointers whose first entry is the owner, so the context is
  // wrapped in a one-element array.
  ZV_context *ownerRecord[1] = {owner};
  struct Case {
    const char *what;
    int multistart, multiAlg, oldMultistart, tuner;
  } cases[] = {
      {"multistart", 1, 0, 0, 0},
      {"multi-algorithm", 0, 1, 0, 0},
      {"older multistart", 0, 0, 1, 0},
      {"tuner", 0, 0, 0, 1},
  };
  openCsvFile(owner);
  writeCsvHeader(owner);
  for (const Case &c : cases) {
    clone.zc->isMultistartRun = c.multistart;
    clone.zc->isMultiAlgRun = c.multiAlg;
    clone.zc->isOldMultistartRun = c.oldMultistart;
    clone.zc->isTunerRun = c.tuner;
    // Each case leaves a single route to the owner: rootContext for multistart, the first
    // userParams entry for the others. The unused route is null or leads back to the clone itself.
    clone.zc->rootContext = c.multistart ? owner : clone.zc.get();
    clone.zc->userParams = c.multistart ? nullptr : ownerRecord;
    zvtest::OutputCapture out(clone.zc.get());
    printFinal(clone.zc.get(), 1, -100, 0, 0, nullptr, 1.0, 0, 1, 0, 1, nullptr, nullptr, 1);
    EXPECT_EQ(out.text(), "") << c.what;
  }
  closeCsvFile(owner);
  const std::vector<std::string> lines = readLines(dir_ / "zorvan_solve.csv");
  // One header written before the loop plus four result lines, one for each kind of run.
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(fields(lines[i])[29], "-100");
  EXPECT_EQ(clone.zc->csvFile, nullptr);
}

}  // namespace
