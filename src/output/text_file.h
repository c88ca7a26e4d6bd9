// A FILE opened for the life of a scope.
#pragma once

#include <cstdio>

class TextFile {
 public:
  TextFile() = default;
  TextFile(const char *path, const char *mode) { open(path, mode); }
  ~TextFile() { close(); }
  bool open(const char *path, const char *mode) {
    // A file already held is closed first, so reopening does not leak it. If fopen fails, file_
    // stays null.
    close();
    file_ = std::fopen(path, mode);
    return file_ != nullptr;
  }
  void close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }
  // A copy would close the same FILE twice.
  TextFile(const TextFile &) = delete;
  TextFile &operator=(const TextFile &) = delete;
  explicit operator bool() const { return file_ != nullptr; }
  FILE *get() const { return file_; }

 private:
  FILE *file_ = nullptr;
};
