// The progress display: the three table headers by output level, the
// root cutting-plane and tree lines, when a line is due (phase changes, the
// first finite bound, a new incumbent, the interval marks), the stop rules,
// the context's MIP results, the host's node routine, the warnings and the
// "IntermediaryOutputs" records of the JSON report.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "minlp/driver/mip_timers.h"
#include "minlp/driver/progress_display_fixture.h"
#include "minlp/driver/progress_headers.h"
#include "minlp/nodes/node_nlpbb.h"
#include "output/json_report.h"
#include "support/scratch_dir.h"

namespace {

using displaytest::ProgressDisplay;
using roottest::occurrences;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

const char kRootRelaxationHeader1[] =
    "\nRoot node relaxation\n--------------------\n\n"
    " Iter      Objective      Feasibility        Optimality\n"
    "                             error              error   \n"
    " ----      ---------      -----------        ----------\n";
const char kRootRelaxationHeader2[] =
    "\nRoot node relaxation\n--------------------\n\n"
    " Iter      Objective      Feasibility        Optimality       Time \n"
    "                             error              error        (secs)\n"
    " ----      ---------      -----------        ----------      ------\n";
const char kCuttingPlanesHeader1[] =
    "\nRoot node cutting planes\n------------------------\n\n"
    " Iter     Cuts      Best solution   Best bound      Gap  \n"
    "                        value         value              \n"
    " ----     ----      -------------   ----------      ---  \n";
const char kCuttingPlanesHeader2[] =
    "\nRoot node cutting planes\n------------------------\n\n"
    " Iter     Cuts      Best solution   Best bound      Gap       Time \n"
    "                        value         value                  (secs)\n"
    " ----     ----      -------------   ----------      ---      ------\n";
const char kTreeHeader1[] =
    "\nTree search\n-----------\n\n"
    "       Nodes        Best solution   Best bound      Gap  \n"
    "   Expl  |  Unexpl      value         value              \n"
    "   ---------------  -------------   ----------      ---  \n";
const char kTreeHeader2[] =
    "\nTree search\n-----------\n\n"
    "       Nodes        Best solution   Best bound      Gap       Time \n"
    "   Expl  |  Unexpl      value         value                  (secs)\n"
    "   ---------------  -------------   ----------      ---      ------\n";
const char kTreeHeader4[] =
    "\nTree search\n-----------\n\n"
    "       Nodes        Best solution   Best bound      Gap       Time      Avg \n"
    "   Expl  |  Unexpl      value         value                  (secs)  Simplex It\n"
    "   ---------------  -------------   ----------      ---      ------    ------\n";

TEST(ProgressHeaders, PiecesByOutputLevel) {
  EXPECT_EQ(zorvan::root_relaxation_header(1), kRootRelaxationHeader1);
  EXPECT_EQ(zorvan::root_relaxation_header(4), kRootRelaxationHeader2);
  EXPECT_EQ(zorvan::root_cutting_planes_header(1), kCuttingPlanesHeader1);
  EXPECT_EQ(zorvan::root_cutting_planes_header(4), kCuttingPlanesHeader2);
  EXPECT_EQ(zorvan::tree_search_header(1), kTreeHeader1);
  EXPECT_EQ(zorvan::tree_search_header(2), kTreeHeader2);
  EXPECT_EQ(zorvan::tree_search_header(3), kTreeHeader2);
  EXPECT_EQ(zorvan::tree_search_header(4), kTreeHeader4);
}

// Root relaxation, root cuts, tree search: each header once, at its change;
// the cuts column shows the root's last round from the next line on.
TEST_F(ProgressDisplay, PhasesPrintTheirHeadersAndForceLines) {
  struct Case {
    int outlevel;
    const char *relaxation, *cuts, *tree;
  };
  for (const Case &c : {Case{1, kRootRelaxationHeader1, kCuttingPlanesHeader1, kTreeHeader1},
                        Case{2, kRootRelaxationHeader2, kCuttingPlanesHeader2, kTreeHeader2},
                        Case{4, kRootRelaxationHeader2, kCuttingPlanesHeader2, kTreeHeader4}}) {
    SCOPED_TRACE(c.outlevel);
    reset();
    zc->options.mip_outlevel = c.outlevel;
    make_machine(2);
    machine->output_interval_ = 1000;
    EXPECT_EQ(display(), c.relaxation);  // phase 1 prints no line
    EXPECT_EQ(display(), "");
    data().root_cut_rounds = 1;
    data().restart_index = 0;
    machine->create_root_node(0)->add_cut_pass(zorvan::CutList(3));
    const std::string first_round = "    0        0                             inf           ";
    const std::string cuts = display();
    ASSERT_EQ(cuts.rfind(c.cuts, 0), 0u) << cuts;
    EXPECT_EQ(cuts.substr(std::string(c.cuts).size(), first_round.size()), first_round);
    data().root_cut_rounds = 2;
    const std::string second_round = "    1        3                             inf           ";
    const std::string next = display();  // every root-cut display has a line
    EXPECT_EQ(next.substr(0, second_round.size()), second_round);
    EXPECT_EQ(occurrences(next, "\n"), 1);
    data().nodes_processed = 1;
    const std::string tree = display();
    ASSERT_EQ(tree.rfind(c.tree, 0), 0u) << tree;
    EXPECT_EQ(occurrences(tree, "\n"), occurrences(c.tree, "\n") + 1);
    EXPECT_EQ(display(), "");  // within the interval
  }
}

TEST_F(ProgressDisplay, TreeLineColumnsByOutputLevel) {
  const std::string columns = "     12       5      2.10000 LEAF      2.12500      1.19%";
  struct Case {
    int outlevel;
    std::string tail;  // after the columns; '#' stands for any digit (the time)
  };
  // The line ends as tail says.
  const auto ends_as = [](const std::string &text, const std::string &tail) {
    if (text.size() != tail.size()) return false;
    for (std::size_t k = 0; k < tail.size(); ++k) {
      if (tail[k] == '#' ? !std::isdigit(static_cast<unsigned char>(text[k])) : text[k] != tail[k]) return false;
    }
    return true;
  };
  for (const Case &c : {Case{1, "\n"}, Case{2, "     #.###\n"}, Case{3, "     #.###\n"},
                        Case{4, "     #.###      12.5\n"}}) {
    SCOPED_TRACE(c.outlevel);
    reset();
    zc->options.mip_outlevel = c.outlevel;
    make_machine();
    auto &d = data();
    d.nodes_processed = 12;
    d.open_nodes = 5;
    d.restart_index = 0;
    d.convexity_status = 1;  // the root's bound counts while nodes are open
    d.nlp_statistics.lp_iterations = 25;
    d.nlp_statistics.lp_solves = 2;
    root_bound(0, 2.125);
    offer(2.1);
    const std::string line = display();
    ASSERT_EQ(line.substr(0, columns.size()), columns) << line;
    EXPECT_TRUE(ends_as(line.substr(columns.size()), c.tail)) << line;
  }
}

// No incumbent: one blank for the solution, nine for the gap. A new
// incumbent forces a line and shows its tag once.
TEST_F(ProgressDisplay, IncumbentColumnsAndTag) {
  zc->objGoal = 0;
  make_machine();
  data().nodes_processed = 3;
  EXPECT_EQ(display(), "      3       1                           -inf           \n");
  data().nodes_processed = 4;
  EXPECT_EQ(display(), "");
  offer(7.5, false, "INIT");  // an infeasible best solution is shown by its tag only
  EXPECT_EQ(display(), "      4       1              INIT         -inf           \n");
  offer(7.5, true, "RENS");
  EXPECT_EQ(display(), "      4       1      7.50000 RENS         -inf           \n");
  EXPECT_EQ(display(), "");
}

// The tree lines follow the processed-node mark, which moves by one
// interval per line, with one thread as with several.
TEST_F(ProgressDisplay, IntervalMarks) {
  const std::vector<zorvan::Counter> nodes = {1, 50, 99, 100, 150, 250, 260, 320};  // before each display
  const std::vector<bool> lines = {true, false, false, true, false, true, false, true};
  for (const std::int64_t threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    reset();
    make_machine(threads);
    machine->output_interval_ = 100;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      data().nodes_processed = nodes[k];
      EXPECT_EQ(!display().empty(), lines[k]) << "display " << k;
    }
  }
}

