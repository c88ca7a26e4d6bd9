// Every Netlib LP reads, and reads as the COIN-OR MPS reader reads it (the
// same rows, columns, bounds, coefficients and objective constant by name),
// except the few whose fixed-column layout this dialect refuses.
#include <coin/CoinMessageHandler.hpp>
#include <coin/CoinMpsIO.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "io/mps_test_support.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

namespace fs = std::filesystem;

const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";

// The other reader converts decimal text with an error of a few units in
// the last place; ours rounds correctly.
bool sameValue(double ours, double coin) {
  // The tolerance is relative, about 8.9e-16 times the larger magnitude. Two zeros are equal, but
  // zero never equals another value, however small, and a NaN equals nothing.
  return std::fabs(ours - coin) <= 4 * DBL_EPSILON * std::max(std::fabs(ours), std::fabs(coin));
}

// Values of the other reader at or beyond 1e30 stand for infinite bounds.
bool sameBound(double ours, double coin) {
  // The two readers may use different large numbers for infinity, which a relative comparison
  // would call unequal. So 1e30 on one side and the largest double on the other count as the same
  // bound, while finite bounds go on to sameValue().
  if (coin >= 1e30) return ours >= 1e30;
  if (coin <= -1e30) return ours <= -1e30;
  return sameValue(ours, coin);
}

// A constraint coefficient.
struct Entry {
  int32_t con;
  int32_t var;
  double value;
  // Leaves out the value on purpose: entries of one position are then equivalent and end up side
  // by side after sorting, which merged() relies on.
  bool operator<(const Entry &o) const { return con != o.con ? con < o.con : var < o.var; }
};

// Sorts the entries and adds up those of one position.
std::vector<Entry> merged(std::vector<Entry> entries) {
  // Works on its own copy. After the sort, a repeated position can only be that of the entry last
  // put out: (0, 1, 2.0) and (0, 1, 3.0) become (0, 1, 5.0). A sum of zero stays as an entry.
  std::sort(entries.begin(), entries.end());
  std::vector<Entry> out;
  for (const Entry &e : entries) {
    if (!out.empty() && out.back().con == e.con && out.back().var == e.var) {
      out.back().value += e.value;
    } else {
      out.push_back(e);
    }
  }
  return out;
}

// The model read by our reader, by name.
struct ReadModel {
  // Names lead to our indices, since the two readers may number columns and rows differently. Of
  // two equal names the later index would win.
  std::unordered_map<std::string, int32_t> vars;
  std::unordered_map<std::string, int32_t> cons;
  std::vector<double> objective;  // per variable
  std::vector<Entry> rows;         // by constraint, then variable
};

// Finalizes the model store before anything is read from it, then builds the name maps, a dense
// objective and the sorted constraint entries. Objective terms are added up per variable, so
// repeated terms compare as one coefficient.
ReadModel indexModel(ZV_context *zc) {
  finalizeModelStore(zc);
  ReadModel r;
  for (int32_t j = 0; j < zc->app_n; ++j) r.vars[zc->app_xNames[j]] = j;
  for (int32_t i = 0; i < zc->app_m; ++i) r.cons[zc->app_cNames[i]] = i;
  const LinearStore *lin = zc->model->linear;
  r.objective.assign(zc->app_n, 0.0);
  for (int64_t k = 0; k < lin->nObjTerms; ++k) r.objective[lin->objVars[k]] += lin->objCoefs[k];
  // A model without constraints gives no entries here, whatever the term count says.
  for (int64_t k = 0; zc->app_m > 0 && k < lin->nConTerms; ++k) {
    r.rows.push_back({lin->conRows[k], lin->conCols[k], lin->conCoefs[k]});
  }
  r.rows = merged(std::move(r.rows));
  return r;
}

