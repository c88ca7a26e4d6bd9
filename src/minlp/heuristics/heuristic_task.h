// The frame every primal heuristic task shares: construction from its
// creator, the priority {restart index, -1.0}, two time stamps, the name
// (creator's name + the heuristic's suffix) and the HEURISTIC event line. A
// run builds its sub-problems with build_context, solves them, repeats while
// lazy constraints add cuts, tags each solution with its producer code and
// publishes through its targeted time stamp; a sub-solve that fails, or ends
// with a code the classifiers do not list, finds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/zorvan_task.h"

namespace zorvan {

class HeuristicTask : public ZorvanTask {
 public:
  // {restart index, -1.0}.
  std::vector<double> get_priority() const override;
  // 2.
  std::int64_t get_duration() const override;
  // name_.
  std::string get_name() const override;
  // {"RESTART_ID": r, "SOLUTION_VALUE": "<best, %f>", "TYPE": "HEURISTIC",
  // "NAME": "<event_name_>"}.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;

 protected:
  // The node shared, the round stored, the creator's restart index, and
  // name_ = creator's name + name_suffix.
  HeuristicTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
                const std::string &name_suffix, std::string event_name);

  std::string name_;
  std::string event_name_;  // NAME of the event line
};

}  // namespace zorvan
