// The MINLP timing block that the classic engine's final report writes to
// its debug file with mip_debug 1.
#pragma once

#include <cstdio>

#include "zorvan.h"

namespace zorvan {

// The block for the context's mip_method: the total program time, then each
// time slot of the method with its share of the total.
void write_minlp_timing(const ZV_context *zc, FILE *file);

}  // namespace zorvan
