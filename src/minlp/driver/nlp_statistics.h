// The counters of solved sub-contexts: what a task adds to its run record,
// the time stamps sum, and the machine writes back into the main context for
// the final report.
#pragma once

#include <cstdint>

#include "zorvan.h"

namespace zorvan {

struct ZorvanNlpStatistics {
  ZorvanNlpStatistics() = default;
  // The counters of one solved context; a failing getter throws a runtime
  // error naming it and its return code.
  explicit ZorvanNlpStatistics(ZV_context *solved);

  // Every field += the same field of other.
  void add(const ZorvanNlpStatistics &other);
  // The totals into zc's counters (each truncated to 32 bits) and timing slots.
  void write_to_context(ZV_context *zc) const;

  std::int64_t nlp_solves = 0;
  std::int64_t nlp_iterations = 0;
  std::int64_t lp_solves = 0;
  std::int64_t lp_iterations = 0;  // simplex iterations
  double solve_time = 0.0;         // seconds
  std::int64_t fc_evaluations = 0;
  double fc_time = 0.0;
  std::int64_t ga_evaluations = 0;
  double ga_time = 0.0;
  std::int64_t h_evaluations = 0;
  double h_time = 0.0;
  std::int64_t hv_evaluations = 0;
};

}  // namespace zorvan
