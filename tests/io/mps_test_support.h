// Fixtures of the MPS tests: a scratch directory, files written from text,
// and a model read back through the term stores as canonical text.
#pragma once

#include <string>

#include "context/context.h"

namespace zvtest {

// A fresh directory, removed with its files at scope exit.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  const std::string &path() const { return path_; }
  // Writes text to the file `name` in the directory and gives its path.
  std::string write(const std::string &name, const std::string &text) const;

 private:
  std::string path_;
};

std::string readFile(const std::string &path);

// The model of a context after finalising its store, one item per line:
//   "min" or "max", then " constant <c>" when the objective has one
//   "var <name> <C|I|B> <lower> <upper>"    in index order
//   "con <name> <lower> <upper>"            in index order
//   "lin <obj|con> <var> <coefficient>"     objective terms, then by constraint
//   "quad <obj|con> <var> <var> <a>"        terms a x_i x_j, objective first
// Numbers print with 17 digits; +-DBL_MAX as "max" and "-max"; an item
// without a name as "#<index>".
std::string describeModel(ZV_context *zc);

}  // namespace zvtest
