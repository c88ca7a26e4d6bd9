// Random start points of multistart retries.
#pragma once

#include <memory>
#include <random>

#include "minlp/driver/counter.h"
#include "zorvan.h"

namespace zorvan {

// ms_maxsolves when positive, else min(10 n, 100).
Counter get_ms_maxsolves(ZV_context *zc);

// n values around centre within the tightened bounds (windowed by
// ms_startptrange and ms_maxbndrange), one draw of generator per variable
// whose bounds differ; the caller seeds and owns generator.
std::unique_ptr<double[]> generate_random_point(ZV_context *zc, const double *centre, std::mt19937_64 &generator);

}  // namespace zorvan