// Reads the same file with the COIN-OR reader and compares by name: columns first, then rows, then
// the matrix through the index maps gathered on the way. A failed ASSERT leaves this function
// only, so the calling test goes on with the next problem.
void compareWithCoin(ZV_context *zc, const std::string &path, const std::string &problem) {
  CoinMpsIO coin;
  coin.messageHandler()->setLogLevel(0);
  // With a threshold of 0 the other reader keeps tiny coefficients that it would otherwise drop,
  // which would make the entry counts differ.
  coin.setSmallElementValue(0.0);
  ASSERT_EQ(coin.readMps(path.c_str(), ""), 0) << problem;
  const ReadModel ours = indexModel(zc);
  ASSERT_EQ(zc->app_n, coin.getNumCols()) << problem;
  ASSERT_EQ(zc->app_m, coin.getNumRows()) << problem;
  // The other reader's offset is subtracted from the objective while our constant is added, hence
  // the minus sign.
  EXPECT_TRUE(sameValue(*zc->model->cste, -coin.objectiveOffset())) << problem;

  // Our index for each column of the other reader; conOf below does the same for rows. Both must
  // be complete before the matrix is translated.
  std::vector<int32_t> varOf(coin.getNumCols());
  for (int c = 0; c < coin.getNumCols(); ++c) {
    const auto found = ours.vars.find(coin.columnName(c));
    ASSERT_NE(found, ours.vars.end()) << problem << " column " << coin.columnName(c);
    const int32_t j = varOf[c] = found->second;
    EXPECT_TRUE(sameBound(zc->app_xLoBnds[j], coin.getColLower()[c])) << problem << " " << coin.columnName(c);
    EXPECT_TRUE(sameBound(zc->app_xUpBnds[j], coin.getColUpper()[c])) << problem << " " << coin.columnName(c);
    // Binary counts as integer here: any type other than continuous must be integer for the other
    // reader.
    EXPECT_EQ(zc->app_xType[j] != ZVL_VARTYPE_CONTINUOUS, coin.isInteger(c)) << problem;
    EXPECT_TRUE(sameValue(ours.objective[j], coin.getObjCoefficients()[c])) << problem << " " << coin.columnName(c);
  }
  std::vector<int32_t> conOf(coin.getNumRows());
  for (int r = 0; r < coin.getNumRows(); ++r) {
    const auto found = ours.cons.find(coin.rowName(r));
    ASSERT_NE(found, ours.cons.end()) << problem << " row " << coin.rowName(r);
    const int32_t i = conOf[r] = found->second;
    EXPECT_TRUE(sameBound(zc->app_cLoBnds[i], coin.getRowLower()[r])) << problem << " " << coin.rowName(r);
    EXPECT_TRUE(sameBound(zc->app_cUpBnds[i], coin.getRowUpper()[r])) << problem << " " << coin.rowName(r);
  }
  const CoinPackedMatrix *matrix = coin.getMatrixByCol();
  std::vector<Entry> theirs;
  // The matrix is ordered by column, so the major index is the column and getIndices() gives rows.
  for (int c = 0; c < matrix->getMajorDim(); ++c) {
    for (CoinBigIndex k = matrix->getVectorFirst(c); k < matrix->getVectorLast(c); ++k) {
      const double value = matrix->getElements()[k];
      // Explicit zeros are left out, so they don't count in the size comparison below.
      if (value != 0.0) theirs.push_back({conOf[matrix->getIndices()[k]], varOf[c], value});
    }
  }
  // Both lists now use our indices and the same order, so entry k of one must match entry k of the
  // other. Sizes are compared first, because the loop indexes both lists by the same k.
  theirs = merged(std::move(theirs));
  ASSERT_EQ(theirs.size(), ours.rows.size()) << problem;
  for (size_t k = 0; k < theirs.size(); ++k) {
    const Entry &a = theirs[k];
    const Entry &b = ours.rows[k];
    ASSERT_TRUE(a.con == b.con && a.var == b.var) << problem << " entry " << k;
    EXPECT_TRUE(sameValue(b.value, a.value)) << problem << " row " << a.con << " column " << a.var;
  }
}

// Fixed-column files with an empty RHS set name give RHS lines of 4 fields;
// forplan has names with blanks in them.
const std::map<std::string, std::string> kRefused = {
    {"blend",
     "ERROR: Incorrect RHS in MPS file:               65               23.26   66                5.25\r\n\n"},
    {"dfl001",
     "ERROR: Incorrect RHS in MPS file:               R0006               1.   R0009              -3.\r\n\n"},
    {"gfrd-pnc",
     "ERROR: Incorrect RHS in MPS file:               PAF             1095.2   PEE            1095.19\r\n\n"},
    {"sierra",
     "ERROR: Incorrect RHS in MPS file:               BB1R            166.47   BB2R            166.47\r\n\n"},
    {"forplan",
     "ERROR: invalid number of columns in MPS file:     DEDO3 11  OB1PNW20        .02466   DEDO3 1R           -1.\r\n"},
};

// Unpacks the problems one at a time and loads each into a new context. A problem in kRefused must
// fail with 32 and its exact message; the others must load silently and then pass
// compareWithCoin(). A change in the dialect that lets a refused file load fails here until its
// entry is removed.
TEST(MpsNetlib, EveryProblemReadsAsTheCoinReaderReadsIt) {
  const std::vector<std::string> problems = zvtest::netlibProblems(kNetlibDir);
  // A missing or incomplete data directory stops the test here; an empty list would otherwise pass
  // without reading a file.
  ASSERT_EQ(problems.size(), 91u);
  const zvtest::ScratchDir dir;
  for (const std::string &problem : problems) {
    const std::string path = dir.path() + "/" + problem + ".mps";
    ASSERT_TRUE(zvtest::gunzipFile(kNetlibDir + "/" + problem + ".mps.gz", path)) << problem;
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    const int rc = ZV_load_mps_file(zc.get(), path.c_str());
    const auto refused = kRefused.find(problem);
    if (refused != kRefused.end()) {
      EXPECT_EQ(rc, 32) << problem;
      EXPECT_EQ(out.text(), refused->second) << problem;
    } else {
      ASSERT_EQ(rc, 0) << problem << ": " << out.text();
      EXPECT_EQ(out.text(), "") << problem;
      compareWithCoin(zc.get(), path, problem);
    }
    // Removing each unpacked file in its own pass keeps the scratch directory from filling up with
    // the whole collection.
    fs::remove(path);
  }
}

}  // namespace
