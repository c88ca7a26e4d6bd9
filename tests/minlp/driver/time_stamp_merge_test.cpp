// The pass from one time stamp to the next: each member's merge rule, the
// bound walk and the order-independent sum of pseudo-cost increments.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/nodes/node_nlpbb.h"

namespace {

using zorvan::TimeStampData;
using MergeRule = drivertest::MachineStateTest;

// Drives the merge from the current time stamp into the next one and checks what the next one then
// holds. The table test fills cur() and next(), runs process_time_stamp and reads next() again,
// while a second test publishes increments in two orders and compares the resulting sums bit for
// bit. The BoundWalk tests build a small tree, change the bounds of leaves and queue those leaves
// in next().bound_updates, so the same call also has to refresh their fathers. The cases call
// set_time_stamp(0) before filling anything, and their expected numbers hold only if both records
// then start out fresh.
std::shared_ptr<const zorvan::Cut> cut(std::int32_t variable, double upper,
                                       zorvan::CutType type = zorvan::CUT_LAZY_CONSTRAINT) {
  return std::make_shared<const zorvan::Cut>(type, std::vector<std::int32_t>{variable}, std::vector<double>{1.0},
                                             -DBL_MAX, upper);
}

// One count and one sum serve both the down and the up branch, so a check may read either
// direction and expect the same number.
zorvan::VariablePseudoCostInformation pseudo_cost(std::int32_t count, double sum) { return {count, count, sum, sum}; }

// Each case fills the two records in set and states the outcome in check. A member that set leaves
// alone in next() is expected to contribute nothing to the result.
TEST_F(MergeRule, EveryMemberByItsRule) {
  struct Case {
    const char *what;
    std::function<void(TimeStampData &cur, TimeStampData &next)> set;
    std::function<void(const TimeStampData &next)> check;
  };
  const std::vector<Case> cases = {
      {"convexity taken while unknown",
       [](TimeStampData &c, TimeStampData &) { c.convexity_status = -1; },
       [](const TimeStampData &n) { EXPECT_EQ(n.convexity_status, -1); }},
      {"a known convexity stays",
       [](TimeStampData &c, TimeStampData &n) { c.convexity_status = -1, n.convexity_status = 1; },
       [](const TimeStampData &n) { EXPECT_EQ(n.convexity_status, 1); }},
      {"out of memory carried", [](TimeStampData &c, TimeStampData &) { c.out_of_memory = true; },
       [](const TimeStampData &n) { EXPECT_TRUE(n.out_of_memory); }},
      {"pseudo costs of integer and binary variables summed",
       [](TimeStampData &c, TimeStampData &) {
         // The third entry belongs to the continuous variable. Its count of 3 and sum of 2.5 must
         // be left out, so next() keeps zeros there while the first two entries arrive whole.
         c.pseudo_costs = {pseudo_cost(1, 0.5), pseudo_cost(2, 1.5), pseudo_cost(3, 2.5)};
       },
       [](const TimeStampData &n) {
         EXPECT_EQ(n.pseudo_costs[0].down_count, 1);
         EXPECT_EQ(n.pseudo_costs[1].up_sum, 1.5);
         EXPECT_EQ(n.pseudo_costs[2].down_count, 0);  // continuous
         EXPECT_EQ(n.pseudo_costs[2].up_sum, 0.0);
       }},
      {"cut sets united",
       [](TimeStampData &c, TimeStampData &n) {
         // Both records hold the row for variable 0 as separate objects. The union has 2 members
         // instead of 3, so equality is decided by the content of a cut and not by its address.
         c.cuts = {cut(0, 1.0), cut(1, 1.0)};
         n.cuts = {cut(0, 1.0)};
         // These two rows differ only in their upper bound, 3.0 against 4.0. That is enough to
         // make them different cuts, and both survive.
         c.lazy_constraints = {cut(2, 3.0)};
         n.lazy_constraints = {cut(2, 4.0)};
       },
       [](const TimeStampData &n) {
         EXPECT_EQ(n.cuts.size(), 2u);
         EXPECT_EQ(n.lazy_constraints.size(), 2u);
       }},
      {"cut sets carried into a time stamp without cuts of its own",
       [](TimeStampData &c, TimeStampData &) {
         c.cuts = {cut(0, 1.0), cut(1, 1.0), cut(2, 1.0)};
         c.lazy_constraints = {cut(3, 2.0)};
       },
       [](const TimeStampData &n) {
         ASSERT_EQ(n.cuts.size(), 3u);
         // The first and last elements are checked as well as the size, because the set must still
         // be ordered after being carried over: variable 0 at the front, variable 2 at the back.
         EXPECT_EQ((*n.cuts.begin())->variable_indices, std::vector<std::int32_t>{0});
         EXPECT_EQ((*n.cuts.rbegin())->variable_indices, std::vector<std::int32_t>{2});
         EXPECT_EQ(n.lazy_constraints.size(), 1u);
       }},
      {"times and counters summed",
       [](TimeStampData &c, TimeStampData &n) {
         // The time values here are exact binary fractions, so 1.5 + 0.25 can be compared with
         // EXPECT_EQ and needs no tolerance.
         c.lazy_constraint_time = 1.5, n.lazy_constraint_time = 0.25;
         c.root_cut_rounds = 2, c.root_round_count = 3, c.tree_round_count = 4;
         c.node_time = 1.0, c.strong_branching_time = 2.0, c.strong_branching_evaluations = 5;
         c.nodes_processed = 7, n.nodes_processed = 1;
         // The open node count of a time stamp may be a negative change: 4 carried over plus -3
         // gives 1.
         c.open_nodes = 4, n.open_nodes = -3;
         c.nlp_statistics.nlp_solves = 9, n.nlp_statistics.nlp_solves = 1;
       },
       [](const TimeStampData &n) {
         EXPECT_EQ(n.lazy_constraint_time, 1.75);
         EXPECT_EQ(n.root_cut_rounds, 2);
         EXPECT_EQ(n.root_round_count, 3);
         EXPECT_EQ(n.tree_round_count, 4);
         EXPECT_EQ(n.node_time, 1.0);
         EXPECT_EQ(n.strong_branching_time, 2.0);
         EXPECT_EQ(n.strong_branching_evaluations, 5);
         EXPECT_EQ(n.nodes_processed, 8);
         EXPECT_EQ(n.open_nodes, 1);
         EXPECT_EQ(n.nlp_statistics.nlp_solves, 10);
       }},
      {"largest values kept",
       [](TimeStampData &c, TimeStampData &n) {
         // The larger value sits in the current record for two members and in the next record for
         // max_depth (3 against 5), so neither always copying nor always keeping would pass.
         c.largest_reported_value = 40.0, n.largest_reported_value = -1.0;
         c.max_depth = 3, n.max_depth = 5;
         c.restart_index = 1, n.restart_index = 0;
       },
       [](const TimeStampData &n) {
         EXPECT_EQ(n.largest_reported_value, 40.0);
         EXPECT_EQ(n.max_depth, 5);
         EXPECT_EQ(n.restart_index, 1);
       }},
      {"last node objective taken without one of its own",
       [](TimeStampData &c, TimeStampData &) { c.has_last_node_objective = true, c.last_node_objective = 4.0; },
       [](const TimeStampData &n) {
         // The value is inherited but the flag is not. The next time stamp still counts as having
         // no node objective of its own, so a later own value can be told apart from an inherited
         // one.
         EXPECT_EQ(n.last_node_objective, 4.0);
         EXPECT_FALSE(n.has_last_node_objective);
       }},
      {"own last node objective kept",
       [](TimeStampData &c, TimeStampData &n) {
         c.last_node_objective = 4.0;
         n.has_last_node_objective = true, n.last_node_objective = 6.0;
       },
       [](const TimeStampData &n) { EXPECT_EQ(n.last_node_objective, 6.0); }},
      {"cut and heuristic records summed field by field",
       [](TimeStampData &c, TimeStampData &n) {
         // Gomory counts exist on both sides and give 3 + 1 = 4. The user cut time exists only in
         // the current record and must arrive unchanged at 0.5.
         c.cut_statistics[zorvan::CUT_GOMORY].TreeActive = 3, n.cut_statistics[zorvan::CUT_GOMORY].TreeActive = 1;
         c.cut_statistics[zorvan::CUT_USER].SeparationTime = 0.5;
         // The fields are time, calls and successes, so the sums are 0.5 + 0.25 = 0.75, 2 + 1 = 3
         // and 1 + 1 = 2.
         c.heuristic_statistics[zorvan::HEURISTIC_LOCAL_SEARCH] = {0.5, 2, 1};
         n.heuristic_statistics[zorvan::HEURISTIC_LOCAL_SEARCH] = {0.25, 1, 1};
       },
       [](const TimeStampData &n) {
         EXPECT_EQ(n.cut_statistics[zorvan::CUT_GOMORY].TreeActive, 4);
         EXPECT_EQ(n.cut_statistics[zorvan::CUT_USER].SeparationTime, 0.5);
         EXPECT_EQ(n.heuristic_statistics[zorvan::HEURISTIC_LOCAL_SEARCH].time, 0.75);
         EXPECT_EQ(n.heuristic_statistics[zorvan::HEURISTIC_LOCAL_SEARCH].calls, 3);
         EXPECT_EQ(n.heuristic_statistics[zorvan::HEURISTIC_LOCAL_SEARCH].successes, 2);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    machine->set_time_stamp(0);
    c.set(cur(), next());
    machine->process_time_stamp();
    c.check(next());
  }
}

// Increments published for a time stamp are added in the publishers'
// position order, whatever order they arrived in; summed in arrival order
// these values would round differently.
TEST_F(MergeRule, PseudoCostIncrementsAddInPositionOrder) {
  // Each pair is a publisher position and its increment, listed in arrival order. Doubles near
  // 1e16 are 2 apart, so small terms are rounded differently depending on when the large ones are
  // added.
  const std::vector<std::pair<zorvan::Counter, double>> published = {{2, -1e16}, {0, 1.0}, {1, 1e16}, {3, 1.0}};
  std::vector<double> sums;
  for (const bool reversed : {false, true}) {
    machine->set_time_stamp(0);
    cur().pseudo_costs[0] = pseudo_cost(1, 0.5);
    for (std::size_t k = 0; k < published.size(); ++k) {
      const auto &p = reversed ? published[published.size() - 1 - k] : published[k];
      // The position is the key under which an increment is stored. The third entry gives the
      // continuous variable a real increment, which must still be ignored.
      next().pseudo_cost_increments[p.first] = {pseudo_cost(1, p.second), {}, pseudo_cost(1, p.second)};
    }
    machine->process_time_stamp();
    // The increments have to be used up by the merge, otherwise they could be added a second time.
    EXPECT_TRUE(next().pseudo_cost_increments.empty());
    // One observation comes from the current record and one from each of the four publishers,
    // hence 1 + 4 = 5.
    EXPECT_EQ(next().pseudo_costs[0].down_count, 5);
    EXPECT_EQ(next().pseudo_costs[2].down_count, 0);  // continuous
    sums.push_back(next().pseudo_costs[0].down_sum);
  }
  // 0.5 + 1.0 is 1.5, adding 1e16 rounds to 1e16 + 2, taking 1e16 away leaves 2, and the last term
  // makes 3.
  const double in_position_order = (((0.5 + 1.0) + 1e16) + -1e16) + 1.0;
  // 0.5 and the first 1.0 are both lost against -1e16, so the sum returns to 0 and ends at 1.
  const double in_arrival_order = (((0.5 + -1e16) + 1.0) + 1e16) + 1.0;
  // Guards the test itself: if the two orders gave the same sum, the comparisons below would prove
  // nothing about ordering.
  ASSERT_NE(in_position_order, in_arrival_order);
  // Comparing bytes demands the identical double, which is stricter than any tolerance.
  EXPECT_EQ(std::memcmp(&sums[0], &in_position_order, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&sums[1], &in_position_order, sizeof(double)), 0);
}

// root -> a (0), b (1); a -> a0 (0), a1 (1). Each father's child bounds
// hold its children's bounds.
class BoundWalk : public drivertest::MachineStateTest {
 protected:
  std::shared_ptr<zorvan::NodeNLPBB> child(const std::shared_ptr<zorvan::NodeNLPBB> &father, double bound) {
    auto node = std::make_shared<zorvan::NodeNLPBB>();
    node->father = father;
    node->depth = father->depth + 1;
    // The position is read before the push_back below, so it equals the index at which this
    // child's bound is stored. Swapping the two steps would make every child point one entry too
    // far.
    node->position = static_cast<std::int64_t>(father->children_bounds.size());
    node->bound = bound;
    father->children_bounds.push_back(bound);
    return node;
  }
  // Leaves the tree consistent: each father's bound is the best of its children's bounds. Set
  // objGoal first, because the direction of "best" is read here.
  void build(double a0_bound, double a1_bound, double b_bound) {
    root = std::make_shared<zorvan::NodeNLPBB>();
    // The 0.0 is a placeholder. The bound of a depends on its children, so a->bound and the root's
    // entry for it are filled in once a0 and a1 exist.
    a = child(root, 0.0);
    b = child(root, b_bound);
    a0 = child(a, a0_bound);
    a1 = child(a, a1_bound);
    a->bound = minimising() ? std::min(a0_bound, a1_bound) : std::max(a0_bound, a1_bound);
    root->children_bounds[0] = a->bound;
    root->bound = minimising() ? std::min(a->bound, b_bound) : std::max(a->bound, b_bound);
  }
  bool minimising() const { return zc->objGoal == 0; }
  // Queues the nodes in the given order and runs one merge. Callers change the leaf bounds
  // beforehand, leaving the fathers outdated until the merge repairs them.
  void walk(std::vector<std::shared_ptr<zorvan::NodeNLPBB>> updated) {
    machine->set_time_stamp(0);
    for (const auto &node : updated) next().bound_updates.push_back(node);
    machine->process_time_stamp();
    EXPECT_TRUE(next().bound_updates.empty());
  }
  std::shared_ptr<zorvan::NodeNLPBB> root, a, b, a0, a1;
};

TEST_F(BoundWalk, CarriesAChangedMinimumToTheRoot) {
  build(1.0, 2.0, 4.0);
  // The minimum of a rises from 1.0 to 2.0 because a1 now holds it, so the change has to reach the
  // root's entry and the root's own bound.
  a0->bound = 3.0;
  walk({a0});
  EXPECT_EQ(a->children_bounds, (std::vector<double>{3.0, 2.0}));
  EXPECT_EQ(a->bound, 2.0);
  EXPECT_EQ(root->children_bounds, (std::vector<double>{2.0, 4.0}));
  EXPECT_EQ(root->bound, 2.0);
}

TEST_F(BoundWalk, StopsAtAFatherWhoseMinimumIsUnchanged) {
  // a1 shares the minimum 1.0, so raising a0 to 3.0 updates the entry in a but leaves the bound of
  // a alone.
  build(1.0, 1.0, 4.0);
  root->children_bounds[0] = -7.0;  // written only if the walk went past a
  a0->bound = 3.0;
  walk({a0});
  EXPECT_EQ(a->children_bounds, (std::vector<double>{3.0, 1.0}));
  EXPECT_EQ(a->bound, 1.0);
  EXPECT_EQ(root->children_bounds[0], -7.0);
}

TEST_F(BoundWalk, MaximisingTakesTheLargestAndTheOrderOfUpdatesDoesNotMatter) {
  // Has to precede build(), which reads the goal to choose between minimum and maximum.
  zc->objGoal = 1;
  std::vector<std::vector<double>> states;
  for (const bool reversed : {false, true}) {
    build(5.0, 4.0, 1.0);
    a0->bound = 2.0;
    a1->bound = 3.0;
    // Applied one by one, a0 first takes a from 5 to 4 and then to 3. With a1 first, a stays at 5
    // until a0 arrives and then drops to 3.
    walk(reversed ? std::vector<std::shared_ptr<zorvan::NodeNLPBB>>{a1, a0}
                  : std::vector<std::shared_ptr<zorvan::NodeNLPBB>>{a0, a1});
    states.push_back({a->bound, root->bound, root->children_bounds[0], a->children_bounds[0], a->children_bounds[1]});
  }
  EXPECT_EQ(states[0], (std::vector<double>{3.0, 3.0, 3.0, 2.0, 3.0}));
  EXPECT_EQ(states[1], states[0]);
}

TEST_F(BoundWalk, AFatherWithoutTheChildsEntryIsALogicError) {
  build(1.0, 2.0, 4.0);
  // a0 still carries position 0, but its father no longer has an entry there. The merge must
  // refuse this instead of writing outside the vector.
  a->children_bounds.clear();
  machine->set_time_stamp(0);
  next().bound_updates.push_back(a0);
  // EXPECT_THROW also accepts types derived from std::logic_error, such as std::out_of_range.
  EXPECT_THROW(machine->process_time_stamp(), std::logic_error);
}

}  // namespace
