// The trace files of a run and the base progress lines during a run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bnblib/harness/parameters.h"
#include "bnblib/harness/trace_files.h"
#include "script_machine.h"
#include "support/scratch_dir.h"

namespace {

using bnbtest::ScriptMachine;
using bnbtest::TaskSpec;

// The batch size is fixed at 2. An empty prefix turns the trace files off.
bnblib::MachineParameters parameters(std::int64_t threads, const std::string &prefix) {
  return bnbtest::machine_parameters(threads, 2, prefix);
}

// Collects only text that ends in a newline: "a\nb" gives just "a". A last row without its newline
// would therefore show as a missing line.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> split;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    split.push_back(text.substr(start, end - start));
  return split;
}

bool ends_with(const std::string &text, const std::string &end) {
  // The size is compared first, because the unsigned subtraction would wrap around for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(TraceFiles, HeadersAndOneRowPerTaskAndPass) {
  zvtest::ScratchDir dir;
  const std::string prefix = dir.path("run");
  TaskSpec root;
  // The root runs at time stamp 0 and targets 2. Its child has the default duration 1, so it runs
  // at 2 and targets 3.
  root.duration = 2;
  root.children = {TaskSpec{}};
  ScriptMachine machine(parameters(2, prefix), {root});
  ASSERT_EQ(machine.run(), 0);

  const std::string tasks = zvtest::readAll(prefix + "_tasks.csv");
  const auto task_lines = lines(tasks);
  ASSERT_EQ(task_lines.size(), 3u) << tasks;
  EXPECT_EQ(tasks.back(), '\n');
  EXPECT_EQ(task_lines[0], "TASK;POSITION;START;END;THREAD;TIME_STAMP;TARGETED_TIME_STAMP;NODE_ID;FATHER_NODE_ID;EXTRA");
  // Only the end of the row is compared, as the start, the end and the worker differ between runs.
  // The two adjacent semicolons are the empty father column.
  EXPECT_TRUE(ends_with(task_lines[1], ";0;2;0;;position 0")) << "a root has no father id: " << task_lines[1];
  EXPECT_EQ(task_lines[2].substr(0, 6), "0_0;1;");
  EXPECT_TRUE(ends_with(task_lines[2], ";2;3;0_0;0;position 1")) << task_lines[2];
  const auto table = bnbtest::read_trace_file(prefix + "_tasks.csv");
  EXPECT_LE(std::stod(table[1][2]), std::stod(table[1][3]));  // start before end
  // Two workers are available, yet the child may not start before its father has ended.
  EXPECT_LE(std::stod(table[1][3]), std::stod(table[2][2]));

  // Passes at task ends: to 1 and 2 when the root ended, to 3 after its child.
  EXPECT_EQ(bnbtest::time_stamp_changes(prefix), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(lines(zvtest::readAll(prefix + "_time_stamp_changes.csv"))[0], "TIME_STAMP;START");
}

TEST(TraceFiles, RunThatNeverLeftItsFirstTimeStampWritesHeadersOnly) {
  zvtest::ScratchDir dir;
  // Without roots there is nothing to pass to, and the run still succeeds and writes both files
  // with their header lines.
  ScriptMachine machine(parameters(2, dir.path("empty")), {});
  EXPECT_EQ(machine.run(), 0);
  EXPECT_EQ(zvtest::readAll(dir.path("empty_time_stamp_changes.csv")), "TIME_STAMP;START\n");
  EXPECT_EQ(lines(zvtest::readAll(dir.path("empty_tasks.csv"))).size(), 1u);
}

TEST(TraceFiles, MissingDirectoryNamesTheTasksFile) {
  zvtest::ScratchDir dir;
  // The scratch directory exists but its subdirectory "missing" is not created, so opening the
  // file fails. The tasks file is the one named in the error.
  const std::string prefix = dir.path("missing/run");
  ScriptMachine machine(parameters(1, prefix), {TaskSpec{}});
  try {
    machine.run();
    FAIL() << "the trace was written";
  } catch (const std::runtime_error &error) {
    EXPECT_EQ(std::string(error.what()), "Unable to open file \"" + prefix + "_tasks.csv\".");
  }
}

TEST(TraceFiles, NoPrefixNoRows) {
  ScriptMachine machine(parameters(2, ""), {TaskSpec{}, TaskSpec{}});
  EXPECT_EQ(machine.run(), 0);
  // Without a prefix the rows are not even gathered in memory, so an untraced run does not grow
  // with the number of its tasks.
  EXPECT_TRUE(machine.gantt_tasks_.empty());
}

TEST(BaseProgress, ShownAtEveryPassButTheFirst) {
  TaskSpec root;
  root.children = {TaskSpec{}};
  // The last argument switches off the quiet mode, so the base class prints its progress lines.
  ScriptMachine machine(parameters(1, ""), {root}, false);
  // Capturing must start before the run; fetching the text below ends it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(machine.run(), 0);
  const auto shown = lines(testing::internal::GetCapturedStdout());
  // Two passes, to time stamps 1 and 2, print three lines each.
  ASSERT_EQ(shown.size(), 6u);
  // Searching backwards from position 0 matches only at the start, which leaves out the time that
  // varies.
  EXPECT_EQ(shown[0].rfind("Pass to time stamp 1; Time: ", 0), 0u);
  // The root has finished and its child is already drawn into the batch, so it counts as current
  // and no longer as queued.
  EXPECT_EQ(shown[1], "Tasks - Not yet: 0; Task manager: 0; Current: 1; Running: 0; Finished: 1.");
  EXPECT_EQ(shown[3].rfind("Pass to time stamp 2; Time: ", 0), 0u);
  EXPECT_EQ(shown[4], "Tasks - Not yet: 0; Task manager: 0; Current: 0; Running: 0; Finished: 2.");
  EXPECT_EQ(shown[5], "Nodes - Created nodes: 0; Processed nodes: 0; Unprocessed nodes: 0.");
}

}  // namespace
