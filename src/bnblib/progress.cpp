// The base machine's progress lines at each pass: the new time stamp and the
// elapsed time, where the tasks are, and the node counts of the time stamp.
#include <iostream>

#include "bnblib/abstract_machine.h"

namespace bnblib {

void AbstractMachineGlobalData::display_progress() {
  const AbstractTimeStampData &data = get_current_time_stamp_data();
  std::cout << "Pass to time stamp " << current_time_stamp_ << "; Time: " << get_elapsed_time() << "." << std::endl;
  std::cout << "Tasks - Not yet: " << not_yet_available_tasks_.size()
            << "; Task manager: " << (task_manager_ ? task_manager_->get_size() : 0)
            << "; Current: " << current_time_stamp_tasks_.size() << "; Running: " << number_of_running_tasks_
            << "; Finished: " << number_of_finished_tasks_ << "." << std::endl;
  std::cout << "Nodes - Created nodes: " << data.created_nodes_ << "; Processed nodes: " << data.processed_nodes_
            << "; Unprocessed nodes: " << data.created_nodes_ - data.processed_nodes_ << "." << std::endl;
}

double AbstractMachineGlobalData::get_elapsed_time() const {
  return std::chrono::duration<double>(Clock::now() - start_time_).count();
}

}  // namespace bnblib
