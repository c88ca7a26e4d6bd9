// The two sub-problems of a feasibility pump pass, made on freshly built
// clones: the fixed problem (integer variables fixed at the rounded point,
// all variables continuous) and the distance problem (the L1 distance of
// the integer variables to the rounded point as its only objective). A
// failed builder call throws a runtime error that names it.
#pragma once

#include <string>
#include <vector>

#include "zorvan.h"

namespace zorvan {
namespace pump {

// Integer variables (types of the main context, n entries) fixed at rounded,
// every variable started at start.
void make_fixed_problem(ZV_context *fixed, const std::int32_t *types, const std::vector<double> &rounded,
                        const double *start);

// The objective replaced by sum |x_j - rounded_j| over the integer
// variables: a binary gets x_j or 1 - x_j, a general integer two slack
// variables and one row x_j - s1 + s2 = rounded_j. Every variable of the
// main context started at start.
void make_distance_problem(ZV_context *distance, const std::int32_t *types, const std::vector<double> &rounded,
                           const double *start);

// The message of a failed objective or term call: head, the variable index
// when variable >= 0, then the return code.
std::string builder_failure(const std::string &head, int variable, int code);

}  // namespace pump
}  // namespace zorvan
