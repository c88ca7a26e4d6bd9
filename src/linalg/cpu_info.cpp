/*
 * Identifies the processor by unpacking the registers of cpuid into vendor text, brand text and
 * feature flags. Queries go through cpuidQuery, which yields zeros for a leaf out of range or off
 * x86, so the features then read as absent and the texts as empty. detectCpu gives out a copy of
 * one cached reading with a fresh processor count, and logCpuInfo prints that copy. The two vendor
 * tests bypass the cache and execute cpuid on each call.
 */
#include "linalg/cpu_info.h"

#include <omp.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "output/message.h"

namespace {

// The member order matters: the brand text is copied out of this struct as 16 contiguous bytes,
// EAX first and EDX last.
struct Registers {
  int32_t eax, ebx, ecx, edx;
};

Registers cpuid(int32_t leaf, int32_t subleaf) {
  Registers r{0, 0, 0, 0};
  cpuidQuery(nullptr, leaf, subleaf, &r.eax, &r.ebx, &r.ecx, &r.edx);
  return r;
}

int32_t bit(int32_t word, int n) { return (static_cast<uint32_t>(word) >> n) & 1u; }

// The last four characters of the vendor text sit in ECX of leaf 0.
int32_t vendorEndsWith(int32_t ecx, const char *tail) { return std::memcmp(&ecx, tail, 4) == 0 ? 1 : 0; }

}  // namespace

int cpuidQuery(ZV_context *, int32_t leaf, int32_t subleaf, int32_t *eax, int32_t *ebx, int32_t *ecx,
               int32_t *edx) {
  unsigned a = 0, b = 0, c = 0, d = 0;
#if defined(__x86_64__) || defined(__i386__)
  // Bit 31 of the leaf selects the basic or the extended range, each with its own maximum. The
  // comparison is unsigned because 0x80000002 is negative as an int32_t.
  const unsigned top = __get_cpuid_max(static_cast<unsigned>(leaf) & 0x80000000u, nullptr);
  if (static_cast<unsigned>(leaf) <= top) {
    __cpuid_count(static_cast<unsigned>(leaf), static_cast<unsigned>(subleaf), a, b, c, d);
  }
#else
  (void)leaf;
  (void)subleaf;
#endif
  *eax = static_cast<int32_t>(a);
  *ebx = static_cast<int32_t>(b);
  *ecx = static_cast<int32_t>(c);
  *edx = static_cast<int32_t>(d);
  return 0;
}

namespace {

// Every field but `branch` and `numProcessors`, read from cpuid.
CpuInfo readProcessorFeatures() {
  CpuInfo info{};
  const Registers leaf0 = cpuid(0, 0);
  // "GenuineIntel" arrives as "Genu" in EBX, "ineI" in EDX and "ntel" in ECX, hence EDX before
  // ECX.
  std::memcpy(info.vendor, &leaf0.ebx, 4);
  std::memcpy(info.vendor + 4, &leaf0.edx, 4);
  std::memcpy(info.vendor + 8, &leaf0.ecx, 4);
  info.vendor[12] = '\0';
  info.isIntel = vendorEndsWith(leaf0.ecx, "ntel");
  info.isAMD = vendorEndsWith(leaf0.ecx, "cAMD");

  const Registers leaf1 = cpuid(1, 0);
  info.hyperThreaded = bit(leaf1.edx, 28);
  info.sse = bit(leaf1.edx, 25);
  info.sse2 = bit(leaf1.edx, 26);
  info.sse3 = bit(leaf1.ecx, 0);
  info.sse41 = bit(leaf1.ecx, 19);
  info.sse42 = bit(leaf1.ecx, 20);
  info.avx = bit(leaf1.ecx, 28);
  info.avx2 = bit(cpuid(7, 0).ebx, 5);

  // Each leaf yields 16 characters: k = 2 fills bytes 32 to 47, and the terminator takes byte 48.
  for (int k = 0; k < 3; ++k) {
    const Registers brand = cpuid(static_cast<int32_t>(0x80000002u + k), 0);
    std::memcpy(info.model + 16 * k, &brand, 16);
  }
  info.model[48] = '\0';
  return info;
}

}  // namespace

// The processor's features do not change while the process runs: cpuid is
// asked once (every solve detects the processor), the processor count afresh.
int32_t detectCpu(ZV_context *, CpuInfo *info) {
  // The struct assignment below overwrites every field, so the caller's branch is kept here and
  // put back; it must be initialised before the call.
  const int32_t branch = info->branch;
  static const CpuInfo features = readProcessorFeatures();
  *info = features;
  info->branch = branch;
  info->numProcessors = omp_get_num_procs();
  return info->numProcessors;
}

void logCpuInfo(ZV_context *zc) {
  CpuInfo info{};
  detectCpu(zc, &info);
  const char *dashes = "---------------------------------------\n";
  logMessage(zc, "%s", dashes);
  logMessage(zc, "CPU Information\n");
  logMessage(zc, "vendor: %s\n", info.vendor);
  logMessage(zc, "model:  %s\n", info.model);
  logMessage(zc, "Number of processors = %d\n", info.numProcessors);
  logMessage(zc, "Hyper threaded: %d\n", info.hyperThreaded);
  logMessage(zc, "SSE:    %d\n", info.sse);
  logMessage(zc, "SSE2:   %d\n", info.sse2);
  logMessage(zc, "SSE3:   %d\n", info.sse3);
  logMessage(zc, "SSE41:  %d\n", info.sse41);
  logMessage(zc, "SSE42:  %d\n", info.sse42);
  logMessage(zc, "AVX:    %d\n", info.avx);
  logMessage(zc, "AVX2:   %d\n", info.avx2);
  logMessage(zc, "%s", dashes);
}

int isIntelCpu() { return vendorEndsWith(cpuid(0, 0).ecx, "ntel"); }

int isAmdCpu() { return vendorEndsWith(cpuid(0, 0).ecx, "cAMD"); }
