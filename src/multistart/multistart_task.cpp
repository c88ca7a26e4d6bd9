// The multistart task base: its run record, the run that turns running out
// of memory into a stop of the machine, and the publication of a run's
// results into a time stamp.
#include "multistart/multistart_task.h"

#include <new>
#include <stdexcept>
#include <string>

#include "context/fatal_error.h"
#include "multistart/machine_global_data.h"

namespace zorvan {
namespace multistart {

namespace {

// Wraps a derived task's run_task() so that what escapes it becomes a machine stop, a task error
// or a passed-on exception. Each run keeps its counters, log and start time in a DynamicData
// record, which is found again through the machine. Counters travel in two steps, from a solved
// context into that record and from the record into a time stamp.
constexpr std::int32_t kOutOfMemory = -503;

}  // namespace

ZorvanTask::DynamicData::DynamicData(ZorvanTask &task)
    : task_(&task), start_time_(std::chrono::steady_clock::now()) {}

ZorvanTask::DynamicData::~DynamicData() {
  if (log_stream_ != nullptr) std::fclose(log_stream_);
}

const TimeStampData &ZorvanTask::DynamicData::start_time_stamp_data() const {
  if (time_stamp_data == nullptr) throw std::logic_error("The task's start time stamp data is not set.");
  return static_cast<const TimeStampData &>(*time_stamp_data);
}

// During this constructor the virtual call resolves to ZorvanTask's own create_task_info, so an
// override in a derived task has no effect here.
ZorvanTask::ZorvanTask() { task_info_ = create_task_info(); }

std::unique_ptr<bnblib::TaskDynamicData> ZorvanTask::create_dynamic_data() {
  return std::make_unique<DynamicData>(*this);
}

std::unique_ptr<bnblib::AbstractTask::AbstractTaskInfo> ZorvanTask::create_task_info() const {
  return std::make_unique<TaskInfo>();
}

void ZorvanTask::run() {
  try {
    run_task();
  } catch (const ZvFatalError &error) {
    // The new exception leaves run() altogether, because the handlers below belong to the same try
    // and do not see it.
    if (error.code != kOutOfMemory)
      throw std::runtime_error("Task '" + get_name() + "' failed with code " + std::to_string(error.code) + ".");
    get_machine().stop_out_of_memory();
  } catch (const std::bad_alloc &) {
    get_machine().stop_out_of_memory();
  }
}

MachineGlobalData &ZorvanTask::get_machine() const {
  // The cast is unchecked, so these tasks may run only on a machine that is a MachineGlobalData.
  return static_cast<MachineGlobalData &>(*bnblib::AbstractTask::get_machine());
}

ZorvanTask::DynamicData &ZorvanTask::get_dynamic_data() {
  return static_cast<DynamicData &>(*get_machine().get_task_dynamic_data(this));
}

void ZorvanTask::add_nlp_statistics(DynamicData &data, ZV_context *solved) {
  data.nlp_statistics_.add(ZorvanNlpStatistics(solved));
}

void publish_task_results(const ZorvanTask::DynamicData &data, TimeStampData &ts) {
  ts.nlp_statistics_.add(data.nlp_statistics_);
}

}  // namespace multistart
}  // namespace zorvan
