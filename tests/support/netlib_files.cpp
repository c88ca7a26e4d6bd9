#include "support/netlib_files.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zvtest {

bool gunzipFile(const std::string &from, const std::string &to) {
  gzFile in = gzopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  std::ofstream out(to, std::ios::binary);
  char buffer[1 << 16];
  int got = 0;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0) out.write(buffer, got);
  gzclose(in);
  return got == 0 && out.good();
}

std::vector<std::string> netlibProblems(const std::string &dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  const std::string suffix = ".mps.gz";
  for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
    const std::string file = e.path().filename().string();
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(file.substr(0, file.size() - suffix.size()));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zvtest
