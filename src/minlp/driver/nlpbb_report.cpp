// The final report of the task-based branch and bound, read from the context
// and the final time-stamp data after the machine has stopped.
#include "minlp/driver/nlpbb_report.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <cjson/cJSON.h>

#include "context/context.h"
#include "linalg/timers.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/mip_report_parts.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/nodes/cut_type.h"
#include "output/exit_text.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Turns the outcome of a finished run into a JSON record and a printed report. The driver first
// adds the JSON, then prints the EXIT line, then the statistics, handing the same restart count to
// the first and the last. Results published in the context, such as the incumbent, bound, gaps and
// evaluation counters, come from there, while cut, heuristic and node figures come from the final
// time-stamp data. The cut table and the JSON both read kCutFamilies under the same option test,
// so a family switched off is missing from both.
constexpr int kConvex = 1;
constexpr int kConvexityUnknown = 0;
constexpr double kPercentLimit = 1000000.0;  // larger percentages print in exponent form
constexpr int kDetailedCutLevel = 3;         // outlev above which the cut table has both lines
constexpr int kRuleWidth = 75;

// A cut family's option with its type, in the order of the table.
struct CutFamily {
  // A pointer to member, so the constant table can name an option without having an options
  // object; it is applied to the context's options when the report is made, and any nonzero value
  // counts as switched on.
  std::int32_t SolverOptions::*option;
  CutType type;
  const char *json_name;
};

// Positions matter: kJsonFamilyOrder refers to these entries by index, so 4 must stay zero-half
// and 3 Gomory. A family added or moved here needs the matching change there, or the JSON omits it
// or changes its order.
constexpr CutFamily kCutFamilies[] = {
    {&SolverOptions::mip_knapsack, CUT_KNAPSACK, "Knapsack"},
    {&SolverOptions::mip_clique, CUT_CLIQUE, "Clique"},
    {&SolverOptions::mip_mir, CUT_MIXED_INTEGER_ROUNDING, "MIR"},
    {&SolverOptions::mip_gomory, CUT_GOMORY, "Gomory"},
    {&SolverOptions::mip_zerohalf, CUT_ZERO_HALF, "ZeroHalf"},
    {&SolverOptions::mip_liftproject, CUT_LIFT_AND_PROJECT, "LiftAndProject"},
    {&SolverOptions::mip_cut_flowcover, CUT_FLOW_COVER, "FlowCover"},
    {&SolverOptions::mip_cut_probing, CUT_PROBING, "Probing"},
};

// The JSON order differs from the table's: zero-half before Gomory.
constexpr int kJsonFamilyOrder[] = {0, 1, 2, 4, 3, 5, 6, 7};

// Both operands are widened before the division so the average keeps its fraction: 7 cuts over 2
// rounds give 3.5, not 3.
double per_round(std::int64_t count, Counter rounds) {
  return static_cast<double>(count) / static_cast<double>(rounds);
}

// Chooses its layout by the same outlev threshold as the heading in print_cut_table; the two tests
// must change together, or the values no longer match the column names above them.
void print_cut_statistics(ZV_context *zc, CutType type, const TimeStampData &last) {
  const CutStatistics &s = last.cut_statistics[type];
  const std::string label = cut_type_to_string(type) + " cuts";
  if (zc->options.outlev > kDetailedCutLevel) {
    const Counter root = last.root_round_count, tree = last.tree_round_count;
    // Carried and active cuts are summed over the rounds and shown as averages, which
    // std::to_string writes with six decimals (3.5 becomes 3.500000); the other three fields are
    // plain counts.
    const std::string first = std::to_string(s.RootGenerated) + " / " + std::to_string(s.RootAdded) + " / " +
                              std::to_string(per_round(s.RootCarried, root)) + " / " +
                              std::to_string(per_round(s.RootActive, root)) + " / " +
                              std::to_string(s.RootActiveEnd);
    // Tree averages divide by the tree's own round count, and there is no end value, hence four
    // fields against the root's five.
    const std::string second = std::to_string(s.TreeGenerated) + " / " + std::to_string(s.TreeAdded) + " / " +
                               std::to_string(per_round(s.TreeCarried, tree)) + " / " +
                               std::to_string(per_round(s.TreeActive, tree));
    logMessage(zc, "%-35s =  %s\n                                       %s\n", label.c_str(), first.c_str(),
               second.c_str());
  } else {
    // The short layout shows the tree counters alone; the root counters of the listed families
    // still reach the JSON, which does not depend on outlev.
    const std::string counts = std::to_string(s.TreeGenerated) + " / " + std::to_string(s.TreeAdded);
    logMessage(zc, "%-35s =  %s\n", label.c_str(), counts.c_str());
  }
}