// In the tree, a line is due when the bound first becomes finite, not when
// a finite bound moves.
TEST_F(ProgressDisplay, TheFirstFiniteBoundForcesALine) {
  make_machine();
  machine->output_interval_ = 1000;
  data().nodes_processed = 1;
  data().restart_index = 0;
  data().convexity_status = 1;
  root_bound(0, kInfinity);
  EXPECT_FALSE(display().empty());  // the first tree display
  EXPECT_EQ(display(), "");
  root_bound(0, 3.5);
  EXPECT_EQ(display(), "      1       1                        3.50000           \n");
  root_bound(0, 3.25);
  EXPECT_EQ(display(), "");
  EXPECT_EQ(zc->mipRelaxBound, 3.25);
}

// The best bound over the roots: the first root's only when convex or no
// node is open, none when non-convex; without restarts there is no first
// root at all. It never gets worse than the last shown.
TEST_F(ProgressDisplay, BestBoundOverTheRoots) {
  struct Case {
    std::int32_t convexity;
    zorvan::Counter open_nodes;
    bool first_root;
    double expected;
  };
  const std::vector<Case> cases = {
      {1, 4, true, 3.0}, {0, 4, true, 5.0}, {0, 0, true, 3.0}, {-1, 4, true, kInfinity}, {1, 4, false, 5.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.convexity) + " " + std::to_string(c.open_nodes) + " " +
                 std::to_string(c.first_root));
    reset();
    make_machine();
    data().restart_index = 1;
    data().convexity_status = c.convexity;
    data().open_nodes = c.open_nodes;
    if (c.first_root) root_bound(0, 3.0);
    root_bound(1, 5.0);
    display();
    EXPECT_EQ(machine->shown_bound_, c.expected);
    root_bound(1, 6.0);  // maximising: a larger bound is worse
    display();
    EXPECT_EQ(machine->shown_bound_, c.expected);
  }
}

