// Platform service routines: threads, conditional numerical reproducibility
// and buffers.
//
// In the Debian build the BLAS domain's thread count is that of the system
// CBLAS; the settings that have no counterpart there (dynamic threading,
// the other domains, the reproducibility branch) and the buffer and
// finalisation calls are recorded, and mklServiceRecord() reports them.
#pragma once

#include <cstdint>

enum MklDomain : int {
  MKL_DOMAIN_ALL = 0,
  MKL_DOMAIN_BLAS = 1,
  MKL_DOMAIN_FFT = 2,
  MKL_DOMAIN_VML = 3,
  MKL_DOMAIN_PARDISO = 4,
};

// Reproducibility branches.
enum MklCbwrBranch : int {
  MKL_CBWR_AUTO = 2,
  MKL_CBWR_COMPATIBLE = 3,
  MKL_CBWR_SSE2 = 4,
  MKL_CBWR_SSE4_2 = 8,
  MKL_CBWR_AVX = 9,
  MKL_CBWR_AVX2 = 10,
  MKL_CBWR_AVX512 = 12,
};
constexpr int MKL_CBWR_SUCCESS = 0;
constexpr int MKL_CBWR_ERR_INVALID_INPUT = -2;

// 1 when the count was taken for the domain, 0 for an unknown domain or a
// negative count. A domain's own count outranks the global count of
// MKL_Set_Num_Threads; a count of 0 makes the domain follow the global one.
int MKL_Domain_Set_Num_Threads(int nt, int domain);
int MKL_Domain_Get_Max_Threads(int domain);
void MKL_Set_Num_Threads(int nt);
int MKL_Get_Max_Threads();
void MKL_Set_Dynamic(int flag);
// The branch the library picks for this processor.
int MKL_CBWR_Get_Auto_Branch();
int MKL_CBWR_Set(int setting);
void MKL_Free_Buffers();
void MKL_Finalize();

// What the service calls have recorded so far (process-wide).
struct MklServiceRecord {
  int dynamic;            // last MKL_Set_Dynamic flag (1 until set)
  int cbwrBranch;         // last accepted MKL_CBWR_Set value (0 until set)
  int domainThreads[5];   // last count per domain (0 until set)
  int globalThreads;      // last MKL_Set_Num_Threads count (0 until set)
  int64_t freeBuffersCalls;
  int64_t finalizeCalls;
};
MklServiceRecord mklServiceRecord();
