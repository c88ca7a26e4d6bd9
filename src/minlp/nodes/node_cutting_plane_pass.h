// The pieces of a node cutting-plane pass that its callers and tests reach:
// the cut type of an own-separator family and the selection of candidates.
#pragma once

#include <cstdint>

#include "minlp/nodes/cut.h"

namespace zorvan {

// The cut type of a CUTSfamily of the own separators; any other family
// throws a runtime error "Unknown cut family: '<family>'".
CutType cut_type_of_family(std::int32_t family);

// Appends to cuts, in the order of sorted (decreasing efficacy), every
// candidate with entries whose parallelism with each cut in cuts is not
// above kMaxParallelism, until the selected entries exceed nonzero_limit (the
// cut that crosses it is still taken). Returns the selected cuts.
CutList select_cuts(const CutList &sorted, CutList &cuts, std::int64_t nonzero_limit);

}  // namespace zorvan
