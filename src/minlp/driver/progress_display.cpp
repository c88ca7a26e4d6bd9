// The display of each pass to a new time stamp: the best bound over the
// roots, the incumbent and gap, the context's MIP results, the host's node
// routine, the table phase and its header, the stop rules and, when one is
// due, a line of the root cutting-plane or tree table. It runs under the
// machine lock; an out-of-memory time stamp stops the run without output, a
// node routine answering -504 stops it as the user's request.
#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "context/api_guard.h"
#include "eval/host_step.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/progress_headers.h"
#include "minlp/driver/solution.h"
#include "minlp/nodes/node_nlpbb.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Condenses each pass into one bound, one incumbent and one pair of gaps, publishes them in the
// context and then decides whether to stop and whether to print. Members carry the picture from
// pass to pass: the shown incumbent and bound reveal what changed, display_phase_ selects header
// and table, and next_node_mark_ spaces the tree lines. The order in display_progress matters: the
// context is filled before the host's node routine runs, and the header comes before the line.
// Phase change and stop rules each report whether they require a line, and stop_ is only ever set
// here, not cleared.
constexpr std::int32_t kUserStop = -504;
constexpr std::int32_t kNonConvex = -1;
constexpr std::int32_t kConvex = 1;
constexpr std::int32_t kPhaseNone = 0;
constexpr std::int32_t kPhaseRootRelaxation = 1;
constexpr std::int32_t kPhaseRootCuts = 2;
constexpr std::int32_t kPhaseTree = 3;
constexpr int kTimeColumnLevel = 2;
constexpr int kSimplexColumnLevel = 4;
// Evaluations are expensive when they take more than this share of the
// sub-problem time divided by the threads.
constexpr double kExpensiveEvaluationShare = 0.5;
constexpr char kNoGap[] = "         ";
constexpr int kLinePieceLength = 256;

// Declared separately because GCC does not accept the attribute after the declarator of a
// definition. It makes the compiler check the arguments from the second on against the format.
std::string printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char *format, ...) {
  char text[kLinePieceLength];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters and still terminated, so a line is assembled from several
  // short pieces.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The context keeps an infinite bound as the largest finite double.
double context_bound(double bound) {
  // Finite values pass unchanged. A minimisation without a bound yet has minus infinity, which is
  // stored as -DBL_MAX.
  if (bound == std::numeric_limits<double>::infinity()) return DBL_MAX;
  if (bound == -std::numeric_limits<double>::infinity()) return -DBL_MAX;
  return bound;
}

// The incumbent beats the cutoff option (maximising only with goal 1).
bool beats_cutoff(const ZV_context *zc, double objective) {
  // Strict: an objective equal to the cutoff does not beat it.
  if (zc->objGoal == 0) return objective < zc->options.mip_cutoff;
  return zc->objGoal == 1 && objective > zc->options.mip_cutoff;
}

}  // namespace

// Starts from the weakest possible bound and keeps the tightest candidate. When minimising, roots
// at 3.0 and 3.5 with 4.0 already shown give 4.0, so the reported bound does not fall back from
// one pass to the next.
double MachineGlobalData::best_bound(const TimeStampData &d) const {
  const bool minimising = minimises(context_);
  double bound = -worst_value(context_);
  const auto tighten = [&](double value) { bound = minimising ? std::max(bound, value) : std::min(bound, value); };
  // For a non-convex problem the root bounds are not used, and a negative restart index means
  // there is no root to look at; both leave just the bound already shown.
  if (d.restart_index >= 0 && d.convexity_status != kNonConvex) {
    for (Counter restart = 0; restart <= d.restart_index; ++restart) {
      // The first root counts only once convexity is proven or no node is open.
      if (restart == 0 && d.convexity_status != kConvex && d.open_nodes > 0) continue;
      // Without restarts the search has no root of index 0.
      const auto index = static_cast<std::size_t>(restart);
      if (index >= root_nodes_.size() || !root_nodes_[index]) continue;
      const auto &root = static_cast<const NodeNLPBB &>(*root_nodes_[index]);
      // Taken while the machine lock is held, so code that holds a node's mutex must not wait for
      // the machine lock, or the two threads could block each other.
      const std::lock_guard<std::mutex> lock(root.mutex_);
      tighten(root.bound);
    }
  }
  tighten(shown_bound_);
  return bound;
}

