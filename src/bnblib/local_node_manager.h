// The node store owned by one task for the subtree below one root node.
#pragma once

#include <cstdint>
#include <memory>

#include "bnblib/abstract_node.h"

namespace bnblib {

class AbstractLocalNodeManager {
 public:
  // An empty store made for root (which is not pushed).
  explicit AbstractLocalNodeManager(std::shared_ptr<AbstractNode> root);
  virtual ~AbstractLocalNodeManager() = default;
  AbstractLocalNodeManager(const AbstractLocalNodeManager &) = delete;
  AbstractLocalNodeManager &operator=(const AbstractLocalNodeManager &) = delete;

  virtual void push_node(std::shared_ptr<AbstractNode> node) = 0;
  // The next node; an empty pointer when the store is empty.
  virtual std::shared_ptr<AbstractNode> pop_node() = 0;
  virtual std::int64_t get_node_count() const = 0;
  virtual std::int64_t get_processed_count() const = 0;
  // True ends the exploration of this store.
  virtual bool should_stop() const = 0;

 protected:
  std::shared_ptr<AbstractNode> root_node_;
};

}  // namespace bnblib