TEST_F(ProgressDisplay, ContextResults) {
  make_machine();
  auto &d = data();
  d.nodes_processed = 9;
  d.restart_index = 0;
  d.convexity_status = 1;
  d.has_last_node_objective = true;
  d.last_node_objective = 1.75;
  d.strong_branching_time = 0.5;
  d.nlp_statistics.nlp_solves = 6;
  root_bound(0, 2.5);
  offer(2.0);
  display();
  EXPECT_EQ(zc->mipRelaxBound, 2.5);
  EXPECT_EQ(zc->mipAbsGap, 0.5);
  EXPECT_EQ(zc->mipRelGap, 0.25);
  EXPECT_EQ(zc->mipLastNodeObj, 1.75);
  EXPECT_EQ(zc->mipNumNodes, 9);
  EXPECT_EQ(zc->mipNumSolves, 6);
  EXPECT_EQ(zc->timers->wallTotal[zorvan::kStrongBranchingSlot], 0.5f);
  EXPECT_EQ(zc->mipIncumbentFound, 1);
  EXPECT_EQ(zc->mipIncumbentObj, 2.0);
  reset();
  zc->objGoal = 0;
  make_machine();
  display();
  EXPECT_EQ(zc->mipRelaxBound, -DBL_MAX);  // an infinite bound as the context keeps it
}

TEST_F(ProgressDisplay, StopRules) {
  struct Case {
    const char *what;
    std::function<void()> set_up;
    bool stops, line;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, false, false},
      {"node limit", [this] { zc->options.mip_maxnodes = 4; }, true, true},
      {"relative gap",
       [this] {
         root_bound(0, 2.2);
         offer(2.0);
         zc->options.mip_opt_gap_rel = 0.11;
       },
       true, true},
      {"absolute gap",
       [this] {
         root_bound(0, 2.2);
         offer(2.0);
         zc->options.mip_opt_gap_rel = 0.0;
         zc->options.mip_opt_gap_abs = 0.25;
       },
       true, true},
      {"time", [this] { zc->options.maxtime = 0.0; }, true, true},
      {"branch-and-bound time", [this] { zc->options.mip_maxtime_real = 0.0; }, true, true},
      {"nothing unexplored", [this] { data().open_nodes = 0; }, true, false},
      {"restart still to come",
       [this] {
         data().open_nodes = 0;
         data().restart_index = 1;
       },
       false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    make_machine();
    machine->output_interval_ = 1000;
    data().nodes_processed = 4;
    data().restart_index = 0;
    data().convexity_status = 1;
    display();  // the first tree line
    c.set_up();
    const std::string line = display();
    EXPECT_EQ(machine->must_stop(), c.stops);
    EXPECT_EQ(!line.empty(), c.line) << line;
  }
}

