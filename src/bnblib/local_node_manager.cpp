/*
 * Holds the part shared by node stores: the constructor takes over the root pointer without
 * pushing it.
 */
#include "bnblib/local_node_manager.h"

#include <utility>

namespace bnblib {

AbstractLocalNodeManager::AbstractLocalNodeManager(std::shared_ptr<AbstractNode> root) : root_node_(std::move(root)) {}

}  // namespace bnblib