void print_cut_table(ZV_context *zc, const TimeStampData &last) {
  if (zc->options.outlev > kDetailedCutLevel) {
    logMessage(zc, "Cuts statistics   - root: gen / add / in / act / end\n");
    logMessage(zc, "---------------   - tree: gen / add / in / act \n\n");
  } else {
    logMessage(zc, "Cuts statistics (gen / add)\n---------------------------\n");
  }
  for (const CutFamily &family : kCutFamilies) {
    if (zc->options.*family.option != 0) print_cut_statistics(zc, family.type, last);
  }
  // User cuts have no option of their own, so a registered callback decides whether the line
  // appears. They are not in kCutFamilies and therefore have no JSON record.
  if (zc->mipUserCutsCallback != nullptr) print_cut_statistics(zc, CUT_USER, last);
  logMessage(zc, "\n");
}

// The label carries its own trailing blanks because the line is printed with a bare "%s="; a new
// label must be padded to the same width to keep the equals signs in one column.
struct HeuristicLine {
  HeuristicIndex index;
  const char *label;
};

void print_heuristic_line(ZV_context *zc, const TimeStampData &last, const HeuristicLine &line) {
  const HeuristicStatistics &s = last.heuristic_statistics[line.index];
  logMessage(zc, "%s=  %i / %i / %.3fs\n", line.label, static_cast<int>(s.calls), static_cast<int>(s.successes),
             s.time);
}

void print_heuristic_table(ZV_context *zc, const TimeStampData &last) {
  const SolverOptions &o = zc->options;
  logMessage(zc, "Heuristics statistics (calls / successes / time)\n");
  logMessage(zc, "------------------------------------------------\n");
  // The tests differ on purpose of the option: rounding is listed for any nonzero value, the other
  // three only for exactly 1.
  const struct {
    bool shown;
    HeuristicLine line;
  } singles[] = {
      {o.mip_heuristic_feaspump == 1, {HEURISTIC_FEASIBILITY_PUMP, "Feasibility pump                    "}},
      {o.mip_rounding != 0, {HEURISTIC_ROUNDING, "Rounding heuristic                  "}},
      {o.mip_heuristic_mpec == 1, {HEURISTIC_MPEC, "MPEC heuristic                      "}},
      {o.mip_heuristic_misqp == 1, {HEURISTIC_MISQP, "MISQP heuristic                     "}},
  };
  for (const auto &single : singles) {
    if (single.shown) print_heuristic_line(zc, last, single.line);
  }
  // The position in the array is the bit number in mip_heuristic_diving: a value of 5 (binary 101)
  // lists fractional and coefficient diving. Reordering the entries would put labels on the wrong
  // bits.
  const HeuristicLine divers[] = {{HEURISTIC_FRACTIONAL_DIVING, "Fractional diving heuristic         "},
                                  {HEURISTIC_VECTORLENGTH_DIVING, "Vectorlength diving heuristic       "},
                                  {HEURISTIC_COEFFICIENT_DIVING, "Coefficient diving heuristic        "},
                                  {HEURISTIC_GUIDED_DIVING, "Guided diving heuristic             "},
                                  {HEURISTIC_LINE_SEARCH_DIVING, "Line search diving heuristic        "}};
  // Indexed by the bits of mip_heuristic_lns in the same way: 18 (binary 10010) lists RINS and
  // crossover.
  const HeuristicLine searches[] = {{HEURISTIC_RENS, "RENS heuristic                      "},
                                    {HEURISTIC_RINS, "RINS heuristic                      "},
                                    {HEURISTIC_LOCAL_BRANCHING, "Local Branching heuristic           "},
                                    {HEURISTIC_MUTATION, "Mutation heuristic                  "},
                                    {HEURISTIC_CROSSOVER, "Crossover heuristic                 "}};
  // The bound 5 is the length of both arrays and has to grow with them. Higher bits are ignored,
  // and an option of -1 has every bit set, so it lists all five.
  for (int bit = 0; bit < 5; ++bit) {
    if ((o.mip_heuristic_diving & (1 << bit)) != 0) print_heuristic_line(zc, last, divers[bit]);
  }
  for (int bit = 0; bit < 5; ++bit) {
    if ((o.mip_heuristic_lns & (1 << bit)) != 0) print_heuristic_line(zc, last, searches[bit]);
  }
  if (o.mip_heuristic_localsearch == 1) {
    print_heuristic_line(zc, last, {HEURISTIC_LOCAL_SEARCH, "Local search heuristic              "});
  }
  logMessage(zc, "\n");
}

