// A FILE opened for the life of a scope.
#pragma once

#include <cstdio>

class TextFile {
 public:
  TextFile(const char *path, const char *mode) : file_(std::fopen(path, mode)) {}
  ~TextFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  TextFile(const TextFile &) = delete;
  TextFile &operator=(const TextFile &) = delete;
  explicit operator bool() const { return file_ != nullptr; }
  FILE *get() const { return file_; }

 private:
  FILE *file_;
};
