// The stop test, the main context's new-point routine and the work budget of
// the sub-solve callbacks.
#include "minlp/driver/sub_solve_work.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "bnblib/interrupt.h"
#include "context/api_guard.h"
#include "eval/host_step.h"
#include "linalg/timers.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/time_stamp_data.h"

namespace zorvan {

namespace {

constexpr std::int64_t kEventsPerIteration = 2;
constexpr int kHostStop = -504;

// The record holds its time stamp data under a base type; the unchecked cast requires that the
// object really is a TimeStampData.
const TimeStampData &starting_data(const ZorvanTask::DynamicData &data) {
  return static_cast<const TimeStampData &>(*data.time_stamp_data);
}

}  // namespace

double mip_solve_seconds(const ZV_context *main_context) {
  return main_context->timers != nullptr ? timerElapsed(main_context->timers, TIMER_SLOT_MIP_SOLVE) : 0.0;
}

bool sub_solve_must_stop(const ZorvanTask::DynamicData &data) {
  const MachineGlobalData &machine = data.task->get_machine();
  return machine.abort_sub_solves_ || bnblib::is_interrupted() ||
         machine.get_elapsed_time() > machine.parameters_.time_limit;
}

void stop_if_host_stopped(const ZorvanTask::DynamicData &data, int code) {
  // task_newpoint_callback returns the same code when sub_solve_must_stop holds, so the test is
  // repeated here: if it holds now, the machine already has its own reason to stop and the code is
  // not put down to the host.
  if (code == kHostStop && !sub_solve_must_stop(data)) data.task->get_machine().stop_for_host();
}

void call_main_newpoint_routine(const ZorvanTask::DynamicData &data) {
  ZV_context *main_context = data.task->get_machine().context_;
  const ZV_point_routine routine = main_context->newptCallback;
  if (routine == nullptr) return;
  // Must stay alive until the routine has returned, so it is declared before the call and not
  // inside the lambda.
  const ContextServingScope serving(main_context);
  (void)runHostStep(serializeHostRoutines(main_context), [&] {
    return routine(main_context, nullptr, nullptr, main_context->newptUserParams);
  });
}

void postpone_task(const ZorvanTask::DynamicData &data) {
  data.task->get_machine().change_targeted_time_stamp(data.task, 1);
}

void add_new_point_work(ZorvanTask::DynamicData &data, double units) {
  double work = data.work + units;
  const double budget = starting_data(data).largest_reported_value;
  if (!data.fixed_target && budget > 0.0) {
    // With a budget of 100, 30 units kept from before and 250 new ones, work goes 280, 180, 80:
    // the target moves twice and 80 stays. The record is updated before each postponement, so it
    // already shows the reduced work when the machine is called.
    while (work > budget) {
      data.work = work - budget;
      postpone_task(data);
      work = data.work;
    }
  }
  data.work = work;
}

bool simplex_event_moves_target(const ZorvanTask::DynamicData &data) {
  if (data.fixed_target) return false;
  const ZorvanNlpStatistics &statistics = starting_data(data).nlp_statistics;
  if (statistics.lp_solves <= 0) return false;
  // Integer division rounds down: 7 iterations in 2 solves give 3, so the target moves at every
  // 6th event. The cap keeps the product with kEventsPerIteration within 64 bits.
  const std::int64_t average = std::min<std::int64_t>(statistics.lp_iterations / statistics.lp_solves,
                                                      std::numeric_limits<std::int32_t>::max());
  if (average <= 0) return true;
  const double events = std::trunc(data.work);
  // Converting a double outside the 64-bit range is undefined, so such work moves nothing; the
  // negated comparison also turns away a NaN.
  if (!(std::fabs(events) < static_cast<double>(std::numeric_limits<std::int64_t>::max()))) return false;
  return static_cast<std::int64_t>(events) % (kEventsPerIteration * average) == 0;
}

}  // namespace zorvan
