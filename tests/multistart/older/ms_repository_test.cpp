// The point repository of the older multistart: its order on a full store,
// repeats within the tolerance, exact repeats with tolerance 0, no file at
// capacity 0, and the point file of partly named variables.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "multistart/older/ms_repository.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr int32_t kMinimise = 0;

// Two variables and no constraints, with the point file in a scratch directory of the test. The
// tests read the file back, so they check what was written as well as the count in memory.
class RepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  }
  std::string file() const { return dir.path("zorvan_mspoints.log"); }
  bool fileExists() const { return std::ifstream(file()).good(); }
  // The objectives the file lists, in its order.
  std::vector<double> listed() const {
    std::istringstream lines(zvtest::readAll(file()));
    std::vector<double> values;
    for (std::string line; std::getline(lines, line);) {
      // The prefix has six characters, so the number starts at position 6; other lines are
      // skipped.
      if (line.rfind("obj = ", 0) == 0) values.push_back(std::stod(line.substr(6)));
    }
    return values;
  }
  void store(MsRepository *rep, double objective, std::vector<double> x, int rank = 1) {
    // Two multipliers, one for each variable, as the repositories here are created with no
    // constraints.
    const std::vector<double> lambda(2, 0.5);
    const MsPoint p{x.data(), lambda.data(), 0, rank, objective, 0.0, 0.0, 1e-8, 1e-8};
    msRepositoryStore(rep, zc.get(), p);
  }

  zvtest::ContextFixture zc;
  zvtest::ScratchDir dir;
};

TEST_F(RepositoryTest, FullStoreKeepsTheBestPointsBestFirst) {
  auto rep = msRepositoryCreate(zc.get(), 2, 1, kMinimise, 2, 0, 1e-6);
  ASSERT_NE(rep, nullptr);
  EXPECT_TRUE(listed().empty());
  // With room for two, the points 5, 3, 4 leave 3 and 4: the worst is pushed out though it came
  // first, and the list follows the objective and not the order of arrival.
  store(rep.get(), 5.0, {5.0, 0.0}, 1);
  store(rep.get(), 3.0, {3.0, 0.0}, 2);
  store(rep.get(), 4.0, {4.0, 0.0}, 3);
  EXPECT_EQ(rep->count, 2);
  EXPECT_EQ(listed(), (std::vector<double>{3.0, 4.0}));
  const std::string text = zvtest::readAll(file());
  EXPECT_NE(text.find("Multi-start Repository for feasible points."), std::string::npos);
  // The point with objective 3 was stored with number 2, which shows that the number moves along
  // with its point.
  EXPECT_NE(text.find("localSolveNumber = 2\n"), std::string::npos);
  EXPECT_NE(text.find("objGoal = MINIMIZE\n"), std::string::npos);
}

TEST_F(RepositoryTest, RepeatsAddNothingAndLeaveTheFileAlone) {
  struct Case {
    double tolerance;
    double shift;  // of the repeated point's first component
    int32_t count;
  } cases[] = {
      {1e-6, 1e-9, 1},                // within the tolerance
      {0.0, 0.0, 1},                  // bit-identical
      {0.0, std::ldexp(1.0, -50), 2},  // one unit apart: a new point
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tolerance);
    auto rep = msRepositoryCreate(zc.get(), 5, 1, kMinimise, 2, 0, c.tolerance);
    store(rep.get(), 1.0, {1.0, 2.0});
    // The file of the first store is removed, so a file found afterwards was written by the second
    // one.
    std::remove(file().c_str());
    // A shift of 2^-50 is still larger than the spacing of doubles at 1.0, which is 2^-52, so 1.0
    // + shift is a different number and tolerance 0 keeps both points.
    store(rep.get(), 1.0, {1.0 + c.shift, 2.0});
    EXPECT_EQ(rep->count, c.count);
    EXPECT_EQ(fileExists(), c.count == 2);
  }
}

TEST_F(RepositoryTest, CapacityZeroWritesNoFile) {
  auto rep = msRepositoryCreate(zc.get(), 0, 1, kMinimise, 2, 0, 1e-6);
  ASSERT_NE(rep, nullptr);
  store(rep.get(), 1.0, {1.0, 2.0});
  EXPECT_EQ(rep->count, 0);
  EXPECT_FALSE(fileExists());
  // Zero is a valid capacity that keeps nothing, whereas a negative one is refused with a null
  // pointer.
  EXPECT_EQ(msRepositoryCreate(zc.get(), -1, 1, kMinimise, 2, 0, 0.0), nullptr);
}

TEST_F(RepositoryTest, UnnamedVariablesAreWrittenByIndex) {
  // One variable gets a name and the other does not, so one file shows both forms. Multipliers are
  // written by index in either case.
  ASSERT_EQ(ZV_set_var_name(zc.get(), 1, "flow"), 0);
  auto rep = msRepositoryCreate(zc.get(), 1, 1, kMinimise, 2, 0, 0.0);
  store(rep.get(), 1.0, {7.0, 8.0});
  const std::string text = zvtest::readAll(file());
  EXPECT_NE(text.find("x[0] =   7.0000000000000000e+00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("           flow =   8.0000000000000000e+00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("lambda[1] =   5.0000000000000000e-01\n"), std::string::npos) << text;
}

}  // namespace
