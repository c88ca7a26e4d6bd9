// Scratch for the partial results of the scattering sparse products, kept by
// each calling thread between products: a product's partials then land on
// memory the process already holds instead of fresh pages every call. Blocks
// above kKeptScratchBytes are returned to the system after the product.
#pragma once

#include <cstdint>

namespace rowchunks {

// Bytes of scratch a thread keeps between products.
constexpr int64_t kKeptScratchBytes = int64_t{64} << 20;

// n doubles (not cleared), or null when they cannot be allocated.
double *acquireScratch(int64_t n);
// Ends the use of the block acquireScratch returned.
void releaseScratch();

}  // namespace rowchunks
