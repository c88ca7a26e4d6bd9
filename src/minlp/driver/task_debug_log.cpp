// The per-task debug log "zdbg_mip_<start-order number>.log" in the main
// context's output directory, opened once per run; a log that cannot be
// opened drops what is written to it, silently.
#include <string>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/zorvan_task.h"

namespace zorvan {

void ZorvanTask::open_debug_log(DynamicData &data) {
  if (data.debug_log.is_open()) return;
  MachineGlobalData &machine = data.task->get_machine();
  const Counter position = machine.get_running_task_position(data.task);
  const char *directory = machine.context_->options.outdir;
  const std::string path =
      std::string(directory != nullptr ? directory : "") + "zdbg_mip_" + std::to_string(position) + ".log";
  data.debug_log.open(path, std::ios::out | std::ios::trunc);
}

}  // namespace zorvan
