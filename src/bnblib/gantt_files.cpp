// The two trace files of a run: one row per started task in start order, and
// one row per pass to a new time stamp made at a task end or postponement.
#include <fstream>
#include <stdexcept>
#include <string>

#include "bnblib/abstract_machine.h"

namespace bnblib {

namespace {

std::ofstream open_trace_file(const std::string &path) {
  std::ofstream file(path);
  if (!file) throw std::runtime_error("Unable to open file \"" + path + "\".");
  return file;
}

}  // namespace

void AbstractMachineGlobalData::write_gantt_files() {
  if (gantt_prefix_.empty()) return;
  std::ofstream tasks = open_trace_file(gantt_prefix_ + "_tasks.csv");
  tasks << "TASK;POSITION;START;END;THREAD;TIME_STAMP;TARGETED_TIME_STAMP;NODE_ID;FATHER_NODE_ID;EXTRA" << std::endl;
  for (const GanttTask &row : gantt_tasks_)
    tasks << row.task << ';' << row.position << ';' << row.start << ';' << row.end << ';' << row.thread << ';'
          << row.time_stamp << ';' << row.targeted_time_stamp << ';' << row.node_id << ';' << row.father_node_id
          << ';' << row.extra << std::endl;
  std::ofstream changes = open_trace_file(gantt_prefix_ + "_time_stamp_changes.csv");
  changes << "TIME_STAMP;START" << std::endl;
  for (const auto &change : time_stamp_changes_) changes << change.first << ';' << change.second << std::endl;
}

}  // namespace bnblib
