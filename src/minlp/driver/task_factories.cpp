#include "minlp/driver/task_factories.h"

namespace zorvan {

namespace {

TaskFactories &factory_table() {
  static TaskFactories table;
  return table;
}

}  // namespace

const TaskFactories &installed_task_factories() { return factory_table(); }

TaskFactories install_task_factories(const TaskFactories &factories) {
  const TaskFactories replaced = factory_table();
  factory_table() = factories;
  return replaced;
}

}  // namespace zorvan
