// Peak resident memory of a stretch of a benchmark: the process's peak is
// reset (5 written to /proc/self/clear_refs, after malloc_trim(0)) and
// VmRSS read at construction; mib() is VmHWM less that base.
#pragma once

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// kB value of a line of /proc/self/status.
inline double statusKb(const char *key) {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return 0.0;
  char line[256];
  double kb = 0.0;
  const size_t len = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, len) == 0) kb = std::atof(line + len);
  std::fclose(f);
  return kb;
}

class PeakMemory {
 public:
  PeakMemory() {
    malloc_trim(0);  // freed heap of earlier runs no longer counts as resident
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    base_ = statusKb("VmRSS:");
  }
  double mib() const { return (statusKb("VmHWM:") - base_) / 1024.0; }

 private:
  double base_;
};
