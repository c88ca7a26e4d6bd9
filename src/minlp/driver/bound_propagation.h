// The walk that carries a changed node bound up the tree: each father
// records the child's bound at the child's position and takes the best of
// its children's bounds (the smallest when minimising); the walk stops at the
// first father whose bound does not change. Node fields are read and written
// under each node's mutex, one node at a time.
#pragma once

#include <memory>

#include "bnblib/abstract_node.h"
#include "zorvan.h"

namespace zorvan {

// A node that is not a NodeNLPBB, or a father without an entry for the
// child, is a logic error.
void propagate_bound(const ZV_context *zc, std::shared_ptr<bnblib::AbstractNode> node);

}  // namespace zorvan