void print_gap_line(ZV_context *zc) {
  logMessage(zc, "Final optimality gap (abs / rel)    =");
  // The line is built from several messages; the newline comes only with the last piece, so
  // nothing else may be logged in between.
  if (zc->mipIncumbentFound == 0) {
    logMessage(zc, "  Infinity\n");
    return;
  }
  logMessage(zc, "  %.2e / %.2e", zc->mipAbsGap, zc->mipRelGap);
  const double percent = 100.0 * zc->mipRelGap;
  // A relative gap of 0.0123 prints as (1.23%), while 20000 is 2000000 percent, above the limit,
  // and prints as (2.00e+06%), which keeps the line short.
  logMessage(zc, std::fabs(percent) <= kPercentLimit ? " (%.2f%%)\n" : " (%.2e%%)\n", percent);
}

}  // namespace

// Handles the codes whose wording belongs to this method and leaves the others, such as the limit
// codes, to the shared texts.
void print_nlpbb_exit_text(ZV_context *zc, int code, int convexity) {
  switch (code) {
    case 0:
      // The claim weakens with the convexity status: proven, assumed, and for a non-convex model
      // merely satisfactory, since local solutions of its relaxations give no valid bound. Code
      // -200 below is graded the same way.
      logMessage(zc, convexity == kConvex              ? "EXIT: Optimal solution found.\n"
                     : convexity == kConvexityUnknown ? "EXIT: Optimal solution found (assuming convexity).\n"
                                                      : "EXIT: Satisfactory solution found.\n");
      return;
    case -200:
      logMessage(zc, convexity == kConvex ? "EXIT: Problem appears to be infeasible.\n"
                     : convexity == kConvexityUnknown
                         ? "EXIT: Problem appears to be infeasible (assuming convexity).\n"
                         : "EXIT: No integer feasible point found.\n");
      return;
    case -301:
      logMessage(zc, "EXIT: Problem is unbounded or infeasible.\n");
      return;
    case -403:
      logMessage(zc, "%s", kExploredFeasibleText);
      return;
    case -413:
      logMessage(zc, "%s", kExploredInfeasibleText);
      return;
    case -600:
      logMessage(zc, "EXIT: Internal Error.  Please notify %s.\n", ZV_SUPPORT_CONTACT);
      return;
    default:
      // The shared printer reports whether it knew the code; the unknown-code text is printed only
      // when it did not, so one of the two always answers.
      if (!print_shared_mip_exit_text(zc, code)) print_unknown_mip_exit_text(zc, code);
  }
}