// Stop at the first integer-feasible point: with a cutoff, only at an
// incumbent better than it.
TEST_F(ProgressDisplay, TerminateAtAFeasiblePointBetterThanTheCutoff) {
  struct Case {
    int goal;
    double cutoff;
    std::vector<double> incumbents;
    std::size_t stops_at;  // index of the incumbent that stops
  };
  const std::vector<Case> cases = {
      {0, 5.0, {7.0, 6.0, 4.0}, 2}, {1, 5.0, {4.0, 5.0, 6.0}, 2}, {0, DBL_MAX, {7.0}, 0}, {1, 1e20, {4.0}, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.goal) + " " + std::to_string(c.cutoff));
    reset();
    zc->objGoal = c.goal;
    zc->options.mip_terminate = 1;
    zc->options.mip_cutoff = c.cutoff;
    make_machine();
    data().nodes_processed = 1;
    offer(9.0, false);
    display();
    EXPECT_FALSE(machine->must_stop());  // not feasible
    for (std::size_t k = 0; k < c.incumbents.size(); ++k) {
      offer(c.incumbents[k]);
      EXPECT_FALSE(display().empty());
      EXPECT_EQ(machine->must_stop(), k == c.stops_at) << k;
    }
  }
}

TEST_F(ProgressDisplay, OutOfMemoryPrintsNothingAndStops) {
  make_machine();
  data().nodes_processed = 5;
  data().out_of_memory = true;
  offer(2.0);
  EXPECT_EQ(display(), "");
  EXPECT_TRUE(machine->must_stop());
  EXPECT_EQ(zc->mipNumNodes, 0);
  EXPECT_EQ(zc->mipIncumbentFound, 0);
}

struct NodeRoutineHost {
  int calls = 0;
  int answer = 0;
  bool had_point = true;
  int incumbent_code = 1;
  double incumbent = 0.0;
  int locking_call = 0;
};

int node_routine(ZV_context_ptr zc, const double *x, const double *lambda, void *user) {
  auto *host = static_cast<NodeRoutineHost *>(user);
  ++host->calls;
  host->had_point = x != nullptr || lambda != nullptr;
  host->incumbent_code = ZV_get_mip_incumbent_obj(zc, &host->incumbent);
  host->locking_call = ZV_set_var_lobnd(zc, 0, 0.0);
  return host->answer;
}

// The host's routine sees the exported incumbent through the getters,
// cannot make locking calls, and stops the run by answering -504.
TEST_F(ProgressDisplay, NodeRoutine) {
  NodeRoutineHost host;
  ASSERT_EQ(ZV_set_mip_node_callback(zc, node_routine, &host), 0);
  make_machine();
  offer(2.0);
  display();
  EXPECT_EQ(host.calls, 1);
  EXPECT_FALSE(host.had_point);
  EXPECT_EQ(host.incumbent_code, 0);
  EXPECT_EQ(host.incumbent, 2.0);
  EXPECT_EQ(host.locking_call, -515);
  EXPECT_FALSE(machine->must_stop());
  EXPECT_EQ(machine->user_stop_code_, 0);
  host.answer = -504;
  display();
  EXPECT_TRUE(machine->must_stop());
  EXPECT_EQ(machine->user_stop_code_, -504);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc));
}

