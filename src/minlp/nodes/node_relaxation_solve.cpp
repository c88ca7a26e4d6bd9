// The relaxation solve of a node pass: builds the node's sub-problem, makes
// every variable continuous, sets the node algorithm and the start point,
// solves, and builds and solves again while the host's lazy constraints add
// cuts (for a bounded number of rounds). Returns the last solve's code.
#include <memory>

#include "context/context.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/lazy_constraints.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/sub_solve_work.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/nodes/free_context.h"
#include "minlp/nodes/node_road.h"

namespace zorvan {

namespace {

constexpr std::int32_t kResolveMode = 2;             // re-solve a linear node from its father's state
constexpr std::int32_t kNoRootEffortAlgorithm = 3;  // a linear root solved so gives no work budget
constexpr std::int32_t kCutRequestOn = 1;

bool is_linear_model(const ZV_context *zc) { return zc->pre_isLinear == 1; }

// The nearest node from N's father up that keeps a point: its stored point,
// else the point of its stored sub-problem.
const double *inherited_start(const NodeNLPBB &node) {
  for (auto at = std::static_pointer_cast<NodeNLPBB>(node.father); at;
       at = std::static_pointer_cast<NodeNLPBB>(at->father)) {
    if (at->stored_point) return at->stored_point.get();
    if (at->stored_context != nullptr) return at->stored_context->app_x;
  }
  return nullptr;
}

void set_start_point(NodeTask &task, ZV_context *sub) {
  const double *start = task.initial_point_.get();
  if (start == nullptr) start = inherited_start(*task.get_node_shared());
  if (start == nullptr) return;
  std::unique_ptr<double[]> copy = copy_variable_vector(task.get_machine().context_, start);
  (void)ZV_set_var_primal_init_values_all(sub, copy.get());
}

void set_cut_requests(NodeTask &task, ZV_context *sub, bool first_pass) {
  const SolverOptions &o = task.get_machine().context_->options;
  const bool root = task.is_root();
  sub->liftProjectRequest = (o.mip_liftproject != 0 && root && first_pass) ? kCutRequestOn : 0;
  sub->gomoryRequest = (o.mip_gomory == 2 || (o.mip_gomory == 1 && root)) ? kCutRequestOn : 0;
}

}  // namespace

NodeSubContext::~NodeSubContext() {
  if (context != nullptr) (void)ZV_free(&context);
}

void NodeSubContext::release() { free_context(context); }

int solve_node_relaxation(NodeTask &task, NodeTaskDynamicData &data, NodeSubContext &sub, CutList &cuts,
                          const RelaxationRequest &request) {
  ZV_context *main_context = task.get_machine().context_;
  const auto &stamp = static_cast<const TimeStampData &>(*data.time_stamp_data);
  LazyRounds lazy;
  for (int k = 0;; ++k) {
    cuts.clear();
    sub.release();
    build_context(sub.context, data, SubproblemOptions{nullptr, &cuts, -1});
    ZV_context *zc = sub.context;
    relax_integrality(zc);
    if (!request.first_pass || k >= 1) {
      if (is_linear_model(main_context)) {
        (void)ZV_set_int_param(zc, ZV_PARAM_LP_ALGORITHM, main_context->options.mip_node_lpalg);
        zc->subproblemMode = kResolveMode;
      } else {
        (void)ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, main_context->options.mip_node_nlpalg);
      }
    }
    set_start_point(task, zc);
    if (request.cut_flag) set_cut_requests(task, zc, request.first_pass);
    const int rc = ZV_solve(zc);
    ZorvanTask::add_nlp_statistics(data, zc);
    stop_if_host_stopped(data, rc);
    data.relaxation_seconds += ZorvanNlpStatistics(zc).solve_time;
    if (request.first_pass && stamp.largest_reported_value == -1.0 && data.root_effort == -1.0 &&
        !(is_linear_model(main_context) && zc->resolvedAlgorithm == kNoRootEffortAlgorithm))
      data.root_effort = data.work;
    data.log_iterations = false;
    if (lazy.point_stands(main_context, zc, rc, data)) {
      data.lazy_rows_settled = lazy.settled();
      return rc;
    }
  }
}

}  // namespace zorvan
