// The run of a machine: the first pass, the workers (the calling thread alone
// for one thread, else one OpenMP region over the worker indices), the
// closing passes and the trace. Workers take the batch's tasks from its back,
// run them without the lock and end them; an error of a task or of the
// machine's own bookkeeping is reported, makes the run's result 1 and stops
// the machine.
#include <exception>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "bnblib/abstract_machine.h"
#include "bnblib/interrupt.h"
#include "bnblib/machine_errors.h"
#include "bnblib/region_order.h"

namespace bnblib {

namespace {

// The text of the exception being handled.
std::string current_exception_text() {
  // The bare throw raises the current exception again to find its type, so this may only be called
  // from inside a catch block; elsewhere it would end the process.
  try {
    throw;
  } catch (const std::exception &error) {
    return error.what();
  } catch (...) {
    return "An exception that is not a standard exception was raised.";
  }
}

}  // namespace

// Closes the current time stamp and opens the next, with mutex_ held. Solutions are copied and the
// old stamp processed before the counter moves, and the batch is filled after it, so the batch
// belongs to the new stamp. Callers make sure beforehand that the next stamp has data.
void AbstractMachineGlobalData::make_pass(bool record, bool display) {
  copy_solutions_to_next_time_stamp();
  process_time_stamp();
  ++current_time_stamp_;
  fill_current_time_stamp_tasks();
  if (record && !gantt_prefix_.empty()) time_stamp_changes_.emplace_back(current_time_stamp_, get_elapsed_time());
  if (display) display_progress();
}

std::unique_ptr<AbstractTimeStampData> AbstractMachineGlobalData::new_time_stamp_data() {
  std::unique_ptr<AbstractTimeStampData> data = create_time_stamp_data();
  if (!data) throw std::logic_error("'create_time_stamp_data' returned 'nullptr'.");
  return data;
}

// Fills every gap up to the target and leaves existing data alone: from stamp 4 with target 7, it
// makes whichever of 5, 6 and 7 are absent. Passes go one stamp at a time, so a hole would halt
// them.
void AbstractMachineGlobalData::create_time_stamp_datas_up_to(std::int64_t time_stamp) {
  for (std::int64_t later = current_time_stamp_ + 1; later <= time_stamp; ++later)
    if (!time_stamp_datas_.count(later)) time_stamp_datas_.emplace(later, new_time_stamp_data());
}

// Wakes nobody: callers that may have waiting workers must see to the notification themselves.
// They hold mutex_ here.
void AbstractMachineGlobalData::report_internal_error(const std::string &text) {
  std::cerr << std::endl << "Internal error:" << std::endl << "===============" << std::endl << text << std::endl
            << std::endl;
  status_ = 1;
  stop_ = true;
}

void AbstractMachineGlobalData::stop_if_stalled() {
  // A running task may still open a pass when it ends, so the machine counts as stalled only when
  // nothing runs, the batch is empty and it is neither stopped nor finished.
  if (stop_ || number_of_running_tasks_ > 0 || !current_time_stamp_tasks_.empty() || is_finished()) return;
  report_internal_error("The machine cannot go on at time stamp " + std::to_string(current_time_stamp_) +
                        ": nothing runs, no task can start and " + std::to_string(get_number_of_tasks()) + " wait.");
}

std::int32_t AbstractMachineGlobalData::run() {
  InterruptScope interrupts;
  {
    Lock lock(mutex_);
    try {
      task_manager_ = create_task_manager();
      if (!task_manager_) throw std::logic_error("'create_task_manager' returned 'nullptr'.");
      // A pass needs data on both sides of its step, so both entries exist before the first one.
      time_stamp_datas_[-1] = new_time_stamp_data();
      time_stamp_datas_[0] = new_time_stamp_data();
      make_pass(false, false);
      stop_if_stalled();
    } catch (...) {
      report_internal_error(current_exception_text());
    }
  }

  if (number_of_threads_ == 1) {
    work(0);
  } else {
    // The address serves only as a token that pairs this release with the acquire in each thread;
    // a second token does the same for the end of the region.
    announce_region_order(&time_stamp_datas_);
#pragma omp parallel
    {
      observe_region_order(&time_stamp_datas_);
#pragma omp for schedule(static) nowait
      // If OpenMP grants fewer threads than workers, one thread makes several of these calls in
      // turn; the later ones start once the earlier have left.
      for (std::int64_t worker = 0; worker < number_of_threads_; ++worker) work(worker);
      announce_region_order(&gantt_tasks_);
    }
    observe_region_order(&gantt_tasks_);
  }

  Lock lock(mutex_);
  try {
    // Stamps made for later targets may still lie ahead after a normal finish; they are passed one
    // by one, shown but not recorded in the trace.
    if (!must_stop())
      while (time_stamp_datas_.count(current_time_stamp_ + 1)) make_pass(false, true);
  } catch (...) {
    report_internal_error(current_exception_text());
  }
  // The interrupt record ends with the last running machine's scope.
  if (is_interrupted()) interrupted_ = true;
  // Also reached after errors, which the blocks above have turned into status_, so a failed run
  // still leaves its trace.
  write_gantt_files();
  return status_;
}

// One worker's loop: wait for a task or the end, start a task under the lock, run it without the
// lock, and end it under the lock. No exception may leave an OpenMP region, so all are caught
// here.
void AbstractMachineGlobalData::work(std::int64_t worker) noexcept {
  try {
    for (;;) {
      Lock lock(mutex_);
      const auto leaving = [this] { return must_stop() || is_finished(); };
      // The condition is tested under the lock and again after each wake-up, so a spurious wake-up
      // or a batch emptied by another worker just leads to more waiting.
      condition_.wait(lock, [&] { return !current_time_stamp_tasks_.empty() || leaving(); });
      if (leaving()) {
        condition_.notify_one();  // leaving passes from worker to worker
        return;
      }
      AbstractTask *task = start_last_task(worker);
      // Tasks run in parallel from here. The raw pointer stays valid because the running record
      // owns the task until end_task erases it.
      lock.unlock();
      bool failed = false;
      std::string failure;
      try {
        task->run();
      } catch (...) {
        stop_ = true;  // nothing starts after a failed task
        failed = true;
        failure = current_exception_text();
      }
      lock.lock();
      if (failed) report_internal_error(failure);
      // A failed task is ended too, so the counters of its time stamps stay balanced. The call
      // gives up the lock, and the next round takes a new one.
      end_task(task, lock);
    }
  } catch (...) {
    // Reached when the bookkeeping throws. Unwinding has already released the loop's lock, so
    // mutex_ can be taken again; if reporting fails as well, the stop flag and the wake-up still
    // go out.
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      report_internal_error(current_exception_text());
      condition_.notify_all();
    } catch (...) {
      stop_ = true;
      condition_.notify_all();
    }
  }
}

