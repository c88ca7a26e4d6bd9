/*
 * Holds thread counts, the dynamic flag, the reproducibility branch and call counters in
 * process-wide atomics, and passes only thread counts on to OpenBLAS. A count set globally or for
 * a domain goes through applyBlasThreads, which picks the one that applies. Everything else is
 * just stored until mklServiceRecord reads it back, one atomic after another, so a record taken
 * while another thread writes may mix old and new values.
 */
#include "platform/mkl/mkl_service.h"

#include <cblas.h>

#include <atomic>

namespace {

std::atomic<int> dynamicFlag{1};
std::atomic<int> cbwrBranch{0};
std::atomic<int> domainThreads[5] = {};
std::atomic<int> globalThreads{0};
std::atomic<int64_t> freeBuffersCalls{0};
std::atomic<int64_t> finalizeCalls{0};

bool validDomain(int domain) { return domain >= MKL_DOMAIN_ALL && domain <= MKL_DOMAIN_PARDISO; }

// The range also lets through 6 and 7, which have no name in the enum, while 5 and 11 are refused.
bool validBranch(int b) {
  return b == MKL_CBWR_AUTO || b == MKL_CBWR_COMPATIBLE || b == MKL_CBWR_SSE2 ||
         (b >= 6 && b <= MKL_CBWR_AVX2) || b == MKL_CBWR_AVX512;
}

// The system CBLAS runs with the BLAS domain's own count, else the global one.
void applyBlasThreads() {
  const int own = domainThreads[MKL_DOMAIN_BLAS];
  const int nt = own > 0 ? own : globalThreads.load();
  // With both counts 0 nothing is handed over and OpenBLAS keeps the count it has.
  if (nt > 0) openblas_set_num_threads(nt);
}

}  // namespace

int MKL_Domain_Set_Num_Threads(int nt, int domain) {
  if (!validDomain(domain) || nt < 0) return 0;
  if (domain == MKL_DOMAIN_ALL) {
    for (auto &d : domainThreads) d = nt;
  } else {
    domainThreads[domain] = nt;
  }
  applyBlasThreads();
  return 1;
}

int MKL_Domain_Get_Max_Threads(int domain) {
  if (domain == MKL_DOMAIN_BLAS || domain == MKL_DOMAIN_ALL) return openblas_get_num_threads();
  if (!validDomain(domain)) return 0;
  const int nt = domainThreads[domain];
  return nt > 0 ? nt : MKL_Get_Max_Threads();
}

void MKL_Set_Num_Threads(int nt) {
  if (nt <= 0) return;
  globalThreads = nt;
  applyBlasThreads();
}

int MKL_Get_Max_Threads() {
  const int nt = globalThreads;
  return nt > 0 ? nt : openblas_get_num_threads();
}

void MKL_Set_Dynamic(int flag) { dynamicFlag = flag != 0 ? 1 : 0; }

int MKL_CBWR_Get_Auto_Branch() {
  // The tests go from the widest instruction set down, because a processor with AVX2 reports AVX
  // and SSE4.2 as well.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return MKL_CBWR_AVX512;
  if (__builtin_cpu_supports("avx2")) return MKL_CBWR_AVX2;
  if (__builtin_cpu_supports("avx")) return MKL_CBWR_AVX;
  if (__builtin_cpu_supports("sse4.2")) return MKL_CBWR_SSE4_2;
  return MKL_CBWR_SSE2;
}

int MKL_CBWR_Set(int setting) {
  if (!validBranch(setting)) return MKL_CBWR_ERR_INVALID_INPUT;
  cbwrBranch = setting;
  return MKL_CBWR_SUCCESS;
}

void MKL_Free_Buffers() { ++freeBuffersCalls; }

void MKL_Finalize() { ++finalizeCalls; }

MklServiceRecord mklServiceRecord() {
  MklServiceRecord r{};
  r.dynamic = dynamicFlag;
  r.cbwrBranch = cbwrBranch;
  for (int d = 0; d < 5; ++d) r.domainThreads[d] = domainThreads[d];
  r.globalThreads = globalThreads;
  r.freeBuffersCalls = freeBuffersCalls;
  r.finalizeCalls = finalizeCalls;
  return r;
}
