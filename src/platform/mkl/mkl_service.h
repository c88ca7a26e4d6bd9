// Service calls of the platform math library: threading and the code branch
// for reproducible results.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Threading domains.
enum { MKL_DOMAIN_ALL = 0, MKL_DOMAIN_BLAS = 1, MKL_DOMAIN_FFT = 2, MKL_DOMAIN_VML = 3, MKL_DOMAIN_PARDISO = 4 };

// Code branches.
enum {
  MKL_CBWR_OFF = 1,
  MKL_CBWR_AUTO = 2,
  MKL_CBWR_COMPATIBLE = 3,
  MKL_CBWR_SSE2 = 4,
  MKL_CBWR_SSE3 = 5,
  MKL_CBWR_SSSE3 = 6,
  MKL_CBWR_SSE4_1 = 7,
  MKL_CBWR_SSE4_2 = 8,
  MKL_CBWR_AVX = 9,
  MKL_CBWR_AVX2 = 10,
  MKL_CBWR_AVX512_MIC = 11,
  MKL_CBWR_AVX512 = 12,
  MKL_CBWR_AVX512_MIC_E1 = 13,
  MKL_CBWR_AVX512_E1 = 14,
};
enum { MKL_CBWR_SUCCESS = 0, MKL_CBWR_ERR_INVALID_INPUT = -2 };

void MKL_Set_Dynamic(int flag);
int MKL_CBWR_Get_Auto_Branch(void);
int MKL_CBWR_Set(int branch);
int MKL_Domain_Set_Num_Threads(int threads, int domain);
void MKL_Set_Num_Threads(int threads);

#ifdef __cplusplus
}

// The settings the service calls hold now (process-wide).
struct MklServiceSettings {
  int dynamic;            // last MKL_Set_Dynamic flag (1 until set)
  int branch;             // last code branch set (0 until set)
  int domainThreads[5];   // per-domain thread counts (0: follow the global count)
  int numThreads;         // global thread count (0 until set)
};
MklServiceSettings mklServiceSettings();
#endif