void MachineGlobalData::write_progress_results(const TimeStampData &d, double bound, double absolute,
                                               double relative) {
  ZV_context *zc = context_;
  zc->mipRelaxBound = context_bound(bound);
  zc->mipAbsGap = absolute;
  zc->mipRelGap = relative;
  // Without a new node objective the context keeps the earlier one.
  if (d.has_last_node_objective) zc->mipLastNodeObj = d.last_node_objective;
  zc->mipNumNodes = to_context_counter(d.nodes_processed);
  if (zc->timers != nullptr) zc->timers->wallTotal[kStrongBranchingSlot] = static_cast<float>(d.strong_branching_time);
  d.nlp_statistics.write_to_context(zc);
}

void MachineGlobalData::check_evaluation_cost(const TimeStampData &d) {
  if (d.nodes_processed < 1 || evaluation_warning_checked_) return;
  // Set before the remaining tests, so the check is made once per run, at the first pass with a
  // processed node, even if it ends without a warning.
  evaluation_warning_checked_ = true;
  ZV_context *zc = context_;
  const Counter threads = parameters_.number_of_threads;
  if (threads <= 1 || zc->options.concurrent_evals != 0 || zc->timers == nullptr) return;
  const double evaluations = zc->timers->wallTotal[kEvaluationSlot];
  const double solves = zc->timers->wallTotal[kNodeSubproblemSlot];
  // With 8 threads, 40 s of sub-problems and 10 s of evaluations, the threshold is 0.5 * 40 / 8 =
  // 2.5 s, so the warning is given and recommends 0.5 * 40 / 10 = 2 threads. Passing the test also
  // means evaluations is positive and can be divided by.
  if (!(evaluations > kExpensiveEvaluationShare * solves / static_cast<double>(threads))) return;
  // Below the thread count, as the test above shows.
  const int recommended = std::max(1, static_cast<int>(kExpensiveEvaluationShare * solves / evaluations));
  logMessage(zc,
             "\nWARNING: Evaluations seem expensive and concurrent evaluations are disabled,\n"
             "         please consider reducing the number of threads for the branch-and-bound\n"
             "         using option 'mip_numthreads'.\n"
             "         Recommended value: 'mip_numthreads=%i'\n\n",
             recommended);
}

void MachineGlobalData::call_node_routine() {
  ZV_context *zc = context_;
  const ZV_point_routine routine = zc->mipNodeCallback;
  // Once the host asked to stop, the passes that wind the run down do not
  // call it again.
  if (routine == nullptr || user_stop_code_ == kUserStop) return;
  int code = 0;
  {
    // The serving scope covers the host's call alone and ends before the answer is acted on.
    // Answers other than -504 have no effect.
    const ContextServingScope serving(zc);
    code = runHostStep(serializeHostRoutines(zc),
                       [&] { return routine(zc, nullptr, nullptr, zc->mipNodeUserParams); });
  }
  if (code == kUserStop) stop_as_user();
}

// The caller must hold mutex_. The stop code makes the driver return -504 ahead of any limit or
// incumbent result, and repeating the call changes nothing.
void MachineGlobalData::stop_as_user() {
  user_stop_code_ = kUserStop;
  abort_sub_solves_ = true;
  stop_ = true;
}

// For callers that do not hold mutex_. Code already under that lock uses stop_as_user, because a
// std::mutex cannot be locked twice by one thread.
void MachineGlobalData::stop_for_host() {
  const std::lock_guard<std::mutex> lock(mutex_);
  stop_as_user();
}

