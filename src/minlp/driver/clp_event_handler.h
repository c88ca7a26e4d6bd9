// The Clp event handler of a simplex-solved clone: every event counts one
// unit of work and may move the task's target later; it stops Clp when the
// machine must stop.
#pragma once

#include <coin/ClpEventHandler.hpp>

#include "minlp/driver/zorvan_task.h"

namespace zorvan {

class EventHandler : public ClpEventHandler {
 public:
  explicit EventHandler(ZorvanTask::DynamicData &dynamic_data);
  ~EventHandler() override;

  // -1 to continue, 0 to stop Clp.
  int event(Event which_event) override;
  // A copy that keeps both pointers.
  ClpEventHandler *clone() const override;

  ZorvanTask::DynamicData *dynamic_data;  // not owned
  double *work;                           // dynamic_data->work
};

}  // namespace zorvan
