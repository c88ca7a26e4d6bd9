// Loading, solving, editing and reading back a small LP through the Clp
// binding, and the basis statuses and tableau rows it leaves.
#include <gtest/gtest.h>

#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "column_lp.h"
#include "lp/clp_handle.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"

namespace {

// Absolute tolerance for figures that come out of a solve; bounds, costs and matrix entries that
// are only stored and read back are compared exactly.
constexpr double kTol = 1e-9;

// Takes a snapshot that stays valid when a later call rewrites the model's own array, and lets
// whole arrays be compared at once. The caller must know that count entries are there.
template <class T>
std::vector<T> copyOf(const T *values, int count) {
  return std::vector<T>(values, values + count);
}

TEST(ClpSolve, TwoByTwoLpSolvesWithItsDualsAndTableau) {
  Handle lp = loadedHandle(twoByTwoLp());
  // A fresh load starts from the slack basis: each column nonbasic at its lower bound, each row
  // basic.
  for (int j = 0; j < 2; ++j) EXPECT_EQ(clpcGetColumnStatus(lp.get(), j), CLP_STATUS_AT_LOWER);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(clpcGetRowStatus(lp.get(), i), CLP_STATUS_BASIC);

  // Option 1 makes Clp keep its factorisation after the solve; the basis and tableau queries below
  // read it.
  clpcSetStartFinishOptions(lp.get(), 1);
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);
  EXPECT_EQ(clpcStatus(lp.get()), 0);
  EXPECT_NEAR(clpcObjectiveValue(lp.get()), -2.8, kTol);
  EXPECT_NEAR(clpcPrimalColumnSolution(lp.get())[0], 1.6, kTol);
  EXPECT_NEAR(clpcPrimalColumnSolution(lp.get())[1], 1.2, kTol);
  // Magnitudes only, so the test does not depend on the sign convention for duals: 0.4 + 3 * 0.2 =
  // 1 and 2 * 0.4 + 0.2 = 1 match the two costs.
  EXPECT_NEAR(std::fabs(clpcDualRowSolution(lp.get())[0]), 0.4, kTol);
  EXPECT_NEAR(std::fabs(clpcDualRowSolution(lp.get())[1]), 0.2, kTol);
  // x is basic at 1.6, away from its bound, so its reduced cost must vanish.
  EXPECT_NEAR(clpcDualColumnSolution(lp.get())[0], 0.0, kTol);

  int basics[2] = {-1, -1};
  ASSERT_EQ(clpcGetBasics(lp.get(), basics), 1);
  // Both rows are tight, so x and y are the two basic variables, but which row holds which is
  // Clp's choice; hence the check by smallest and largest.
  EXPECT_EQ(std::min(basics[0], basics[1]), 0);
  EXPECT_EQ(std::max(basics[0], basics[1]), 1);
  for (int row = 0; row < 2; ++row) {
    // Seeded with -1, a value no entry of the expected row has, so an entry left unwritten fails
    // the check.
    double tableau[2] = {-1.0, -1.0};
    double inverse[2] = {0.0, 0.0};
    ASSERT_EQ(clpcGetBInvARow(lp.get(), row, tableau, inverse), 1);
    // A row of the basis inverse times the matrix is a unit vector over the basic columns: 1 for
    // the variable basic in that row, 0 for the other, whose index is 1 - basics[row] as the two
    // are 0 and 1.
    EXPECT_NEAR(tableau[basics[row]], 1.0, kTol) << row;
    EXPECT_NEAR(tableau[1 - basics[row]], 0.0, kTol) << row;
  }
  // The tableau stays readable only until the next solve without option 1.
  clpcSetStartFinishOptions(lp.get(), 0);
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);
  EXPECT_EQ(clpcGetBasics(lp.get(), basics), 0);
}

