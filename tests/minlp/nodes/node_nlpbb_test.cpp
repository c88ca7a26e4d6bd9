// The node record: string ids, release of what it owns, and the snapshot
// reads that keep a task's sub-problem independent of later passes.
#include "minlp/nodes/node_nlpbb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "context/lifecycle.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/context_rows.h"
#include "minlp/nodes/cut_application.h"
#include "minlp/nodes/free_context.h"

namespace {

using minlptest::expect_error;
using zorvan::BranchingDecisionVariable;
using zorvan::CutList;
using zorvan::NodeListSizes;
using zorvan::NodeNLPBB;

// The child holds a shared reference to its father while the father gets no link back, so a chain
// of nodes stays alive exactly as long as something holds its deepest node. The decision is moved
// in and belongs to the child from then on.
std::shared_ptr<NodeNLPBB> child_of(const std::shared_ptr<NodeNLPBB> &father,
                                    std::unique_ptr<zorvan::AbstractBranchingDecision> decision) {
  auto node = std::make_shared<NodeNLPBB>();
  node->father = father;
  node->depth = father->depth + 1;
  node->branching_decision = std::move(decision);
  return node;
}

TEST(NodeRecord, StringIds) {
  const auto root = std::make_shared<NodeNLPBB>();
  EXPECT_EQ(root->get_string_id(), "root");
  EXPECT_EQ(root->get_sort_value(), 0.0);
  const auto child = child_of(root, std::make_unique<BranchingDecisionVariable>(3, 0.4, 0.0, 0.0, 1.0));
  // The id shows the first, third and fourth constructor arguments; 0.4 and the final 1.0 do not
  // appear in it.
  EXPECT_EQ(child->get_string_id(), "(3,0,0)");
  const auto grandchild = child_of(
      child, std::make_unique<zorvan::BranchingDecisionVariables>(
                 std::vector<BranchingDecisionVariable>{{1, 0.5, 1.0, 1.0, 0.0}, {2, 0.5, 0.0, 0.0, 0.0}}, 0.0));
  // Decisions are joined by underscores from the oldest ancestor down, and the root adds nothing
  // to its descendants' ids. A decision on several variables gets an outer pair of parentheses
  // around its parts.
  EXPECT_EQ(grandchild->get_string_id(), "(3,0,0)_((1,1,1)(2,0,0))");
  EXPECT_EQ(child_of(grandchild, std::make_unique<BranchingDecisionVariable>(7, 2.5, 3.0, 9.0, 0.0))->get_string_id(),
            "(3,0,0)_((1,1,1)(2,0,0))_(7,3,9)");
}

TEST(NodeRecord, DestructionFreesTheStoredContextAndAFatherNoLongerShared) {
  const int live = liveContextCount();
  auto root = std::make_shared<NodeNLPBB>();
  ASSERT_EQ(ZV_new(&root->stored_context), 0);
  root->stored_point.reset(new double[3]{1.0, 2.0, 3.0});
  auto child = child_of(root, std::make_unique<BranchingDecisionVariable>(0, 0.5, 1.0, 1.0, 0.0));
  root.reset();  // the child keeps its father
  EXPECT_EQ(liveContextCount(), live + 1);
  // The child held the last reference to the root, so this one reset destroys both nodes, and the
  // root's stored context goes with them.
  child.reset();
  EXPECT_EQ(liveContextCount(), live);
}

TEST(NodeRecord, FreeContext) {
  ZV_context *none = nullptr;
  zorvan::free_context(none);  // accepted and ignored

  const int live = liveContextCount();
  ZV_context *zc = nullptr;
  ASSERT_EQ(ZV_new(&zc), 0);
  // Kept so that the context can be made recognisable again and really freed after the refused
  // attempt.
  const auto magic = zc->magic;
  zc->magic = 0;  // ZV_free refuses a context it does not recognise
  expect_error<std::runtime_error>([&] { zorvan::free_context(zc); }, "Failed in ZV_free");
  // The failed call must leave the pointer on the still living context, because restoring the
  // magic and the second call both go through it.
  ASSERT_EQ(zc->magic, 0u);
  zc->magic = magic;
  zorvan::free_context(zc);
  EXPECT_EQ(zc, nullptr);
  EXPECT_EQ(liveContextCount(), live);
}

// A cut with the single row x[variable] <= upper: coefficient 1.0 and no finite lower side.
std::shared_ptr<const zorvan::Cut> cut_on(std::int32_t variable, double upper) {
  return std::make_shared<const zorvan::Cut>(zorvan::CUT_GOMORY, std::vector<std::int32_t>{variable},
                                             std::vector<double>{1.0}, -DBL_MAX, upper);
}

TEST(NodeSnapshot, ReadsStopAtTheTaskSnapshot) {
  NodeNLPBB node;
  node.add_bound_changes({{0, 1.0}, {1, 2.0}}, {{2, 3.0}});
  node.add_cut_pass({cut_on(0, 1.0)});
  // Records 2 lower changes, 1 upper change, 1 cut pass and no rc bounds; everything appended
  // below lies beyond these sizes.
  const NodeListSizes early = node.list_sizes();
  node.add_bound_changes({{0, 4.0}}, {});
  node.add_rc_bounds({{3, 1.0}}, {{3, 2.0}});
  // A pass without cuts still counts as a pass, which is why the later snapshot has 2.
  node.add_cut_pass({});
  const NodeListSizes late = node.list_sizes();
  EXPECT_EQ(late.lower_bound_changes, 3u);
  EXPECT_EQ(late.upper_bound_changes, 1u);
  EXPECT_EQ(late.cuts_per_pass, 2u);
  EXPECT_EQ(late.rc_lower_bounds, 1u);
  EXPECT_EQ(late.rc_upper_bounds, 1u);

  // The lower list now has 3 entries, but the early sizes cut it to its first 2, so {0, 4.0} is
  // left out.
  const zorvan::NodeBoundLists lists = node.bound_lists(early);
  EXPECT_EQ(lists.lower_bound_changes, (std::vector<zorvan::BoundChange>{{0, 1.0}, {1, 2.0}}));
  EXPECT_EQ(lists.upper_bound_changes, (std::vector<zorvan::BoundChange>{{2, 3.0}}));
  EXPECT_TRUE(lists.rc_lower_bounds.empty() && lists.rc_upper_bounds.empty());
  EXPECT_EQ(node.cut_pass(0, early).size(), 1u);
  // Pass 1 exists and is empty for the late snapshot. For the early one the same index is out of
  // range, although the node holds that pass by now.
  EXPECT_TRUE(node.cut_pass(1, late).empty());
  expect_error<std::logic_error>([&] { node.cut_pass(1, early); },
                                 "Cut pass 1 does not exist; the task's snapshot of the node has 1.");
  // Sizes larger than the lists themselves are refused as well, rather than shortened to what is
  // there.
  NodeListSizes beyond = late;
  beyond.rc_upper_bounds = 2;
  expect_error<std::logic_error>([&] { node.bound_lists(beyond); },
                                 "Node list 'rc_upper_bounds' has 1 entries, fewer than the 2 of the task's snapshot.");
}

constexpr int kSubproblemVariables = 4;
constexpr int kLaterPasses = 200;
constexpr int kBuilds = 40;

// What a task builds from the node for the sizes it recorded: a fresh
// context with the bound lists and cut pass 0 applied.
ZV_context *build_from(const NodeNLPBB &node, const NodeListSizes &sizes) {
  // The caller owns the returned context and must free it. The checks are EXPECT since gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  ZV_context *zc = nullptr;
  EXPECT_EQ(ZV_new(&zc), 0);
  minlptest::add_variables(zc, kSubproblemVariables);
  // Held in a named local because the loops below take pointers to its member lists.
  const zorvan::NodeBoundLists lists = node.bound_lists(sizes);
  for (const auto *lower : {&lists.lower_bound_changes, &lists.rc_lower_bounds}) {
    for (const auto &[j, value] : *lower) EXPECT_EQ(ZV_set_var_lobnd(zc, static_cast<int>(j), value), 0);
  }
  for (const auto *upper : {&lists.upper_bound_changes, &lists.rc_upper_bounds}) {
    for (const auto &[j, value] : *upper) EXPECT_EQ(ZV_set_var_upbnd(zc, static_cast<int>(j), value), 0);
  }
  zorvan::apply_cuts(zc, node.cut_pass(0, sizes));
  return zc;
}

// A later pass of the node appends to every list while a task made by the
// first pass builds its sub-problems: each build holds exactly the entries
// of the task's snapshot. (Run under ThreadSanitizer by scripts/run-tsan.sh.)
TEST(NodeSnapshot, BuildsFromAnOlderSnapshotWhileALaterPassAppends) {
  NodeNLPBB node;
  // The later pass appends different values for the same variables (2.0 against 1.0, 3.0 against
  // 4.0), so an entry read past the snapshot can show up in the bounds checked below.
  node.add_bound_changes({{0, 1.0}}, {{1, 4.0}});
  node.add_rc_bounds({{2, 1.0}}, {});
  node.add_cut_pass({cut_on(0, 3.0), cut_on(1, 3.0)});
  const NodeListSizes snapshot = node.list_sizes();

  // The later pass runs for as long as the builds do (and a while at least).
  std::atomic<bool> started{false}, builds_done{false};
  // Needs no atomic: only the later pass touches it while that thread runs, and the main thread
  // reads it after the join.
  int passes = 0;
  std::thread later_pass([&] {
    started = true;
    while (passes < kLaterPasses || !builds_done) {
      node.add_bound_changes({{0, 2.0}}, {{1, 3.0}});
      node.add_rc_bounds({{2, 2.0}}, {{3, 5.0}});
      node.add_cut_pass({cut_on(3, 1.0)});
      ++passes;
    }
  });
  while (!started) std::this_thread::yield();
  for (int build = 0; build < kBuilds; ++build) {
    ZV_context *zc = build_from(node, snapshot);
    // One row for each of the two cuts of pass 0.
    EXPECT_EQ(zc->app_m, 2);
    EXPECT_EQ(zc->app_xLoBnds[0], 1.0);
    EXPECT_EQ(zc->app_xUpBnds[1], 4.0);
    EXPECT_EQ(zc->app_xLoBnds[2], 1.0);
    // Only the later pass bounds variable 3 from above, with 5.0, so the upper bound must still be
    // infinite here.
    EXPECT_EQ(zc->app_xUpBnds[3], DBL_MAX);
    zorvan::free_context(zc);
  }
  // Must come before the join, since the other thread loops until it sees this flag. The checks in
  // the build loop are EXPECT for the same reason: an early return would destroy a thread that is
  // still joinable and terminate the program.
  builds_done = true;
  later_pass.join();
  const NodeListSizes final_sizes = node.list_sizes();
  // One entry from the setup plus one for each later pass, so 200 passes give 201; the rc upper
  // list started empty and has just the 200.
  EXPECT_EQ(final_sizes.lower_bound_changes, 1u + passes);
  EXPECT_EQ(final_sizes.cuts_per_pass, 1u + passes);
  EXPECT_EQ(final_sizes.rc_upper_bounds, std::size_t(passes));
}

}  // namespace
