// Seeded random host models for the local-search tests.
#pragma once

#include <random>

#include "host_model.h"

namespace lstest {

// n variables (binary, integer and continuous, some continuous ones without
// bounds) and m rows (<=, >=, = and ranged) of linear, square and bilinear
// terms, some added twice; each row's bounds are set around its value at a
// random point, so that rows hold and fail at random points alike.
void add_random_model(HostModel &host, std::mt19937_64 &rng, int n, int m);

}  // namespace lstest