TEST(ClpSolve, RefusesTableauQueriesClpCannotAnswer) {
  Handle lp = loadedHandle(twoByTwoLp());
  int basics[2];
  double tableau[2], inverse[2];
  EXPECT_EQ(clpcGetBasics(lp.get(), basics), 0);  // never solved
  EXPECT_EQ(clpcGetBInvARow(lp.get(), 0, tableau, inverse), 0);
  clpcSetStartFinishOptions(lp.get(), 1);
  ASSERT_EQ(clpcPrimal(lp.get(), 0), 0);
  // The factorisation is now available, so the refusal can only come from the row index: -1 and 2
  // lie just outside 0..1.
  for (int row : {-1, 2}) EXPECT_EQ(clpcGetBInvARow(lp.get(), row, tableau, inverse), 0) << row;
  // An added row changes the basis dimension the factorisation was made for.
  const double lower[] = {-DBL_MAX}, upper[] = {10.0}, ones[] = {1.0, 1.0};
  const int starts[] = {0, 2}, columns[] = {0, 1};
  clpcAddRows(lp.get(), 1, lower, upper, starts, columns, ones);
  EXPECT_EQ(clpcGetBasics(lp.get(), basics), 0);
}

// Lives at namespace scope because a signal handler gets no context argument, and is atomic
// because it is changed from inside that handler.
std::atomic<int> interrupts_seen{0};
void count_interrupt(int) { ++interrupts_seen; }

// Raises SIGINT at the end of the solve's first iteration.
class InterruptAtFirstIteration : public ClpEventHandler {
 public:
  // Called by Clp at its events. The flag limits the signal to one per solve, which is why the
  // test can expect a count of exactly 1.
  int event(Event which) override {
    if (which == endOfIteration && !raised_) {
      raised_ = true;
      std::raise(SIGINT);
    }
    // With -1 Clp carries on; 0 would make it stop with an event status.
    return -1;
  }
  // Clp keeps a clone, not the object passed in. The copy takes raised_ along, so a clone made
  // after the signal does not raise it again.
  ClpEventHandler *clone() const override { return new InterruptAtFirstIteration(*this); }

 private:
  bool raised_ = false;
};

