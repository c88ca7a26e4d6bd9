// The base machine's progress lines.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "bnblib/harness/table_machine.h"

namespace {

// Sets the machine's state by hand and does not call run, so that the numbers in the text can be
// traced to the assignments here.
TEST(BaseProgress, LinesShowTimeStampTasksAndNodes) {
  bnbtest::TableMachine machine(bnbtest::machine_parameters(4, 2));
  machine.set_time_stamp(5, false);
  machine.task_manager_ = machine.create_task_manager();
  // Tasks 0 to 3 go to the manager, 4 and 5 to the current list, which gives the 4 and the 2 in
  // the expected text.
  for (int task = 0; task < 6; ++task) {
    auto owned = machine.take(machine.add_plain(nullptr));
    if (task < 4) {
      machine.task_manager_->push_task(std::move(owned));
    } else {
      machine.current_time_stamp_tasks_.push_back(std::move(owned));
    }
  }
  machine.number_of_running_tasks_ = 3;
  machine.number_of_finished_tasks_ = 17;
  // The unprocessed count is the difference of these two: 12 - 9 = 3.
  machine.get_time_stamp_data(5).created_nodes_ = 12;
  machine.get_time_stamp_data(5).processed_nodes_ = 9;

  testing::internal::CaptureStdout();
  machine.display_progress();
  const std::string text = testing::internal::GetCapturedStdout();
  // The time shown varies from run to run, so this line is checked only at its start and end.
  const std::string first_line = text.substr(0, text.find('\n') + 1);
  EXPECT_EQ(first_line.rfind("Pass to time stamp 5; Time: ", 0), 0u) << text;
  EXPECT_EQ(first_line.substr(first_line.size() - 2), ".\n") << text;
  EXPECT_EQ(text.substr(first_line.size()),
            "Tasks - Not yet: 0; Task manager: 4; Current: 2; Running: 3; Finished: 17.\n"
            "Nodes - Created nodes: 12; Processed nodes: 9; Unprocessed nodes: 3.\n");
  machine.number_of_running_tasks_ = 0;

  // Looking up the data must throw before the first write, or part of a report would be captured.
  machine.current_time_stamp_ = 8;  // no data: nothing is written
  testing::internal::CaptureStdout();
  EXPECT_THROW(machine.display_progress(), std::out_of_range);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
