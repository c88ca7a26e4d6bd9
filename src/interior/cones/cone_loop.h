// The loop over the cones that every cone kernel runs: serial on the calling
// thread, or an OpenMP loop with static schedule when the cone set-up chose
// parallel loops, the BLAS domain held to blasThreads meanwhile. Each
// iteration touches only its own cone's block.
#pragma once

#include <cstdint>
#include <exception>

#include "context/context.h"
#include "interior/cones/cone_data.h"
#include "platform/mkl/mkl_service.h"

// The cone data of the barrier block, or nullptr when there is none.
ConeData *coneDataOf(const ZV_context *zc);

template <typename Body>
void coneParallelLoop(const ConeData &cd, Body &&body) {
  const int32_t n = cd.numCones;
  if (cd.parallel != 1) {
    for (int32_t i = 0; i < n; ++i) body(i);
    return;
  }
  const int saved = MKL_Domain_Get_Max_Threads(MKL_DOMAIN_BLAS);
  if (saved != cd.blasThreads) MKL_Domain_Set_Num_Threads(cd.blasThreads, MKL_DOMAIN_BLAS);
  std::exception_ptr failure = nullptr;
#pragma omp parallel for schedule(static) num_threads(cd.numThreads)
  for (int32_t i = 0; i < n; ++i) {
    try {
      body(i);
    } catch (...) {
#pragma omp critical(zv_cone_loop_failure)
      if (failure == nullptr) failure = std::current_exception();
    }
  }
  if (saved != cd.blasThreads) MKL_Domain_Set_Num_Threads(saved, MKL_DOMAIN_BLAS);
  if (failure != nullptr) std::rethrow_exception(failure);
}