// An interrupt during an initial solve reaches the process's own handler
// (the one that stops a search) and does not cut the solve short.
TEST(ClpSolve, InitialSolvesLeaveTheInterruptToTheProcessHandler) {
  const std::function<int(ClpHandle *)> solves[] = {clpcInitialDualSolve, clpcInitialPrimalSolve};
  for (const auto &solve : solves) {
    Handle lp = loadedHandle(twoByTwoLp());
    InterruptAtFirstIteration raiser;
    lp->model->passInEventHandler(&raiser);
    interrupts_seen = 0;
    // The previous handler is kept, to be put back after the solve so that later tests are
    // unaffected.
    void (*saved)(int) = std::signal(SIGINT, count_interrupt);
    const int rc = solve(lp.get());
    // Restoring also returns the handler in place when the solve ended, which must still be the
    // test's own. Had another one been active during the solve, the count below would be 0.
    void (*during)(int) = std::signal(SIGINT, saved);
    EXPECT_EQ(during, count_interrupt);
    EXPECT_EQ(interrupts_seen, 1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(clpcStatus(lp.get()), 0);
    EXPECT_NEAR(clpcObjectiveValue(lp.get()), -2.8, kTol);
  }
}

// Codes set through the binding: the value moves to the bound the code
// names, the upper five bits of the status byte stay.
TEST(ClpSolve, StatusSettersMoveValuesToTheNamedBound) {
  struct Case {
    int code;
    int codeAfter;
    double valueAfter;
  };
  // With bounds 2.5 and 7.0 and a starting value of 4.0, codes 3 and 5 go to 2.5, code 2 goes to
  // 7.0, and 0, 1 and 4 leave the value alone. Codes 6 and -1 are ignored, so the status seeded
  // below, 2, is read back.
  const Case cases[] = {{3, 3, 2.5}, {5, 5, 2.5}, {2, 2, 7.0}, {1, 1, 4.0}, {0, 0, 4.0},
                        {4, 4, 4.0}, {6, 2, 4.0}, {-1, 2, 4.0}};
  for (bool row : {false, true}) {
    for (const Case &c : cases) {
      ColumnLp data = twoByTwoLp();
      // Column 1 and row 1 get the same bounds, so one table of cases serves both setters.
      data.colLower[1] = data.rowLower[1] = 2.5;
      data.colUpper[1] = data.rowUpper[1] = 7.0;
      Handle lp = loadedHandle(data);
      // The status array holds the columns first and then the rows, so row 1 of this two-column
      // model sits at index 3.
      unsigned char &byte = clpcStatusArray(lp.get())[row ? 2 + 1 : 1];
      // The low three bits hold the status; 0xA8 puts a recognisable pattern into the other five.
      byte = static_cast<unsigned char>(0xA8 | CLP_STATUS_AT_UPPER);
      double *value = row ? const_cast<double *>(clpcPrimalRowSolution(lp.get())) + 1
                          : const_cast<double *>(clpcPrimalColumnSolution(lp.get())) + 1;
      *value = 4.0;
      if (row) {
        clpcSetRowStatus(lp.get(), 1, c.code);
      } else {
        clpcSetColumnStatus(lp.get(), 1, c.code);
      }
      const int code = row ? clpcGetRowStatus(lp.get(), 1) : clpcGetColumnStatus(lp.get(), 1);
      EXPECT_EQ(code, c.codeAfter) << row << " " << c.code;
      EXPECT_EQ(byte & 0xF8, 0xA8) << row << " " << c.code;
      EXPECT_EQ(*value, c.valueAfter) << row << " " << c.code;
    }
  }
}

TEST(ClpSolve, StatusCallsOutsideTheModelDoNothing) {
  // Nothing is loaded here, so even index 0 is out of range.
  Handle empty(clpcNewModel());
  EXPECT_EQ(clpcGetColumnStatus(empty.get(), 0), -1);
  EXPECT_EQ(clpcGetRowStatus(empty.get(), 0), -1);
  clpcSetColumnStatus(empty.get(), 0, 3);
  clpcSetRowStatus(empty.get(), 0, 3);
  Handle lp = loadedHandle(twoByTwoLp());
  // Columns and rows share one status array, so an unchecked row index -1 would land on the byte
  // of column 1. The checks after the loop look at that column and at the last row.
  for (int index : {-1, 2, 1 << 30}) {
    clpcSetColumnStatus(lp.get(), index, 2);
    clpcSetRowStatus(lp.get(), index, 2);
    EXPECT_EQ(clpcGetColumnStatus(lp.get(), index), -1);
    EXPECT_EQ(clpcGetRowStatus(lp.get(), index), -1);
  }
  EXPECT_EQ(clpcGetColumnStatus(lp.get(), 1), CLP_STATUS_AT_LOWER);
  EXPECT_EQ(clpcGetRowStatus(lp.get(), 1), CLP_STATUS_BASIC);
}

// Each edit applied to a solved model and re-solved by the dual simplex gives
// what a fresh load of the edited LP gives.
TEST(ClpSolve, EditsResolveAsAFreshLoadOfTheEditedLp) {
  // One edit in two forms: made on the loaded model through the binding, and on the arrays before
  // a load. Both must describe the same LP.
  struct Edit {
    const char *name;
    std::function<void(ClpHandle *)> onModel;
    std::function<void(ColumnLp &)> onData;
  };
  const double cost[] = {-1.0, -3.0};
  const double colUpper[] = {1.0, 1.5};
  const double rowLower[] = {1.0, 2.0};
  const double rowUpper[] = {3.0, 6.0};
  const double addedLower[] = {-DBL_MAX, 0.5};
  const double addedUpper[] = {1.2, DBL_MAX};
  // Added rows are given row by row: starts index into the columns and values of each row. Here
  // they are x <= 1.2 and y >= 0.5.
  const int addedStarts[] = {0, 1, 2};
  const int addedColumns[] = {0, 1};
  const double addedValues[] = {1.0, 1.0};
  const std::vector<Edit> edits = {
      {"objective", [&](ClpHandle *h) { clpcChgObjCoefficients(h, cost); },
       [&](ColumnLp &lp) { lp.objective.assign(cost, cost + 2); }},
      {"column bounds", [&](ClpHandle *h) { clpcChgColumnUpper(h, colUpper); },
       [&](ColumnLp &lp) { lp.colUpper.assign(colUpper, colUpper + 2); }},
      {"row bounds",
       [&](ClpHandle *h) {
         clpcChgRowLower(h, rowLower);
         clpcChgRowUpper(h, rowUpper);
       },
       [&](ColumnLp &lp) {
         lp.rowLower.assign(rowLower, rowLower + 2);
         lp.rowUpper.assign(rowUpper, rowUpper + 2);
       }},
      {"added rows", [&](ClpHandle *h) { clpcAddRows(h, 2, addedLower, addedUpper, addedStarts, addedColumns, addedValues); },
       [&](ColumnLp &lp) {
         // ColumnLp stores entries by column, so new rows mean building both columns again, with x
         // entering row 2 and y entering row 3.
         ColumnLp edited;
         edited.m = 4;
         edited.rowLower = {-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.5};
         edited.rowUpper = {4.0, 6.0, 1.2, DBL_MAX};
         edited.addColumn(0.0, DBL_MAX, -1.0, {{0, 1.0}, {1, 3.0}, {2, 1.0}});
         edited.addColumn(0.0, DBL_MAX, -1.0, {{0, 2.0}, {1, 1.0}, {3, 1.0}});
         lp = edited;
       }},
  };
  for (const Edit &edit : edits) {
    // Solved before the edit, so the second dual solve starts from the old optimal basis rather
    // than from the slack basis.
    Handle warm = loadedHandle(twoByTwoLp());
    ASSERT_EQ(clpcDual(warm.get(), 0), 0);
    edit.onModel(warm.get());
    ColumnLp data = twoByTwoLp();
    edit.onData(data);
    Handle fresh = loadedHandle(data);
    // Stops the test on a mismatch, since the next line reads data.m entries from the model.
    ASSERT_EQ(clpcNumberRows(warm.get()), data.m) << edit.name;
    EXPECT_EQ(copyOf(clpcRowUpper(warm.get()), data.m), data.rowUpper) << edit.name;
    EXPECT_EQ(clpcDual(warm.get(), 0), 0) << edit.name;
    EXPECT_EQ(clpcDual(fresh.get(), 0), 0) << edit.name;
    EXPECT_NEAR(clpcObjectiveValue(warm.get()), clpcObjectiveValue(fresh.get()), kTol) << edit.name;
    for (int j = 0; j < 2; ++j) {
      // Points can be compared as well as objectives because each edited LP has a single optimum:
      // (0, 2), (1, 1.5), (1.8, 0.6) and (1.2, 1.4) in the order of the edits.
      EXPECT_NEAR(clpcPrimalColumnSolution(warm.get())[j], clpcPrimalColumnSolution(fresh.get())[j], kTol)
          << edit.name;
    }
  }
}

TEST(ClpSolve, AddedRowsAndTheirDeletionRestoreTheRowCount) {
  Handle lp = loadedHandle(twoByTwoLp());
  // The two rows are 1 <= x + y <= 3 and -2 <= -x <= 2, with three entries in all, so the element
  // count goes from 4 to 7.
  const double lower[] = {1.0, -2.0}, upper[] = {3.0, 2.0}, values[] = {1.0, 1.0, -1.0};
  const int starts[] = {0, 2, 3}, columns[] = {0, 1, 0};
  clpcAddRows(lp.get(), 2, lower, upper, starts, columns, values);
  ASSERT_EQ(clpcNumberRows(lp.get()), 4);
  EXPECT_EQ(clpcRowLower(lp.get())[2], 1.0);
  EXPECT_EQ(clpcRowUpper(lp.get())[3], 2.0);
  EXPECT_EQ(clpcGetNumElements(lp.get()), 7);
  const int added[] = {2, 3};
  clpcDeleteRows(lp.get(), 2, added);
  EXPECT_EQ(clpcNumberRows(lp.get()), 2);
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);
  EXPECT_NEAR(clpcObjectiveValue(lp.get()), -2.8, kTol);
}

