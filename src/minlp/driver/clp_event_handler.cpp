// The Clp event handler of a simplex-solved sub-problem.
#include "minlp/driver/clp_event_handler.h"

#include "minlp/driver/sub_solve_work.h"

namespace zorvan {

namespace {

constexpr int kContinue = -1;
constexpr int kStop = 0;

}  // namespace

EventHandler::EventHandler(ZorvanTask::DynamicData &dynamic_data)
    : dynamic_data(&dynamic_data), work(&dynamic_data.work) {}

EventHandler::~EventHandler() = default;

// Every event counts, whatever its kind.
int EventHandler::event(Event) {
  if (sub_solve_must_stop(*dynamic_data)) return kStop;
  *work += 1.0;
  if (simplex_event_moves_target(*dynamic_data)) postpone_task(*dynamic_data);
  call_main_newpoint_routine(*dynamic_data);
  return kContinue;
}

ClpEventHandler *EventHandler::clone() const { return new EventHandler(*this); }

}  // namespace zorvan