AbstractTask *AbstractMachineGlobalData::start_last_task(std::int64_t worker) {
  std::unique_ptr<AbstractTask> task = std::move(current_time_stamp_tasks_.back());
  current_time_stamp_tasks_.pop_back();
  if (!task) throw std::logic_error("Get 'nullptr' from current_time_stamp_tasks_.");
  if (!task->node_) throw std::logic_error("Get 'nullptr' from task->get_node().");
  const AbstractTask::TaskNode &node = *task->node_;
  if (running_task_datas_.count(node.id))
    throw std::logic_error("'running_task_datas_' already contains id '" + std::to_string(node.id) + ".");

  // The run record, its checks and the target's data come before any counter changes, so a task
  // refused up to that point leaves no counts behind.
  auto running = std::make_unique<RunningTaskData>();
  running->starting_time_stamp = current_time_stamp_;
  running->position = number_of_started_tasks_;
  running->thread = worker;
  running->start_time = Clock::now();
  running->dynamic_data = task->create_dynamic_data();
  if (!running->dynamic_data) throw std::logic_error("'create_dynamic_data' returned 'nullptr'.");
  running->dynamic_data->time_stamp_data = &get_current_time_stamp_data();
  const std::int64_t duration = task->get_duration();
  if (duration < 1) throw std::logic_error(duration_error_text("Task " + std::to_string(node.id), duration));
  // At stamp 5 a duration of 3 targets stamp 8, but with one thread the target is 6 whatever the
  // duration.
  running->targeted_time_stamp = current_time_stamp_ + (number_of_threads_ == 1 ? 1 : duration);
  create_time_stamp_datas_up_to(running->targeted_time_stamp);

  AbstractTimeStampData &current = get_current_time_stamp_data();
  ++current.running_started_tasks_;
  ++current.started_tasks_;
  // Holds back the pass to the target stamp until this task ends or moves its target.
  ++get_time_stamp_data(running->targeted_time_stamp).running_targeting_tasks_;
  ++number_of_started_tasks_;
  ++number_of_running_tasks_;
  if (!gantt_prefix_.empty()) {
    GanttTask row;
    row.task = task->get_name();
    row.position = running->position;
    row.start = std::chrono::duration<double>(running->start_time - start_time_).count();
    row.thread = worker;
    row.time_stamp = current_time_stamp_;
    row.node_id = get_string_id(node);
    row.father_node_id = node.father ? get_string_id(*node.father) : "";
    // Rows are added under the lock in start order, so this one lands at index position, where
    // end_task looks it up.
    gantt_tasks_.push_back(std::move(row));
  }
  AbstractTask *started = task.get();
  running->task = std::move(task);
  running_task_datas_.emplace(node.id, std::move(running));
  return started;
}

}  // namespace bnblib
