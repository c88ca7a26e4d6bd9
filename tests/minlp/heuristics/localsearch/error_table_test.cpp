// The consistency errors of the move upkeep, each on a forged state: the
// lines printed first and the error's message.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_model.h"
#include "started_solver.h"

namespace {

using lstest::HostModel;
using lstest::StartedSolver;
using zorvan::LocalSearchSolver;

constexpr double kMax = DBL_MAX;

// One row of the table. make adds rows to a fresh model, and forge_and_run breaks the started
// solver's bookkeeping and then calls the operation that must throw. printed is the whole expected
// output, so an empty string demands silence.
struct ErrorCase {
  const char *name;
  std::function<void(HostModel &)> make;  // on x = 0, y = 1 in [0, 10], both at 0
  std::function<void(LocalSearchSolver &)> forge_and_run;
  std::string printed;
  std::string message;
  bool invalid_argument;
};

void linear_row(HostModel &h, double up, std::vector<int> variables) {
  const int r = h.row(-kMax, up);
  for (int v : variables) h.linear(r, v, 1);
}

// At the start x * y is 0, so an upper bound of 1 gives a satisfied row and a lower bound of 1 a
// violated one.
void product_row(HostModel &h, double lo, double up) {
  const int r = h.row(lo, up);
  h.quadratic(r, 0, 1, 1);
}

TEST(LocalSearchErrors, EveryConsistencyErrorFiresOnAForgedState) {
  const char *const above_rows = "Occurence of a variable is greater than the number of constraints of the variables";
  const std::vector<ErrorCase> cases = {
      {"a linear row with a product",
       [](HostModel &h) { product_row(h, -kMax, 1); },
       [](LocalSearchSolver &s) {
         // Flagged only after the start, so the row still carries its product term when set_value
         // treats it as linear.
         s.model.constraints[0].linear = true;
         s.set_value(0, 1.0);
       },
       "In set_value second loop, linear constraint 0 has a quad term\n", "quad struct not used", false},
      {"a count above the rows of a variable, linear row",
       [](HostModel &h) { linear_row(h, 1, {0}); },
       [](LocalSearchSolver &s) {
         s.violatedRowCount.set(0, 5);
         s.set_value(0, 0.5);
       },
       "Occurence = 5, number of constraint = 1 for variable 0\n", above_rows, false},
      {"a count above the rows of a variable, quadratic row",
       [](HostModel &h) { product_row(h, -kMax, 1); },
       [](LocalSearchSolver &s) {
         // The forged count belongs to y although x moves: y is reached through the product they
         // share.
         s.violatedRowCount.set(1, 5);
         s.set_value(0, 0.5);
       },
       "Occurence 5 and number of const 1\n", above_rows, false},
      {"a count above the violated rows",
       [](HostModel &h) {
         linear_row(h, 1, {0});
         linear_row(h, 5, {0, 1});
       },
       [](LocalSearchSolver &s) {
         // x is in two rows, so a count of 1 passes the check against its rows. Both rows hold at
         // 0 and at 0.5, so it still exceeds the zero violated rows.
         s.violatedRowCount.set(0, 1);
         s.set_value(0, 0.5);
       },
       "", "Occurence of a variable is greater than the number of violated constraints.", false},
      {"a correction with square and coupling in a linear row",
       [](HostModel &h) { linear_row(h, 1, {0, 1}); },
       [](LocalSearchSolver &s) { s.update_move_score(zorvan::MoveUpdate{1, 0, 1.0, 2.0, 3.0, 0, 0, 0, 0}); },
       "", "In update_move_score Constraint is linear but has quad term\n", false},
      {"a NaN score after a correction",
       [](HostModel &h) { linear_row(h, 1, {0, 1}); },
       [](LocalSearchSolver &s) {
         // The move is computed first; a later reset would overwrite the NaN target.
         s.reset_move(1);
         s.moves[1].value = std::numeric_limits<double>::quiet_NaN();
         s.set_value(0, 0.7);
       },
       "Modifying move for var 1 \n old lhs 0.000000, new lhs 0.700000\n old mod lhs nan, new mod lhs nan\n"
       " current value 0.000000, move value nan\n",
       "Feasibility Jump: In modifyMove move.score is nan", true},
      {"a linear row with a product at a local minimum",
       [](HostModel &h) { product_row(h, 1, kMax); },
       [](LocalSearchSolver &s) {
         // The row needs x * y >= 1 and has 0, so it is violated; with nothing violated,
         // update_weights would only count the minimum.
         s.model.constraints[0].linear = true;
         s.update_weights();
       },
       "", "Constraint is linear but has a quadratic term.", false},
  };
  for (const ErrorCase &c : cases) {
    SCOPED_TRACE(c.name);
    HostModel host;
    host.variable(0, 10);
    host.variable(0, 10);
    c.make(host);
    StartedSolver solver(host, {0, 0});
    // Capturing starts after the solver is built, so only output of the forged call is compared.
    testing::internal::CaptureStdout();
    try {
      c.forge_and_run(*solver);
      ADD_FAILURE() << "no error";
    } catch (const std::logic_error &e) {
      EXPECT_EQ(e.what(), c.message);
      // std::invalid_argument derives from std::logic_error, so the handler takes both and the
      // cast tells them apart.
      EXPECT_EQ(dynamic_cast<const std::invalid_argument *>(&e) != nullptr, c.invalid_argument);
    }
    // Reached with or without an error, which ends the capture before the next case starts its
    // own.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
  }
}

}  // namespace
