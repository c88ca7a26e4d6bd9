/*
 * Starts a time stamp with an empty pool and zero counts; one thread means batches of a single
 * task.
 */
#include "bnblib/time_stamp_data.h"

#include "bnblib/abstract_machine.h"

namespace bnblib {

AbstractTimeStampData::AbstractTimeStampData(AbstractMachineGlobalData &machine)
    : solution_pool_(std::make_unique<SolutionPool>(machine)),
      tasks_to_start_(machine.number_of_threads_ == 1 ? 1 : machine.number_of_tasks_per_time_stamp_) {}

}  // namespace bnblib
