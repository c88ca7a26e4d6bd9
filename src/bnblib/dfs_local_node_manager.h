// A depth-first node store: a stack for the nodes explored next and a list
// of deferred nodes, with optional rules that defer nodes and that end the
// exploration by node count, by how far the search climbed back, or by the
// number of backtracks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bnblib/local_node_manager.h"

namespace bnblib {

// Each rule is off at -1.
struct DfsSettings {
  std::int64_t max_relative_depth = -1;
  std::int64_t max_position = -1;
  std::int64_t max_processed_nodes = -1;
  std::int64_t min_processed_nodes = -1;
  std::int64_t max_depth_drop = -1;
  std::int64_t max_backtracks = -1;
};

class DfsLocalNodeManager : public AbstractLocalNodeManager {
 public:
  DfsLocalNodeManager(std::shared_ptr<AbstractNode> root, DfsSettings settings);

  void push_node(std::shared_ptr<AbstractNode> node) override;
  std::shared_ptr<AbstractNode> pop_node() override;
  std::int64_t get_node_count() const override;
  std::int64_t get_processed_count() const override;
  bool should_stop() const override;
  DfsSettings get_settings() const { return settings_; }

 private:
  DfsSettings settings_;
  std::vector<std::shared_ptr<AbstractNode>> stack_;     // back is the top
  std::vector<std::shared_ptr<AbstractNode>> deferred_;  // back is served first
  std::int64_t processed_count_ = 0;                     // pops from stack_
  std::int64_t backtrack_count_ = 0;                     // pops not deeper than the previous pop
  std::int64_t last_depth_ = -1;                         // depth of the last pop from stack_
  std::int64_t max_depth_ = 0;                           // deepest node placed on stack_
};

}  // namespace bnblib
