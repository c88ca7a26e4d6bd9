// Stand-in over OpenBLAS: thread counts of the BLAS domain reach OpenBLAS;
// the dynamic flag, the code branch and the other domains are recorded.
#include "platform/mkl/mkl_service.h"

#include <mutex>

extern "C" void openblas_set_num_threads(int threads);

namespace {

std::mutex settingsMutex;
MklServiceSettings settings = {1, 0, {0, 0, 0, 0, 0}, 0};

// Thread count that OpenBLAS should use: the BLAS domain's own count when
// given, else the global one. Called with the mutex held.
void applyBlasThreads() {
  const int threads = settings.domainThreads[MKL_DOMAIN_BLAS] > 0 ? settings.domainThreads[MKL_DOMAIN_BLAS]
                                                                   : settings.numThreads;
  if (threads > 0) openblas_set_num_threads(threads);
}

// The branch the processor supports best, numbered like the code branches.
int detectBranch() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return MKL_CBWR_AVX512;
  if (__builtin_cpu_supports("avx2")) return MKL_CBWR_AVX2;
  if (__builtin_cpu_supports("avx")) return MKL_CBWR_AVX;
  if (__builtin_cpu_supports("sse4.2")) return MKL_CBWR_SSE4_2;
  if (__builtin_cpu_supports("sse4.1")) return MKL_CBWR_SSE4_1;
  if (__builtin_cpu_supports("ssse3")) return MKL_CBWR_SSSE3;
  if (__builtin_cpu_supports("sse3")) return MKL_CBWR_SSE3;
  if (__builtin_cpu_supports("sse2")) return MKL_CBWR_SSE2;
#endif
  return MKL_CBWR_COMPATIBLE;
}

}  // namespace

extern "C" {

void MKL_Set_Dynamic(int flag) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  settings.dynamic = flag != 0 ? 1 : 0;
}

int MKL_CBWR_Get_Auto_Branch(void) { return detectBranch(); }

int MKL_CBWR_Set(int branch) {
  if (branch < MKL_CBWR_OFF || branch > MKL_CBWR_AVX512_E1) return MKL_CBWR_ERR_INVALID_INPUT;
  std::lock_guard<std::mutex> lock(settingsMutex);
  settings.branch = branch;
  return MKL_CBWR_SUCCESS;
}

int MKL_Domain_Set_Num_Threads(int threads, int domain) {
  if (domain < MKL_DOMAIN_ALL || domain > MKL_DOMAIN_PARDISO || threads < 0) return 0;
  std::lock_guard<std::mutex> lock(settingsMutex);
  if (domain == MKL_DOMAIN_ALL) {
    settings.numThreads = threads;
  } else {
    settings.domainThreads[domain] = threads;
  }
  applyBlasThreads();
  return 1;
}

void MKL_Set_Num_Threads(int threads) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  settings.numThreads = threads > 0 ? threads : 0;
  applyBlasThreads();
}

}  // extern "C"

MklServiceSettings mklServiceSettings() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return settings;
}