TEST_F(ProgressDisplay, WarningsAreGivenOnce) {
  make_machine(2);
  zc->options.concurrent_evals = 0;
  data().convexity_status = -1;
  data().nlp_statistics.fc_time = 3.0;
  data().nlp_statistics.solve_time = 4.0;
  const std::string first = display();
  EXPECT_EQ(occurrences(first, "\nZorvan deduced that the problem is non-convex.\n\n"), 1);
  EXPECT_EQ(occurrences(first, "Evaluations seem expensive"), 0);  // no node processed yet
  data().nodes_processed = 1;
  const std::string second = display();
  EXPECT_EQ(occurrences(second, "non-convex"), 0);
  EXPECT_NE(second.find("\nWARNING: Evaluations seem expensive and concurrent evaluations are disabled,\n"
                        "         please consider reducing the number of threads for the branch-and-bound\n"
                        "         using option 'mip_numthreads'.\n"
                        "         Recommended value: 'mip_numthreads=1'\n\n"),
            std::string::npos)
      << second;
  data().nodes_processed = 2;
  EXPECT_EQ(occurrences(display(), "Evaluations seem expensive"), 0);
}

// Only a feasible incumbent is written to the new-point file.
TEST_F(ProgressDisplay, NewIncumbentsGoToTheNewPointFile) {
  const zvtest::ScratchDir directory;
  ASSERT_EQ(ZV_set_char_param_by_name(zc, "outdir", directory.path().c_str()), 0);
  zc->options.newpoint = 1;
  make_machine();
  offer(1.0, false);
  display();
  EXPECT_EQ(zvtest::readAll(directory.path("zorvan_newpoint.log")), "");
  offer(2.1);
  display();
  const std::string saved = zvtest::readAll(directory.path("zorvan_newpoint.log"));
  EXPECT_NE(saved.find("obj=  2.10000000000e+00"), std::string::npos) << saved;
  EXPECT_NE(saved.find("x=  1.00000000000e+00"), std::string::npos) << saved;
}

// One record per display that shows a new bound or incumbent, its members
// in order; infinite values as strings.
TEST_F(ProgressDisplay, IntermediaryOutputs) {
  zc->options.out_jsoninfo = 1;
  jsonReportCreate(zc);
  make_machine();
  auto *root = static_cast<cJSON *>(zc->jsonReport);
  cJSON *records = cJSON_GetObjectItemCaseSensitive(root, "IntermediaryOutputs");
  ASSERT_TRUE(cJSON_IsArray(records));
  cJSON *heuristics = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root, "NLPBB"), "Heuristics");
  for (const char *name : {"LocalSearch", "FeasibilityPump", "MPEC"})
    EXPECT_TRUE(cJSON_IsArray(cJSON_GetObjectItemCaseSensitive(heuristics, name))) << name;

  display();  // nothing new: bound +inf as before, no incumbent
  EXPECT_EQ(cJSON_GetArraySize(records), 0);
  offer(1.0, false);
  data().nodes_processed = 2;
  display();
  offer(2.1);
  display();
  display();
  data().restart_index = 0;
  data().convexity_status = 1;
  root_bound(0, 2.125);
  display();
  ASSERT_EQ(cJSON_GetArraySize(records), 3);
  const std::vector<std::string> keys = {"Value", "Solution", "Bound", "Time", "CpuTime", "PeakRSS_kb",
                                         "NumberOfNodes"};
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> names;
    for (const cJSON *item = cJSON_GetArrayItem(records, k)->child; item != nullptr; item = item->next)
      names.push_back(item->string);
    EXPECT_EQ(names, keys) << k;
  }
  const auto member = [&](int k, const char *key) { return cJSON_GetObjectItemCaseSensitive(cJSON_GetArrayItem(records, k), key); };
  EXPECT_STREQ(cJSON_GetStringValue(member(0, "Value")), "-inf");  // maximising, nothing feasible
  EXPECT_STREQ(cJSON_GetStringValue(member(0, "Bound")), "+inf");
  EXPECT_EQ(cJSON_GetNumberValue(member(0, "NumberOfNodes")), 2.0);
  EXPECT_TRUE(cJSON_IsObject(member(0, "Solution")));
  EXPECT_EQ(cJSON_GetNumberValue(member(1, "Value")), 2.1);
  EXPECT_EQ(cJSON_GetNumberValue(member(2, "Bound")), 2.125);
  EXPECT_GE(cJSON_GetNumberValue(member(2, "PeakRSS_kb")), 1.0);
  jsonReportRelease(zc);
}

}  // namespace