// Returns whether the phase alone requires a line: on each pass with root cuts, on reaching the
// tree, and at each node mark.
bool MachineGlobalData::advance_display_phase(const TimeStampData &d) {
  const int outlevel = context_->options.mip_outlevel;
  const std::int32_t previous = display_phase_;
  std::int32_t phase = kPhaseRootRelaxation;
  // The tree phase is final: a restart that runs root cuts again does not switch the table back.
  if (previous == kPhaseTree || d.nodes_processed > 0) {
    phase = kPhaseTree;
  } else if (d.root_cut_rounds > 0) {
    phase = kPhaseRootCuts;
  }
  display_phase_ = phase;
  std::string header;
  if (previous == kPhaseNone && phase == kPhaseRootRelaxation) header = root_relaxation_header(outlevel);
  if (previous == kPhaseRootRelaxation && phase == kPhaseRootCuts) header = root_cutting_planes_header(outlevel);
  const bool tree_reached = (previous == kPhaseRootRelaxation || previous == kPhaseRootCuts) && phase == kPhaseTree;
  if (tree_reached) header = tree_search_header(outlevel);
  if (outlevel > 0 && !header.empty()) logMessage(context_, "%s", header.c_str());
  bool force = phase == kPhaseRootCuts || tree_reached;
  if (phase != kPhaseTree) return force;
  // The interval lines follow the processed nodes, which do not depend on
  // the number of workers, so neither does the table.
  if (d.nodes_processed >= next_node_mark_) {
    // Moves one interval per pass: with mark and interval at 100, a pass at 120 nodes prints a
    // line and sets the next mark to 200.
    next_node_mark_ += output_interval_;
    force = true;
  }
  return force;
}

bool MachineGlobalData::apply_stop_rules(const TimeStampData &d, double seconds, double absolute, double relative,
                                         Counter unexplored) {
  const SolverOptions &o = context_->options;
  const auto *incumbent = static_cast<const Solution *>(shown_incumbent_.get());
  const bool feasible = incumbent != nullptr && incumbent->feasible;
  // With a cutoff inside objrange, the first feasible point is not enough: minimising with cutoff
  // 50, an incumbent of 60 lets the search go on and one of 49 ends it.
  const bool first_feasible = (o.mip_terminate == 1 || o.mip_terminate == 2) && feasible &&
                              (o.mip_cutoff >= o.objrange || beats_cutoff(context_, incumbent->objective));
  const bool out_of_time = seconds >= o.maxtime || seconds >= o.mip_maxtime_real;
  // The limits are inclusive, so a zero tolerance still stops at a gap of exactly zero;
  // mip_maxnodes of 0 or less sets no node limit.
  const bool line = first_feasible || out_of_time || (o.mip_maxnodes > 0 && d.nodes_processed >= o.mip_maxnodes) ||
                    relative <= o.mip_opt_gap_rel || absolute <= o.mip_opt_gap_abs;
  // Of these rules, only the time limit also asks running sub-solves to abort.
  if (out_of_time) abort_sub_solves_ = true;
  // An exhausted tree stops the run but does not by itself ask for a line, hence the separate
  // test.
  if (line || unexplored == 0) stop_ = true;
  return line;
}

void MachineGlobalData::print_progress_line(const TimeStampData &d, const LineTexts &texts, double seconds,
                                            double average_simplex_iterations, Counter unexplored) {
  const int outlevel = context_->options.mip_outlevel;
  if (outlevel <= 0 || (display_phase_ != kPhaseRootCuts && display_phase_ != kPhaseTree)) return;
  const char *solution = texts.solution.c_str(), *tag = texts.tag.c_str();
  const char *bound = texts.bound.c_str(), *gap = texts.gap.c_str();
  std::string line;
  if (display_phase_ == kPhaseRootCuts) {
    // The round shown is one behind the counter, so the first round prints as 0, and the cut count
    // beside it is the one stored after the previous root line.
    line = printed("  %3" PRId64 "    %5" PRId64, d.root_cut_rounds - 1, shown_cut_count_) +
           printed("  %12s %4s %12s %10s", solution, tag, bound, gap);
  } else {
    line = printed("%7" PRId64 " %7" PRId64, d.nodes_processed, unexplored) +
           printed(" %12s %4s %12s %10s", solution, tag, bound, gap);
  }
  if (outlevel >= kTimeColumnLevel) line += printed("%10.3f", seconds);
  if (display_phase_ == kPhaseTree && outlevel >= kSimplexColumnLevel)
    line += printed("%10.1f", average_simplex_iterations);
  line += "\n";
  logMessage(context_, "%s", line.c_str());
  // Refreshed only after printing; doing it earlier would put the new count beside the older round
  // number.
  if (display_phase_ == kPhaseRootCuts) shown_cut_count_ = root_cut_count(d.restart_index);
}

