/*
 * A harness writes its input with writeScratchFile, makes a context, takes openFileCount just
 * before the reader call and passes that count to checkReaderCall after it. A check that fails
 * ends in require, which aborts so that the fuzzer keeps the input as a crash.
 */
#include "fuzz_support.h"

#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "zorvan.h"

namespace zvfuzz {
namespace {

int dropMessage(const char *, void *) { return 0; }

// One directory per process (parallel fuzzing jobs are processes).
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zv_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) require(false, "cannot make the scratch directory");
    // mkdtemp replaces the X's in pattern itself, so the copy has to come after it.
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const char *writeScratchFile(const uint8_t *data, size_t size, const char *name) {
  static const ScratchDir dir;
  static std::string path;
  // The returned pointer points into this static string, so the next call overwrites it.
  path = dir.path() + "/" + name;
  FILE *f = std::fopen(path.c_str(), "wb");
  // Buffered bytes may reach the disk only at fclose, so its result counts too; an empty input
  // passes with 0 == 0.
  require(f != nullptr && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0,
          "cannot write the scratch file");
  return path.c_str();
}

ZV_context *quietContext(bool olderFamily) {
  ZV_context *zc = nullptr;
  if (olderFamily) {
    zc = ZVL_new();
  } else {
    require(ZV_new(&zc) == 0, "ZV_new failed");
  }
  require(zc != nullptr && ZV_set_puts_callback(zc, dropMessage, nullptr) == 0, "no quiet context");
  return zc;
}

int openFileCount() {
  int count = 0;
  // The iterator's own descriptor is counted in both the earlier and the later call, so it cancels
  // out.
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) count += entry.is_symlink() ? 1 : 0;
  return count;
}

void checkReaderCall(ZV_context *zc, const char *what, int rc, std::initializer_list<int> codes, int filesBefore) {
  bool known = false;
  for (const int code : codes) known = known || rc == code;
  if (!known) std::fprintf(stderr, "%s returned %d\n", what, rc);
  require(known, "unexpected return code");
  require(pthread_mutex_trylock(&zc->apiMutex) == 0, "the context mutex is still held");
  pthread_mutex_unlock(&zc->apiMutex);
  require(openFileCount() <= filesBefore, "a file was left open");
}

void require(bool holds, const char *what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace zvfuzz