void print_nlpbb_statistics(ZV_context *zc, const TimeStampData &last, Counter restarts) {
  const SolverOptions &o = zc->options;
  logMessage(zc, "\nFinal Statistics for MIP\n------------------------\n");
  logMessage(zc, "Final objective value               =");
  if (zc->mipIncumbentFound != 0) {
    logMessage(zc, "  %.14e\n", zc->mipIncumbentObj);
  } else {
    logMessage(zc, "\n");
  }
  // The context holds an infinite bound as the largest finite double, so a run that ended without
  // a bound prints 1.79769313486232e+308 here, negative when minimising.
  logMessage(zc, "Final bound value                   =  %.14e\n", zc->mipRelaxBound);
  print_gap_line(zc);
  logMessage(zc, "# of root cutting plane rounds      =  %d\n", static_cast<int>(last.root_cut_rounds));
  logMessage(zc, "# of restarts                       =  %d\n", static_cast<int>(restarts));
  logMessage(zc, "# of nodes processed                =  %d (%.3fs)\n", zc->mipNumNodes, last.node_time);
  if (o.mip_branchrule == 2 || o.mip_branchrule == 3) {
    logMessage(zc, "# of strong branching evaluations   =  %d (%.3fs)\n",
               static_cast<int>(last.strong_branching_evaluations), last.strong_branching_time);
  }
  if (zc->mipLazyConsCallback != nullptr) {
    logMessage(zc, "# of lazy constraints               =  %d (%.3fs)\n", static_cast<int>(last.lazy_constraints.size()),
               last.lazy_constraint_time);
  }
  if (zc->pre_isLinear == 1) logMessage(zc, "# of LP iterations                  = %8d\n", zc->nLPIters);
  logMessage(zc, "# of function evaluations           =  %d (%.3fs)\n", zc->nFCEvals,
             timer_slot_seconds(zc, TIMER_SLOT_FUNC_CALLBACKS));
  logMessage(zc, "# of gradient evaluations           =  %d (%.3fs)\n", zc->nGAEvals,
             timer_slot_seconds(zc, TIMER_SLOT_GRAD_CALLBACKS));
  logMessage(zc, "# of hessian evaluations            =  %d (%.3fs)\n", zc->nHEvals,
             timer_slot_seconds(zc, TIMER_SLOT_HESS_CALLBACKS));
  logMessage(zc, "# of hessian-vector evaluations     =  %d\n", zc->nHVEvals);
  // LP solves are counted apart from mipNumSolves, so the two are added, while a single timer slot
  // supplies the time.
  logMessage(zc, "# of subproblems processed          =  %d (%.3fs)\n", zc->mipNumSolves + zc->nLPSolves,
             timer_slot_seconds(zc, kNodeSubproblemSlot));
  // The same clock that the time limits are tested against, so this figure can be compared
  // directly with maxtime and mip_maxtime_real.
  logMessage(zc, "Total program time (secs)           =  %.5f (%.3f CPU time)\n", mip_solve_seconds(zc),
             mip_solve_cpu_seconds(zc));
  logMessage(zc, "Time spent in evaluations (secs)    =  %.5f\n\n", timer_slot_seconds(zc, kEvaluationSlot));
  print_cut_table(zc, last);
  print_heuristic_table(zc, last);
  print_mip_vectors(zc, zc->app_x, zc->app_c);
  logMessage(zc, "%s\n\n", std::string(kRuleWidth, '=').c_str());
}

void add_nlpbb_json(ZV_context *zc, MachineGlobalData &machine, int code, const TimeStampData &last,
                    Counter restarts) {
  auto *root = static_cast<cJSON *>(zc->jsonReport);
  // Needs both the option and an existing report object; otherwise nothing is added. Objects
  // created below belong to that report's tree and must not be deleted separately.
  if (zc->options.out_jsoninfo != 1 || root == nullptr) return;
  cJSON *output = cJSON_AddObjectToObject(root, "Output");
  machine.add_intermediary_output(output);
  cJSON_AddNumberToObject(output, "Status", code);
  // Extends an NLPBB object that is already present. cJSON does not reject duplicate names, so
  // adding one without this lookup could leave two members called NLPBB.
  cJSON *nlpbb = cJSON_GetObjectItemCaseSensitive(root, "NLPBB");
  if (nlpbb == nullptr) nlpbb = cJSON_AddObjectToObject(root, "NLPBB");
  cJSON_AddNumberToObject(nlpbb, "HighestNodeDepth", static_cast<double>(last.highest_node_depth_));
  cJSON_AddNumberToObject(nlpbb, "NumberOfRestarts", static_cast<double>(restarts));
  cJSON *cuts = cJSON_AddObjectToObject(nlpbb, "Cuts");
  for (const int k : kJsonFamilyOrder) {
    const CutFamily &family = kCutFamilies[k];
    if (zc->options.*family.option == 0) continue;
    const CutStatistics &s = last.cut_statistics[family.type];
    cJSON *record = cJSON_AddObjectToObject(cuts, family.json_name);
    // These are raw totals, unlike the table's averages: RootActive 30 over 4 rounds is 30 here
    // and 7.500000 in the table. The carried counts are not recorded.
    const struct {
      const char *name;
      std::int64_t value;
    } counters[] = {{"RootGenerated", s.RootGenerated}, {"RootAdded", s.RootAdded},
                    {"RootActive", s.RootActive},       {"RootActiveEnd", s.RootActiveEnd},
                    {"TreeGenerated", s.TreeGenerated}, {"TreeAdded", s.TreeAdded},
                    {"TreeActive", s.TreeActive}};
    for (const auto &counter : counters) cJSON_AddNumberToObject(record, counter.name, static_cast<double>(counter.value));
  }
}

}  // namespace zorvan