// Counts the cuts of the root's last pass, not a total. Without a root for this index the previous
// count stands, and a root without passes gives 0.
Counter MachineGlobalData::root_cut_count(Counter restart_index) const {
  if (restart_index < 0 || static_cast<std::size_t>(restart_index) >= root_nodes_.size()) return shown_cut_count_;
  const auto *root = static_cast<const NodeNLPBB *>(root_nodes_[static_cast<std::size_t>(restart_index)].get());
  if (root == nullptr) return shown_cut_count_;
  // One set of sizes serves both the index and the access, so the two agree on which pass is last.
  const NodeListSizes sizes = root->list_sizes();
  if (sizes.cuts_per_pass == 0) return 0;
  return static_cast<Counter>(root->cut_pass(sizes.cuts_per_pass - 1, sizes).size());
}

void MachineGlobalData::display_progress() {
  ZV_context *zc = context_;
  const SolverOptions &o = zc->options;
  auto &d = static_cast<TimeStampData &>(get_current_time_stamp_data());

  // Compares with the status of the previous pass, so the message appears only on the change from
  // unknown to non-convex; the member must be updated after this test.
  if (convexity_status_ == 0 && d.convexity_status == kNonConvex)
    logMessage(zc, "\nZorvan deduced that the problem is non-convex.\n\n");
  convexity_status_ = d.convexity_status;

  const double seconds = mip_solve_seconds(zc);
  const auto &pool = d.solution_pool_->get_solutions();
  const std::shared_ptr<bnblib::AbstractSolution> best = pool.empty() ? nullptr : *pool.begin();
  // Compares the objects, not their objectives: a different solution with an equal value still
  // counts as new.
  const bool new_incumbent = best != shown_incumbent_;
  if (new_incumbent) shown_incumbent_ = best;
  const auto *incumbent = static_cast<const Solution *>(shown_incumbent_.get());
  const bool feasible = incumbent != nullptr && incumbent->feasible;

  LineTexts texts;
  texts.solution = " ";
  texts.gap = kNoGap;
  if (feasible) texts.solution = format_number(incumbent->objective);
  // The divisor is at least 1, so a run without LP solves shows 0.0.
  const double average_simplex_iterations = static_cast<double>(d.nlp_statistics.lp_iterations) /
                                            static_cast<double>(std::max<Counter>(1, d.nlp_statistics.lp_solves));
  // Counts the root held back for a restart: with no open node and restart_index 1 this is 1,
  // which keeps the stop rules from taking the tree as finished. The driver's unexplored_nodes
  // uses the same sum and must agree.
  const Counter unexplored = d.open_nodes + (o.mip_restart == 1 && d.restart_index == 1 ? 1 : 0);
  const double bound = best_bound(d);
  texts.bound = format_number(bound);
  const double absolute = absolute_gap(zc, incumbent, bound);
  const double relative = relative_gap(zc, incumbent, bound);
  // DBL_MAX stands for no usable gap and leaves the column blank; 0.0123 prints as 1.23%.
  if (relative != DBL_MAX) texts.gap = printed("%7.2f%%", 100.0 * relative);

  if (d.out_of_memory) {
    stop_ = true;
    return;
  }
  // Export and results come before the node routine so that the host finds this pass's values in
  // the context.
  export_incumbent(false);
  write_progress_results(d, bound, absolute, relative);
  check_evaluation_cost(d);
  // Has to run before shown_bound_ is overwritten below, since it looks for a change against the
  // previous pass.
  if (o.out_jsoninfo == 1 && (bound != shown_bound_ || new_incumbent)) append_intermediary_output();

  // The first finite bound gets a line of its own.
  bool force = std::isinf(shown_bound_) && bound != shown_bound_;
  if (new_incumbent) {
    // Only a feasible incumbent was exported and can be saved.
    if ((o.newpoint == 1 || o.newpoint == 2) && feasible) writeNewpointFile(zc, 1);
    if (incumbent != nullptr) texts.tag = incumbent->origin;
    force = true;
  }
  shown_bound_ = bound;
  call_node_routine();
  // The call stands left of the || so that it runs even when a line is already forced; the other
  // way round, short-circuiting would skip the phase change and its header. The stop rules below
  // depend on the same order.
  force = advance_display_phase(d) || force;
  force = apply_stop_rules(d, seconds, absolute, relative, unexplored) || force;
  if (force) print_progress_line(d, texts, seconds, average_simplex_iterations, unexplored);
}

}  // namespace zorvan
