// Fixtures of the multistart runs through the C interface: models with known
// local and global minima built on evaluation routines (which may sleep or
// watch how many host routines run at once), the options of a run, its
// output and the report rows it prints.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace mstest {

// What the host routines of a model share: their sleep, the routines now
// running and the most that ever ran at once.
struct HostWatch {
  int sleep_microseconds = 0;
  std::atomic<int> inside{0};
  std::atomic<int> most_inside{0};
  std::atomic<int> calls{0};
  // Enters a host routine; leave() after it.
  void enter();
  void leave();
};

// f(x) = (x^2 - 1)^2 + 0.3 x on [-2, 2].
void build_well(ZV_context *zc, HostWatch *watch);
// The six-hump camel on [-3, 3] x [-2, 2].
void build_camel(ZV_context *zc, HostWatch *watch);
// Rosenbrock's function on [-5, 5]^2 from (-1.2, 1).
void build_rosenbrock(ZV_context *zc, HostWatch *watch);

// ms_enable 1 with these solves, stop rule and threads; quiet sub-solves.
void set_multistart(ZV_context *zc, int maxsolves, int terminate, int threads);

// The report rows of the multistart in text (not the "*" rows of best
// feasible points).
std::vector<std::string> report_rows(const std::string &text);
// A row without its ThreadID and Real Time columns.
std::string timing_free(const std::string &row);

std::vector<double> primal_values(ZV_context *zc);
double objective(ZV_context *zc);

}  // namespace mstest
