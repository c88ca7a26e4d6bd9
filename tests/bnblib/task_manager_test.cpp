// The order of the task tree, the best-first manager, and the pass step that
// releases ready tasks and draws the batch.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/bfs_task_manager.h"
#include "bnblib/harness/table_machine.h"

namespace {

using bnblib::AbstractTask;
using bnbtest::PlainTask;
using bnbtest::TableMachine;
using Node = AbstractTask::TaskNode;

// Builds a tree node without a machine, so a case can choose ids and positions freely. A node
// without a father is a root of depth 0.
std::shared_ptr<Node> node(std::int64_t id, std::shared_ptr<Node> father = nullptr, std::int64_t position = 0) {
  auto made = std::make_shared<Node>();
  made->id = id;
  made->depth = father ? father->depth + 1 : 0;
  made->position = position;
  // Moved last, because the depth above is still read through father.
  made->father = std::move(father);
  return made;
}

TEST(TaskOrder, RanksBelowFollowsDepthThenTheFirstDifferingBranch) {
  // Roots 0 and 1; 0_0, 0_1 under 0; 0_0_0 under 0_0; 0_1_0 under 0_1; 1_0.
  const auto r0 = node(0), r1 = node(1);
  // The ids are chosen to disagree with the expected order where they could mislead: b0 has id 4
  // and a0 id 7, yet b0 must rank below a0 because its ancestor b is the later branch.
  const auto a = node(2, r0, 0), b = node(3, r0, 1), c = node(9, r1, 0);
  const auto a0 = node(7, a, 0), b0 = node(4, b, 0);
  struct Case {
    const char *what;
    std::shared_ptr<Node> below, above;
  };
  // The deeper node ranks above. At equal depth the path from the root decides at the first
  // difference, by root or by position: c and a are both at position 0, so their roots 1 and 0
  // settle it.
  const Case cases[] = {
      {"the uncle below the deeper nephew", b, a0},
      {"the later sibling below the earlier", b, a},
      {"the younger root below the older", r1, r0},
      {"cousins by the ancestors below the common one", b0, a0},
      {"cousins under different roots by the roots", c, a},
  };
  for (const Case &test : cases) {
    EXPECT_TRUE(bnblib::ranks_below(*test.below, *test.above)) << test.what;
    // The reverse must be false as well, otherwise an answer that is true for both directions
    // would pass.
    EXPECT_FALSE(bnblib::ranks_below(*test.above, *test.below)) << test.what;
  }
  // A node does not rank below itself, which a strict ordering used for sorting or a heap
  // requires.
  EXPECT_FALSE(bnblib::ranks_below(*a, *a));
}

// The string ids in the order the manager gives the tasks out.
std::vector<std::string> drain(bnblib::AbstractMachineTaskManager &manager) {
  // Empties the manager: the loop ends at the first null that pop_task returns.
  std::vector<std::string> names;
  while (auto task = manager.pop_task()) names.push_back(task->get_name());
  return names;
}

TEST(BfsTaskManager, SmallestPriorityFirst) {
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  bnblib::BfsMachineTaskManager manager(machine);
  // Priorities compare lexicographically and a prefix comes first: {1.0} precedes {1.0, 5.0}, and
  // both precede {2.0}. The tasks are named 0, 1 and 2 in this order, hence the expected 2, 1, 0.
  const std::vector<std::vector<double>> priorities = {{2.0}, {1.0, 5.0}, {1.0}};
  for (const auto &priority : priorities) manager.push_task(machine.take(machine.add_plain(nullptr, priority)));
  EXPECT_EQ(manager.get_size(), 3);
  EXPECT_EQ(manager.get_top_task()->get_priority(), (std::vector<double>{1.0}));
  EXPECT_EQ(drain(manager), (std::vector<std::string>{"2", "1", "0"}));
  EXPECT_EQ(manager.get_size(), 0);
  // An empty manager answers null to both a pop and a look at the top instead of throwing.
  EXPECT_EQ(manager.pop_task(), nullptr);
  EXPECT_EQ(manager.get_top_task(), nullptr);
}

TEST(BfsTaskManager, EqualPrioritiesGoDepthFirstAlongTheTree) {
  // Equal priorities must fall through to the tree order both when there are none to compare and
  // when two components tie.
  for (const std::vector<double> &priority : {std::vector<double>{}, std::vector<double>{3.0, 1.0}}) {
    TableMachine machine(bnbtest::machine_parameters(2, 2));
    PlainTask *root0 = machine.add_plain(nullptr, priority);
    PlainTask *root1 = machine.add_plain(nullptr, priority);
    // A father has to be running before it may get children, so the roots, and later a and b, are
    // started first.
    machine.start(root0, 1);
    machine.start(root1, 1);
    PlainTask *a = machine.add_plain(root0, priority);  // 0_0
    PlainTask *b = machine.add_plain(root0, priority);  // 0_1
    PlainTask *c = machine.add_plain(root1, priority);  // 1_0
    machine.start(b, 2);
    // Registered before a0, so 0_1_0 has the smaller id of the two. It must still come out after
    // 0_0_0, which shows that the branch decides and not the registration.
    PlainTask *b0 = machine.add_plain(b, priority);  // 0_1_0
    machine.start(a, 2);
    PlainTask *a0 = machine.add_plain(a, priority);  // 0_0_0
    PlainTask *root2 = machine.add_plain(nullptr, priority);
    PlainTask *root3 = machine.add_plain(nullptr, priority);
    // Pushed in an order unlike the expected one.
    bnblib::BfsMachineTaskManager manager(machine);
    for (PlainTask *task : {root3, c, b0, root2, a0}) manager.push_task(machine.take(task));
    // Depth 2 comes first, then depth 1, then the roots. The last two roots are named by their
    // ids: 0 to 6 were used by the tasks before them.
    EXPECT_EQ(drain(manager), (std::vector<std::string>{"0_0_0", "0_1_0", "1_0", "7", "8"}))
        << priority.size() << " priorities";
  }
}

// Gives tasks out in push order, so the batch shows the order of the pushes.
class FifoTaskManager : public bnblib::AbstractMachineTaskManager {
 public:
  using AbstractMachineTaskManager::AbstractMachineTaskManager;
  std::int64_t get_size() const override { return static_cast<std::int64_t>(tasks_.size()); }
  void push_task(std::unique_ptr<AbstractTask> task) override { tasks_.push_back(std::move(task)); }
  // The front element is moved out before it is popped, since popping first would destroy the
  // task. An empty queue gives null, like the best-first manager.
  std::unique_ptr<AbstractTask> pop_task() override {
    if (tasks_.empty()) return nullptr;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }

