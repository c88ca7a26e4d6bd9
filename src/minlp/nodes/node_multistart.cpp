// A multistart retry of a node pass: the same pass of the same node from a
// random point around the solved one, drawn from a generator seeded with the
// task's start position, so that the draw does not depend on the threads.
#include <memory>
#include <random>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/random_point.h"
#include "minlp/nodes/node_road.h"

namespace zorvan {

void create_multistart_retry(NodeTask &task, NodeTaskDynamicData &data, ZV_context *solved) {
  MachineGlobalData &machine = task.get_machine();
  std::mt19937_64 generator(static_cast<std::uint64_t>(machine.get_running_task_position(&task)));
  const std::unique_ptr<double[]> start = generate_random_point(solved, solved->app_x, generator);
  auto retry = std::make_unique<NodeTask>(task, task.get_node_shared(), task.parameters.cutting_plane_round,
                                          start.get(), task.multi_start_solve_id_ + 1);
  data.created_tasks += 1;
  task.add_task(std::move(retry));
}

}  // namespace zorvan
