// Node names and the depth-first node store: its order, its deferring rules
// and its stop rules.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bnblib/dfs_local_node_manager.h"

namespace {

using bnblib::AbstractNode;
using bnblib::DfsLocalNodeManager;
using bnblib::DfsSettings;

class SortedNode : public AbstractNode {
 public:
  explicit SortedNode(double sort_value) : sort_value_(sort_value) {}
  double get_sort_value() const override { return sort_value_; }

 private:
  double sort_value_;
};

std::shared_ptr<AbstractNode> child(const std::shared_ptr<AbstractNode> &father, std::int64_t position,
                                    double sort_value = 0.0, std::int64_t reverse_position = 0) {
  auto node = std::make_shared<SortedNode>(sort_value);
  node->father = father;
  node->depth = father->depth + 1;
  node->position = position;
  node->reverse_position = reverse_position;
  return node;
}

// A node at that depth (its ancestors made on the way).
std::shared_ptr<AbstractNode> at_depth(std::int64_t depth) {
  std::shared_ptr<AbstractNode> node = std::make_shared<AbstractNode>();
  while (node->depth < depth) node = child(node, 0);
  return node;
}

std::vector<double> pop_sort_values(DfsLocalNodeManager &store) {
  std::vector<double> values;
  while (store.get_node_count() > 0) values.push_back(store.pop_node()->get_sort_value());
  return values;
}

TEST(NodeNames, RootIsZeroAndChildrenAppendTheirPosition) {
  const auto root = std::make_shared<AbstractNode>();
  EXPECT_EQ(root->get_string_id(), "0");
  EXPECT_EQ(root->get_sort_value(), 0.0);
  const auto first = child(root, 0);
  EXPECT_EQ(first->get_string_id(), "0,0");
  EXPECT_EQ(child(child(root, 1), 2)->get_string_id(), "0,1,2");
}

TEST(DfsStore, RelativeDepthZeroDefersAllButTheRoot) {
  const auto root = std::make_shared<SortedNode>(9.0);
  DfsSettings settings;
  settings.max_relative_depth = 0;
  DfsLocalNodeManager store(root, settings);
  store.push_node(root);
  for (double value : {1.0, 2.0, 3.0}) store.push_node(child(root, static_cast<std::int64_t>(value), value));
  EXPECT_EQ(store.get_node_count(), 4);
  EXPECT_FALSE(store.should_stop());
  EXPECT_EQ(pop_sort_values(store), (std::vector<double>{9.0, 3.0, 2.0, 1.0}));
  EXPECT_EQ(store.get_processed_count(), 1);  // deferred pops are not counted
  EXPECT_TRUE(store.should_stop());
  EXPECT_EQ(store.pop_node(), nullptr);  // an empty store gives nothing
}

TEST(DfsStore, PositionRuleDefersLaterSiblingsButNotTheRoot) {
  const auto root = std::make_shared<SortedNode>(9.0);
  root->reverse_position = 5;
  DfsSettings settings;
  settings.max_position = 1;
  DfsLocalNodeManager store(root, settings);
  store.push_node(root);
  store.push_node(child(root, 0, 1.0, 2));  // two siblings after it: deferred
  store.push_node(child(root, 1, 2.0, 1));
  store.push_node(child(root, 2, 3.0, 0));
  EXPECT_EQ(pop_sort_values(store), (std::vector<double>{3.0, 2.0, 9.0, 1.0}));
  EXPECT_EQ(store.get_settings().max_position, 1);
}

TEST(DfsStore, SiblingsByLargestSortValueAndDeeperNodesOnTop) {
  const auto root = std::make_shared<AbstractNode>();
  struct Case {
    std::vector<double> pushed, popped;
  };
  for (const Case &c : {Case{{1.0, 3.0, 2.0}, {3.0, 2.0, 1.0}}, Case{{5.0, 5.0, 5.0}, {5.0, 5.0, 5.0}}}) {
    DfsLocalNodeManager store(root, DfsSettings{});
    std::vector<std::shared_ptr<AbstractNode>> pushed;
    for (std::size_t i = 0; i < c.pushed.size(); ++i) {
      pushed.push_back(child(root, static_cast<std::int64_t>(i), c.pushed[i]));
      store.push_node(pushed.back());
    }
    EXPECT_EQ(pop_sort_values(store), c.popped);
  }
  // Equal sort values: last pushed first.
  DfsLocalNodeManager store(root, DfsSettings{});
  const auto first = child(root, 0), second = child(root, 1);
  store.push_node(first);
  store.push_node(second);
  EXPECT_EQ(store.pop_node(), second);

  // A child on a shallower top stays on top whatever the sort values.
  const auto father = child(root, 0, 5.0);
  store.push_node(father);
  const auto grandchild = child(father, 0, -1.0);
  store.push_node(grandchild);
  EXPECT_EQ(store.pop_node(), grandchild);
}

// Pops nodes at the given depths one by one, then puts a node at depth
// next_depth on top and asks whether the store stops.
bool stops_after(const DfsSettings &settings, const std::vector<std::int64_t> &popped, std::int64_t next_depth) {
  DfsLocalNodeManager store(std::make_shared<AbstractNode>(), settings);
  for (std::int64_t depth : popped) {
    store.push_node(at_depth(depth));
    store.pop_node();
  }
  store.push_node(at_depth(next_depth));
  return store.should_stop();
}

DfsSettings backtracks(std::int64_t max_backtracks) {
  DfsSettings settings;
  settings.max_backtracks = max_backtracks;
  return settings;
}

TEST(DfsStore, BacktracksAreCountedAndStopTheStore) {
  struct Case {
    std::vector<std::int64_t> popped;
    std::int64_t next_depth, max_backtracks;
    bool stops;
  };
  const Case cases[] = {
      {{1, 2, 3, 2}, 2, 1, true},   // one backtrack counted, the next pop another
      {{1, 2, 3, 2}, 2, 2, false},  // only one so far
      {{1, 2, 3, 2}, 3, 1, false},  // the next pop goes deeper
      {{1, 2, 3}, 3, 1, false},     // none yet
      {{1, 1}, 1, 1, true},         // equal depth counts
      {{1}, 1, 1, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(stops_after(backtracks(c.max_backtracks), c.popped, c.next_depth), c.stops)
        << c.popped.size() << " pops, next at depth " << c.next_depth << ", limit " << c.max_backtracks;
}

TEST(DfsStore, MinimumNodeCountOverridesDropAndBacktracksButNotTheMaximum) {
  struct Case {
    const char *what;
    DfsSettings settings;
    bool stops_without_minimum;
  };
  DfsSettings drop, back = backtracks(0), maximum;
  drop.max_depth_drop = 0;
  maximum.max_processed_nodes = 3;
  for (const Case &c : {Case{"depth drop", drop, true}, Case{"backtracks", back, true}, Case{"maximum", maximum, true}}) {
    // Three pops at depths 1, 2, 3 and a node at depth 1 on top.
    EXPECT_EQ(stops_after(c.settings, {1, 2, 3}, 1), c.stops_without_minimum) << c.what;
    DfsSettings with_minimum = c.settings;
    with_minimum.min_processed_nodes = 5;
    EXPECT_EQ(stops_after(with_minimum, {1, 2, 3}, 1), c.settings.max_processed_nodes != -1) << c.what;
  }
  EXPECT_FALSE(stops_after(DfsSettings{}, {1, 2, 3}, 1));
}

}  // namespace
