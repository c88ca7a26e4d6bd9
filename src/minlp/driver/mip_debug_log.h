// The debug log "zdbg_mip.log" of a mixed-integer solve (mip_debug 1). The
// MINLP object and the branch-and-bound machine write to one file: the first
// holder opens it under outdir (appending when outappend is 1) and keeps it
// in the context; holders made while it is open share it; the holder that
// opened it closes it.
#pragma once

#include <cstdio>

#include "zorvan.h"

namespace zorvan {

class MipDebugLog {
 public:
  // No file.
  MipDebugLog() = default;
  ~MipDebugLog();
  MipDebugLog(const MipDebugLog &) = delete;
  MipDebugLog &operator=(const MipDebugLog &) = delete;

  // Shares the context's open log or opens it (once per holder); when it
  // cannot be opened, logs "*** Could not open 'zdbg_mip.log' for output."
  // and holds none. True when the log is open.
  bool open(ZV_context *zc);

  bool is_open() const { return file_ != nullptr; }
  std::FILE *file() const { return file_; }

 private:
  ZV_context *zc_ = nullptr;
  std::FILE *file_ = nullptr;
  bool owner_ = false;  // this holder opened the file
};

}  // namespace zorvan
