/*
 * Tests helpers around output files: inserting a suffix into a file name, mapping presolved
 * constraint rows back to application rows, and dumping matrices and vectors as text. The name and
 * map helpers return results through a pointer that the caller passes in and later frees. The dump
 * tests write into a scratch directory and compare the files, using zero-based and one-based
 * copies of one matrix that must produce the same text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/alloc.h"
#include "output/file_utils.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

// A dot counts as the start of an extension only after the last '/' or '\' and not as the first
// character of the name: "out.dir/log" and ".profile" get the suffix at the end. A final dot does
// count, giving "name_7.".
TEST(FileNames, SuffixBeforeTheExtension) {
  const struct {
    const char *path;
    int k;
    const char *expected;
  } cases[] = {
      {"run.log", 2, "run_2.log"},          {"out.dir/log", 3, "out.dir/log_3"},
      {"a.b.c", 1, "a.b_1.c"},              {"log", 4, "log_4"},
      {".profile", 1, ".profile_1"},        {"dir/.hidden", 5, "dir/.hidden_5"},
      {"dir\\name.txt", 6, "dir\\name_6.txt"}, {"name.", 7, "name_7."},
      {"", 8, "_8"},                        {"x.csv", -1, "x_-1.csv"},
  };
  zvtest::ContextFixture zc;
  char *out = nullptr;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    addFileNameSuffix(zc.get(), c.path, c.k, &out);  // replaces the previous result
    EXPECT_STREQ(out, c.expected);
  }
  insertBeforeExtension(zc.get(), "solve.json", "_best", &out);
  EXPECT_STREQ(out, "solve_best.json");
  freeChars(&out);
  EXPECT_EQ(fileExtensionPos("a/b.c"), 3);
  // Without an extension the result is the length of the path, here 5, so inserting at that
  // position appends.
  EXPECT_EQ(fileExtensionPos("a.b/c"), 5);
}

// The presolve arrays of a context, detached again before it is released.
class ConstraintMap : public ::testing::Test {
 protected:
  // The arrays belong to vectors in the test body, so the context must not still point at them
  // when it is destroyed. This body runs before the members are destroyed, which makes it the
  // right place.
  ~ConstraintMap() override {
    zc->app_cPresolveIndex = nullptr;
    zc->app_cBoundKind = nullptr;
    zc->pre_cCompanionRow = nullptr;
    freeInts(&map);
  }
  std::vector<int32_t> run(int32_t appM, int32_t preM) {
    zc->app_m = appM;
    zc->pre_m = preM;
    newConIndexMap(zc.get(), &map);
    // Copies the preM entries out, so the expected values can be compared regardless of what
    // happens to map afterwards.
    return std::vector<int32_t>(map, map + preM);
  }
  zvtest::ContextFixture zc;
  int32_t *map = nullptr;
};

TEST_F(ConstraintMap, IdentityWithoutPresolveData) {
  // Only min(3, 5) = 3 rows have a counterpart; the other presolved rows get -1.
  EXPECT_EQ(run(3, 5), (std::vector<int32_t>{0, 1, 2, -1, -1}));
  EXPECT_EQ(run(4, 2), (std::vector<int32_t>{0, 1}));  // more application rows than presolved ones
}

// With debug 1 the initial fill is a timed kernel call: it counts in the
// BLAS slot of the timers, which the debug timing report prints as the BLAS
// time; without debug nothing is counted.
TEST_F(ConstraintMap, DebugTimesTheInitialFillInTheBlasSlot) {
  ASSERT_NE(zc->timers, nullptr);
  // The check uses the difference from this count, so calls made while the fixture was set up do
  // not matter.
  const int32_t before = zc->blasCallCount;
  run(3, 5);
  EXPECT_EQ(zc->blasCallCount, before);
  zc->options.debug = 1;
  run(3, 5);
  EXPECT_EQ(zc->blasCallCount, before + 1);
  zc->options.debug = 0;
}

TEST_F(ConstraintMap, PresolvedRowsAndCompanions) {
  // Application rows 0, 2 and 3 went to presolved rows 2, 0 and 1, and row 1 was removed.
  // Inverting that gives 2, 3, 0 for the first three entries. Presolved row 2 has companion 4, so
  // entry 4 is also 0, and entry 3 stays -1.
  std::vector<int32_t> index{2, -1, 0, 1};
  std::vector<int32_t> kinds{3, 1, 4, 3};
  std::vector<int32_t> companion{-1, -1, 4, -1, -1};
  zc->app_cPresolveIndex = index.data();
  zc->app_cBoundKind = kinds.data();
  zc->pre_cCompanionRow = companion.data();
  // Application row 0 (two-sided) keeps its companion row 4; row 3 has none.
  EXPECT_EQ(run(4, 5), (std::vector<int32_t>{2, 3, 0, -1, 0}));
}

TEST(MatrixDumps, FilesShowZeroBasedPositions) {
  const zvtest::ScratchDir dir;
  // Columns: 0 = rows {0, 2}, 1 empty, 2 = row {1}.
  const std::vector<double> values{1.5, -2.0, 0.25};
  const std::vector<int32_t> rows{0, 2, 1};
  const std::vector<int64_t> starts{0, 2, 2, 3};
  const std::string byColumns =
      "Column 0, (0, 2), \n (0, 1.500000000000) ; (2, -2.000000000000)\n"
      "Column 1, (2, 2), \n"
      "Column 2, (2, 3), \n(1, 0.250000000000)\n";
  // The same matrix with one added to each row and start; the dump has to subtract the base again.
  std::vector<int32_t> rows1{1, 3, 2};
  std::vector<int64_t> starts1{1, 3, 3, 4};
  for (int base : {0, 1}) {
    const std::string path = dir.path("cols" + std::to_string(base));
    EXPECT_EQ(dumpMatrixByColumns(path.c_str(), 3, values.data(), base == 0 ? rows.data() : rows1.data(),
                                  base == 0 ? starts.data() : starts1.data(), base),
              0);
    EXPECT_EQ(zvtest::readAll(path), byColumns);
  }
  const std::string byRows = dir.path("rows");
  // The column arrays are read here as rows, so the first row shows the two entries of column 0.
  EXPECT_EQ(dumpMatrixByRows(byRows.c_str(), 3, values.data(), starts.data(), rows.data(), 0), 0);
  EXPECT_EQ(zvtest::readAll(byRows).substr(0, 24), "Row 0, (0, 2), \n (0, 1.5");
  const std::string triplets = dir.path("triplets");
  const std::vector<int32_t> cols{0, 0, 2};
  EXPECT_EQ(dumpMatrixTriplets(triplets.c_str(), 3, values.data(), rows1.data(), std::vector<int32_t>{1, 1, 3}.data(), 1),
            0);
  EXPECT_EQ(zvtest::readAll(triplets), "0 ; 0 ; 1.500000000000\n2 ; 0 ; -2.000000000000\n1 ; 2 ; 0.250000000000\n");
  const std::string vector = dir.path("vector");
  // A count of 2 stops before the third value, and positions are written from 0.
  EXPECT_EQ(dumpVector(vector.c_str(), 2, values.data()), 0);
  EXPECT_EQ(zvtest::readAll(vector), "0 ; 1.500000000000\n1 ; -2.000000000000\n");
  // Another base gives an empty file; an unopenable path is reported.
  const std::string other = dir.path("other");
  EXPECT_EQ(dumpMatrixTriplets(other.c_str(), 3, values.data(), rows.data(), cols.data(), 2), 0);
  EXPECT_EQ(zvtest::readAll(other), "");
  EXPECT_EQ(dumpVector(dir.path("no/dir").c_str(), 2, values.data()), -505);
}

}  // namespace
