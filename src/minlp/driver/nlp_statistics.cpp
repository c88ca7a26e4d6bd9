// The counters of a solved sub-context, their sums and their write-back into
// a context.
#include "minlp/driver/nlp_statistics.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "eval/eval_protocol.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/mip_timers.h"

namespace zorvan {

namespace {

// Timer slot of the solve seconds of a report.
constexpr int kSolveTimeSlot = 24;

// The resolved algorithm of an active-set solve.
constexpr std::int32_t kActiveSetAlgorithm = 3;

// A getter's result; a failure names the getter and its code.
template <typename Value, typename Getter>
Value checked(Getter getter, ZV_context *zc, const char *name) {
  // Value appears only inside the body, so callers must name it, and it has to match the type the
  // getter writes through its pointer.
  Value value{};
  const int code = getter(zc, &value);
  if (code != 0) {
    throw std::runtime_error(std::string("Error in ZorvanNlpStatistics; function: '") + name +
                             "'; zorvan_return_code: '" + std::to_string(code) + "'.");
  }
  return value;
}

}  // namespace

// Each record stands for one solve: either lp_solves or nlp_solves becomes 1 and the other stays
// 0, so summed records count the sub-problems of each kind.
ZorvanNlpStatistics::ZorvanNlpStatistics(ZV_context *solved) {
  solve_time = timer_slot_seconds(solved, kSolveTimeSlot);
  // The slot reads 0 when the context has no timing block; the negated test sends that, and a NaN,
  // to the getter.
  if (!(solve_time > 0.0)) solve_time = checked<double>(ZV_get_solve_time_real, solved, "ZV_get_solve_time_real");
  // Both conditions are needed: a linear model solved by another algorithm is counted as an NLP
  // solve with its own iteration count.
  if (solved->pre_isLinear == 1 && solved->resolvedAlgorithm == kActiveSetAlgorithm) {
    lp_iterations = solved->nLPIters;
    lp_solves = 1;
  } else {
    // The return code is dropped here, so a failing getter does not throw as the checked ones do.
    int iterations = 0;
    (void)ZV_get_number_iters(solved, &iterations);
    nlp_iterations = iterations;
    nlp_solves = 1;
  }
  fc_evaluations = checked<int>(ZV_get_number_FC_evals, solved, "ZV_get_number_FC_evals");
  fc_time = timer_slot_seconds(solved, TIMER_SLOT_FUNC_CALLBACKS);
  ga_evaluations = checked<int>(ZV_get_number_GA_evals, solved, "ZV_get_number_GA_evals");
  ga_time = timer_slot_seconds(solved, TIMER_SLOT_GRAD_CALLBACKS);
  h_evaluations = checked<int>(ZV_get_number_H_evals, solved, "ZV_get_number_H_evals");
  h_time = timer_slot_seconds(solved, TIMER_SLOT_HESS_CALLBACKS);
  hv_evaluations = checked<int>(ZV_get_number_HV_evals, solved, "ZV_get_number_HV_evals");
}

void ZorvanNlpStatistics::add(const ZorvanNlpStatistics &other) {
  using S = ZorvanNlpStatistics;
  // Fields are summed through these two lists of member pointers, eight counts and four times. A
  // new field must join one of them, or totals silently leave it out.
  for (std::int64_t S::*count : {&S::nlp_solves, &S::nlp_iterations, &S::lp_solves, &S::lp_iterations,
                                 &S::fc_evaluations, &S::ga_evaluations, &S::h_evaluations, &S::hv_evaluations})
    this->*count += other.*count;
  for (double S::*time : {&S::solve_time, &S::fc_time, &S::ga_time, &S::h_time}) this->*time += other.*time;
}

// Assigns rather than adds, so the record must already hold the full totals; whatever the context
// counted before is overwritten.
void ZorvanNlpStatistics::write_to_context(ZV_context *zc) const {
  zc->mipNumSolves = to_context_counter(nlp_solves);
  zc->nIters = to_context_counter(nlp_iterations);
  zc->nLPSolves = to_context_counter(lp_solves);
  zc->nLPIters = to_context_counter(lp_iterations);
  zc->nFCEvals = to_context_counter(fc_evaluations);
  zc->nGAEvals = to_context_counter(ga_evaluations);
  zc->nHEvals = to_context_counter(h_evaluations);
  zc->nHVEvals = to_context_counter(hv_evaluations);
  // The sum is formed in 64 bits and converted once.
  zc->nTotalEvals = to_context_counter(fc_evaluations + ga_evaluations + h_evaluations + hv_evaluations);
  TimerBlock *timers = zc->timers;
  // The counters are written before this exit, so a context without timers still receives them.
  if (timers == nullptr) return;
  // Slot 24 is also kNodeSubproblemSlot, so this total is what the timing report shows for all
  // node subproblems.
  timers->wallTotal[kSolveTimeSlot] = static_cast<float>(solve_time);
  timers->wallTotal[TIMER_SLOT_FUNC_CALLBACKS] = static_cast<float>(fc_time);
  timers->wallTotal[TIMER_SLOT_GRAD_CALLBACKS] = static_cast<float>(ga_time);
  timers->wallTotal[TIMER_SLOT_HESS_CALLBACKS] = static_cast<float>(h_time);
  // Rebuilt from the three callback times; Hessian-vector products have a count but no time field,
  // so they add nothing here.
  timers->wallTotal[TIMER_SLOT_ALL_CALLBACKS] = static_cast<float>(fc_time + ga_time + h_time);
}

}  // namespace zorvan
