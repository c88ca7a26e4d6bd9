// The building blocks of the rounding procedures: integer ranges of the
// bounds, rounding with the integrality tolerance, the working state of the
// multi-step procedures and the steps that act on its pending variables.
// Every rounded value of an integer variable lies in its integer range.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "zorvan.h"

namespace zorvan {
namespace rounding {

// The integers an integer variable may take: [ceil(lb - tol), floor(ub + tol)].
struct IntegerRange {
  double lower;
  double upper;
};
IntegerRange integer_range(const ZV_context *zc, std::int32_t j);
// mip_integer_tol of the context.
double integer_tolerance(const ZV_context *zc);

// floor(v + tol) and ceil(v - tol): a value within tol of an integer rounds to it.
inline double round_down(double v, double tol) { return std::floor(v + tol); }
inline double round_up(double v, double tol) { return std::ceil(v - tol); }
// v clamped into the range.
double clamp_to(const IntegerRange &range, double v);
bool is_integer_variable(const ZV_context *zc, std::int32_t j);

// Values of the n variables and whether each one is set yet.
struct RoundingState {
  std::vector<double> value;
  std::vector<unsigned char> done;
  void set(std::int32_t j, double v) {
    value[static_cast<std::size_t>(j)] = v;
    done[static_cast<std::size_t>(j)] = 1;
  }
  bool pending(std::int32_t j) const { return done[static_cast<std::size_t>(j)] == 0; }
};

// Continuous variables keep x; an integer variable beyond its range takes the
// range's nearest end; one within tol of an integer takes it; a fractional
// one that presolve removed waits for the expansion (value 0); the rest stay
// pending.
RoundingState pre_assign(const ZV_context *zc, const double *x);
// Pending variables within threshold of their nearest integer take it.
void round_near_integers(const ZV_context *zc, RoundingState &state, const double *x, double threshold);
// Every pending variable takes its nearest integer (halves to even).
void round_nearest(const ZV_context *zc, RoundingState &state, const double *x);
// Up when the running sum of pending indices is even, down when odd; the
// sum starts at the sum of all pending indices and grows by each index seen.
void round_by_parity(const ZV_context *zc, RoundingState &state, const double *x);
// Pending variables at least threshold from the root point move away from
// it: down below the root, up above it, to the nearest integer at it.
void round_toward_root(const ZV_context *zc, RoundingState &state, const double *x, const double *root,
                       double threshold);
// Every pending variable takes ceil(x) (up) or floor(x).
void round_all_pending(const ZV_context *zc, RoundingState &state, const double *x, bool up);
// Pending variables follow the votes of the nearly active constraints at x;
// false (nothing changed) when the evaluation at x fails.
bool round_pending_by_constraints(ZV_context *zc, RoundingState &state, const double *x);
// The values of presolve-eliminated variables from the others; the result.
std::vector<double> expand(ZV_context *zc, RoundingState &state);

}  // namespace rounding
}  // namespace zorvan
