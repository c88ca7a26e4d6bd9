// The classification of sub-solve return codes, over every listed range and
// around its edges.
#include "minlp/driver/return_codes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "minlp/expect_error.h"

namespace {

using minlptest::expect_error;

// -1 marks a classifier that throws for the code.
struct Row {
  // Ranges run downward and include both ends: {-100, -103} covers the four codes -100, -101, -102
  // and -103.
  int highest, lowest;
  int feasible_point, conclusive, bound_infeasible;
};

void expect_answer(bool (*classifier)(int), int code, int want) {
  // Asking for a throw also pins the message, which must quote the code itself, such as '-403'.
  if (want < 0) {
    expect_error<std::logic_error>([&] { classifier(code); },
                                   "Unhandled return code after relaxation: '" + std::to_string(code) + "'.");
  } else {
    EXPECT_EQ(classifier(code), want == 1);
  }
}

TEST(ReturnCodes, EveryListedRange) {
  const std::vector<Row> table = {
      {0, 0, 1, 1, 0},          {-100, -103, 1, 1, 0},    {-200, -203, 0, 1, 0},    {-204, -205, 0, 1, 1},
      {-300, -300, 0, 1, 0},    {-301, -301, 0, 1, 1},    {-400, -402, 1, 0, 0},    {-403, -406, 1, -1, -1},
      {-410, -412, 0, 0, 0},    {-413, -413, 0, -1, -1},  {-415, -416, 0, -1, -1},  {-500, -518, 0, 0, 0},
      {-520, -532, 0, 0, 0},    {-600, -600, 0, 0, 0},
  };
  for (const Row &row : table) {
    // The codes are negative, so the walk counts down from highest. For {-403, -406, 1, -1, -1}
    // each code answers true for a feasible point while the other two classifiers throw.
    for (int code = row.highest; code >= row.lowest; --code) {
      SCOPED_TRACE(code);
      expect_answer(zorvan::is_feasible_point_code, code, row.feasible_point);
      expect_answer(zorvan::is_conclusive_code, code, row.conclusive);
      expect_answer(zorvan::is_bound_infeasible_code, code, row.bound_infeasible);
      // A listed code need not be answered by every classifier: -413 is listed although two of
      // them throw for it.
      EXPECT_TRUE(zorvan::is_listed_code(code));
    }
  }
}

TEST(ReturnCodes, UnlistedCodesThrowInAllThree) {
  // Mostly neighbours of the table's ranges: -519 lies between -518 and -520, -414 between -413
  // and -415.
  for (const int code : {-519, -414, 1, -1, -99, -104, -199, -206, -302, -399, -407, -409, -417, -499, -533, -599,
                         -601}) {
    SCOPED_TRACE(code);
    for (bool (*classifier)(int) :
         {zorvan::is_feasible_point_code, zorvan::is_conclusive_code, zorvan::is_bound_infeasible_code})
      expect_answer(classifier, code, -1);
    // Unlike the classifiers, this one reports an unlisted code by returning false.
    EXPECT_FALSE(zorvan::is_listed_code(code));
  }
}

}  // namespace
