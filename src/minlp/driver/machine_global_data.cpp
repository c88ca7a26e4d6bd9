// The machine's construction and tables: the output interval, the debug
// log, the shown bound, the JSON containers, the reference solutions, the
// root task from its factory slot, the task queue, the time-stamp data and
// the root nodes of the restarts.
#include "minlp/driver/machine_global_data.h"

#include <stdexcept>
#include <string>

#include "minlp/classic/gub_rows.h"
#include "minlp/driver/machine_task_manager.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/task_factories.h"
#include "minlp/nodes/node_nlpbb.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Tree lines are printed every kOutputIntervals[k].interval nodes for models
// of at most kOutputIntervals[k].variables variables, else every node.
struct OutputIntervalRule {
  std::int32_t variables;
  std::int64_t interval;
};
constexpr OutputIntervalRule kOutputIntervals[] = {{100, 1000}, {1000, 100}, {10000, 10}};
constexpr std::int64_t kLargeModelOutputInterval = 1;
// Pieces of a long text handed to the message function, below its limit.
constexpr std::size_t kMessagePiece = ZV_MESSAGE_MAX / 2;

std::int64_t output_interval(const ZV_context *zc) {
  if (zc->options.mip_outinterval >= 1) return zc->options.mip_outinterval;
  for (const OutputIntervalRule &rule : kOutputIntervals) {
    if (zc->app_n <= rule.variables) return rule.interval;
  }
  return kLargeModelOutputInterval;
}

}  // namespace

MachineGlobalData::MachineGlobalData(ZV_context *context, const bnblib::MachineParameters &parameters)
    : bnblib::AbstractMachineGlobalData(parameters),
      parameters_(parameters),
      context_(context),
      output_interval_(output_interval(context)) {
  mip_debug_ = context->options.mip_debug;
  if (mip_debug_ == 1 && !debug_log_.open(context)) mip_debug_ = 0;
  shown_bound_ = -worst_value(context);
  create_json_containers();
  read_reference_solutions();
  const RootTaskFactory root_task = installed_task_factories().root_task;
  if (root_task == nullptr) throw std::logic_error("The root task of the branch and bound is not available.");
  add_task(nullptr, root_task(*this));
}

MachineGlobalData::~MachineGlobalData() { GUBfree(&gub_set_); }

void MachineGlobalData::write_internal_error(const std::string &block) {
  for (std::size_t start = 0; start < block.size(); start += kMessagePiece) {
    const std::string piece = block.substr(start, kMessagePiece);
    logMessage(context_, "%s", piece.c_str());
  }
}

std::unique_ptr<bnblib::AbstractMachineTaskManager> MachineGlobalData::create_task_manager() {
  return std::make_unique<MachineTaskManager>(*this);
}

std::unique_ptr<bnblib::AbstractTimeStampData> MachineGlobalData::create_time_stamp_data() {
  return std::make_unique<TimeStampData>(*this);
}

std::shared_ptr<NodeNLPBB> MachineGlobalData::create_root_node(Counter restart_index) {
  if (restart_index < 0)
    throw std::out_of_range("'create_root_node' called for restart index " + std::to_string(restart_index) + ".");
  if (root_nodes_.size() <= static_cast<std::size_t>(restart_index))
    root_nodes_.resize(static_cast<std::size_t>(restart_index) + 1);
  auto root = std::make_shared<NodeNLPBB>();
  root->bound = -worst_value(context_);
  root->relaxation_value = -worst_value(context_);
  root_nodes_[static_cast<std::size_t>(restart_index)] = root;
  return root;
}

std::shared_ptr<NodeNLPBB> MachineGlobalData::get_root_node(Counter restart_index) const {
  if (restart_index < 0 || static_cast<std::size_t>(restart_index) >= root_nodes_.size())
    throw std::out_of_range("'get_root_node' called for restart index " + std::to_string(restart_index) +
                            " but the machine has " + std::to_string(root_nodes_.size()) + " root nodes.");
  return std::static_pointer_cast<NodeNLPBB>(root_nodes_[static_cast<std::size_t>(restart_index)]);
}

}  // namespace zorvan
