/*
 * Shares one debug FILE among the holders of a context through mipDebugFile; a sharer keeps only a
 * plain copy of the pointer, so it must not write once the holder that opened the file is
 * destroyed.
 */
#include "minlp/driver/mip_debug_log.h"

#include "context/context.h"
#include "output/message.h"

namespace zorvan {

namespace {

constexpr char kMipDebugLogName[] = "zdbg_mip.log";

}  // namespace

bool MipDebugLog::open(ZV_context *zc) {
  if (file_ != nullptr) return true;
  zc_ = zc;
  if (zc->mipDebugFile != nullptr) {
    file_ = zc->mipDebugFile;
    return true;
  }
  file_ = openOutdirFile(zc, kMipDebugLogName, 1, 0);
  if (file_ == nullptr) {
    logMessage(zc, "*** Could not open '%s' for output.\n", kMipDebugLogName);
    return false;
  }
  owner_ = true;
  zc->mipDebugFile = file_;
  return true;
}

MipDebugLog::~MipDebugLog() {
  if (!owner_) return;
  std::fclose(file_);
  // Cleared so that a later holder opens the file again instead of picking up a closed one.
  zc_->mipDebugFile = nullptr;
}

}  // namespace zorvan