TEST(ClpSolve, ReplacedMatrixKeepsEverythingElseBitForBit) {
  Handle lp = loadedHandle(twoByTwoLp());
  // Solving first gives the model a solution and statuses that differ from those of a fresh load,
  // so a reset by the replacement would be noticed.
  ASSERT_EQ(clpcDual(lp.get(), 0), 0);
  const std::vector<double> colLower = copyOf(clpcColumnLower(lp.get()), 2);
  const std::vector<double> colUpper = copyOf(clpcColumnUpper(lp.get()), 2);
  const std::vector<double> rowUpper = copyOf(clpcRowUpper(lp.get()), 2);
  const std::vector<double> cost = copyOf(clpcObjective(lp.get()), 2);
  const std::vector<double> solution = copyOf(clpcPrimalColumnSolution(lp.get()), 2);
  const std::vector<unsigned char> statuses = copyOf(clpcStatusArray(lp.get()), 4);

  // Column 0 now has one entry, 2 in row 1; column 1 has 1 in row 0 and 5 in row 1.
  const int starts[] = {0, 1, 3};
  const int rows[] = {1, 0, 1};
  const double values[] = {2.0, 1.0, 5.0};
  EXPECT_EQ(clpcReplaceMatrix(lp.get(), 2, 2, starts, rows, values), 0);
  EXPECT_EQ(copyOf(clpcColumnLower(lp.get()), 2), colLower);
  EXPECT_EQ(copyOf(clpcColumnUpper(lp.get()), 2), colUpper);
  EXPECT_EQ(copyOf(clpcRowUpper(lp.get()), 2), rowUpper);
  EXPECT_EQ(copyOf(clpcObjective(lp.get()), 2), cost);
  EXPECT_EQ(std::memcmp(clpcPrimalColumnSolution(lp.get()), solution.data(), 2 * sizeof(double)), 0);
  EXPECT_EQ(copyOf(clpcStatusArray(lp.get()), 4), statuses);
  ASSERT_EQ(clpcGetNumElements(lp.get()), 3);
  EXPECT_EQ(copyOf(clpcGetVectorStarts(lp.get()), 3), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(copyOf(clpcGetVectorLengths(lp.get()), 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(copyOf(clpcGetIndices(lp.get()), 3), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(copyOf(clpcGetElements(lp.get()), 3), (std::vector<double>{2.0, 1.0, 5.0}));
  // The new matrix is the one solved: min -x - y, y <= 4, 2x + 5y <= 6.
  EXPECT_EQ(clpcDual(lp.get(), 0), 0);
  // The optimum is x = 3, y = 0, where 2x + 5y <= 6 is tight.
  EXPECT_NEAR(clpcObjectiveValue(lp.get()), -3.0, kTol);
  // A matrix of another shape is refused and the old one stays.
  EXPECT_EQ(clpcReplaceMatrix(lp.get(), 1, 2, starts, rows, values), -100);
  EXPECT_EQ(clpcGetNumElements(lp.get()), 3);
}

TEST(ClpSolve, ModelWithoutRowsOrMatrix) {
  ColumnLp noRows;
  // With no rows each column goes to its cheaper bound: the first to 1 at cost 2, the second to 3
  // at cost -1, which gives 2 - 3 = -1.
  noRows.addColumn(1.0, 3.0, 2.0, {});
  noRows.addColumn(-1.0, 3.0, -1.0, {});
  Handle lp = loadedHandle(noRows);
  EXPECT_EQ(clpcNumberRows(lp.get()), 0);
  EXPECT_EQ(clpcNumberColumns(lp.get()), 2);
  EXPECT_EQ(clpcGetNumElements(lp.get()), 0);
  EXPECT_EQ(clpcPrimal(lp.get(), 0), 0);
  EXPECT_NEAR(clpcObjectiveValue(lp.get()), 2.0 - 3.0, kTol);

  Handle empty(clpcNewModel());
  EXPECT_EQ(clpcGetNumElements(empty.get()), 0);
  // Without a matrix the getters return null rather than an empty array, so a caller must check
  // before reading.
  EXPECT_EQ(clpcGetVectorStarts(empty.get()), nullptr);
  EXPECT_EQ(clpcGetIndices(empty.get()), nullptr);
  EXPECT_EQ(clpcGetVectorLengths(empty.get()), nullptr);
  EXPECT_EQ(clpcGetElements(empty.get()), nullptr);
  // The model is printed to standard output, so the text is caught there.
  testing::internal::CaptureStdout();
  clpcPrintModel(empty.get(), "E");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.substr(0, printed.find('\n')), "E numcols = 0, numrows = 0, numelem = 0");
  EXPECT_EQ(printed.find("start["), std::string::npos);
}

TEST(ClpSolve, PrintModelListsMatrixAndBounds) {
  Handle lp = loadedHandle(twoByTwoLp());
  testing::internal::CaptureStdout();
  clpcPrintModel(lp.get(), "P");
  const std::string printed = testing::internal::GetCapturedStdout();
  // The last entries are picked because they show that the lists run to their end: start[2] closes
  // column 1, and index[3] is its entry in row 1. An absent lower bound prints as the largest
  // double.
  for (const char *line : {"P numcols = 2, numrows = 2, numelem = 4\n", "P start[2] = 4\n",
                           "P index[3] = 1, value[3] = 1\n", "P optimization direction = 1\n",
                           "  (1 - minimize, -1 - maximize, 0 - ignore)\n",
                           "P rowlb[1] = -1.79769e+308, rowub[1] = 6\n"}) {
    EXPECT_NE(printed.find(line), std::string::npos) << line;
  }
}

TEST(ClpSolve, LimitsAndToleranceSettings) {
  // The box [0,1]^k with k independent rows takes k simplex iterations.
  ColumnLp box;
  box.m = 6;
  for (int j = 0; j < 6; ++j) {
    box.rowLower.push_back(-DBL_MAX);
    box.rowUpper.push_back(1.0 + j);
    // Row i reads x_i + 0.5 x_(i-1) <= 1 + i, wrapping round so that row 0 takes x_5. The last
    // column therefore lists row 5 before row 0.
    box.addColumn(0.0, DBL_MAX, -1.0, {{j, 1.0}, {(j + 1) % 6, 0.5}});
  }
  Handle lp = loadedHandle(box);
  clpcSetMaximumIterations(lp.get(), 1);
  EXPECT_EQ(clpcMaximumIterations(lp.get()), 1);
  clpcPrimal(lp.get(), 0);
  // Status 3 means stopped at a limit; one iteration cannot bring all six columns into the basis.
  EXPECT_EQ(clpcStatus(lp.get()), 3);
  EXPECT_EQ(clpcIsIterationLimitReached(lp.get()), 1);

  clpcSetPrimalTolerance(lp.get(), 1e-8);
  clpcSetPrimalTolerance(lp.get(), -1.0);  // refused by Clp
  // The refused negative value leaves the earlier setting in force.
  EXPECT_EQ(clpcPrimalTolerance(lp.get()), 1e-8);
  clpcSetDualTolerance(lp.get(), 1e-8);
  EXPECT_EQ(clpcDualTolerance(lp.get()), 1e-8);
  // A negative time means no time limit. The iteration limit is raised too, or the next solve
  // would stop early again.
  clpcSetMaximumSeconds(lp.get(), -1.0);
  clpcSetMaximumIterations(lp.get(), 1000);
  EXPECT_EQ(clpcPrimal(lp.get(), 0), 0);
  EXPECT_EQ(clpcHitMaximumIterations(lp.get()), 0);

  const std::vector<double> start = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5};
  // Reads one value per column, so the array must hold six.
  clpcSetColSolution(lp.get(), start.data());
  EXPECT_EQ(copyOf(clpcGetColSolution(lp.get()), 6), start);
}

}  // namespace