 private:
  std::deque<std::unique_ptr<AbstractTask>> tasks_;
};

// Roots 0, 1 and 2 run; 0 and 1 target time stamp 1, 2 targets 2. At time
// stamp 1 their children are registered in the order given (0 for a child
// of root 0, 1 for root 1): ids follow it, string ids do not.
struct BatchOutcome {
  // The string ids of the drawn batch, then how many tasks stayed in the manager and how many the
  // machine still holds back.
  std::vector<std::string> batch;
  std::int64_t queued, waiting;
};

// Five children are ready at time stamp 1 and the batch takes 3, so 2 stay queued. Two more are
// held back: the child of root 2, which is not due, and the blocked child of root 0.
BatchOutcome fill_batch(bool fifo, const std::vector<int> &registration_order) {
  TableMachine machine(bnbtest::machine_parameters(4, 3));
  PlainTask *roots[3];
  for (PlainTask *&root : roots) root = machine.add_plain(nullptr);
  machine.start(roots[0], 1);
  machine.start(roots[1], 1);
  machine.start(roots[2], 2);
  for (int father : registration_order) machine.add_plain(roots[father]);
  machine.add_plain(roots[2]);                             // due at time stamp 2: stays
  PlainTask *blocked = machine.add_plain(roots[0]);         // waits for a predecessor
  // The count is set by hand, with no real predecessor behind it, so the task is due but never
  // released during the pass.
  machine.get_not_yet_available_task_data(blocked).number_of_pending_predecessors = 1;
  machine.set_time_stamp(1, false);
  if (fifo) {
    machine.task_manager_ = std::make_unique<FifoTaskManager>(machine);
  } else {
    machine.task_manager_ = machine.create_task_manager();
  }
  machine.fill_current_time_stamp_tasks();
  return {machine.batch_ids(), machine.task_manager_->get_size(),
          static_cast<std::int64_t>(machine.not_yet_available_tasks_.size())};
}

TEST(FillBatch, TakesTheBestInTreeOrderWhateverTheRegistrationOrder) {
  // Each order has three children of root 0 and two of root 1, so the string ids are the same in
  // all of them while the numeric ids differ. In the last one the children of root 1 get the
  // smaller ids.
  const std::vector<std::vector<int>> orders = {{0, 0, 0, 1, 1}, {1, 0, 1, 0, 0}, {1, 1, 0, 0, 0}};
  for (bool fifo : {false, true}) {
    for (const auto &order : orders) {
      const BatchOutcome outcome = fill_batch(fifo, order);
      // The batch lists the best task last. With the fifo manager the order comes purely from the
      // pushes, so equal results show that the ready tasks were pushed in tree order already.
      EXPECT_EQ(outcome.batch, (std::vector<std::string>{"0_2", "0_1", "0_0"})) << "fifo " << fifo;
      EXPECT_EQ(outcome.queued, 2) << "fifo " << fifo;
      EXPECT_EQ(outcome.waiting, 2) << "fifo " << fifo;
    }
  }
}

}  // namespace
