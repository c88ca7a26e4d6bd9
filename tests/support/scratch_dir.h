// A scratch directory for the files of one test, removed with its files.
#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/zv_test_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  // Writes `content` to the file `name` in the directory and returns its path.
  std::string file(const std::string &name, const std::string &content) const {
    const std::string p = path_ + "/" + name;
    std::ofstream(p) << content;
    return p;
  }
  std::string path(const std::string &name = "") const { return name.empty() ? path_ : path_ + "/" + name; }

 private:
  std::string path_;
};

// The whole content of a file ("" when it cannot be read).
inline std::string readAll(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sub-problem logs zdbg_mip_<position>.log that a branch and bound with
// mip_outsub wrote into a directory, in position order.
inline std::vector<std::string> subProblemLogs(const std::string &directory) {
  std::vector<std::pair<int, std::string>> logs;
  if (DIR *dir = opendir(directory.c_str())) {
    while (const dirent *entry = readdir(dir)) {
      int position = -1;
      if (std::sscanf(entry->d_name, "zdbg_mip_%d.log", &position) == 1)
        logs.emplace_back(position, readAll(directory + "/" + entry->d_name));
    }
    closedir(dir);
  }
  std::sort(logs.begin(), logs.end());
  std::vector<std::string> texts;
  for (auto &log : logs) texts.push_back(std::move(log.second));
  return texts;
}

}  // namespace zvtest
