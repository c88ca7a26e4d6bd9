/*
 * Turns a directory of gzip-compressed LP files into solver contexts and supplies the reference
 * optima to compare against. Problem names tie the parts together: the lister strips the archive
 * suffix, the loader puts it back to find the archive, and the optima are keyed by the same name.
 * The loader unpacks into a scratch directory that lives only for the call.
 */
#include "support/netlib_files.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "context/model_finalize.h"
#include "support/scratch_dir.h"

namespace zvtest {

bool gunzipFile(const std::string &from, const std::string &to) {
  gzFile in = gzopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  std::ofstream out(to, std::ios::binary);
  char buffer[1 << 16];
  int got = 0;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0) out.write(buffer, got);
  gzclose(in);
  // gzread gives 0 at the end of the data and a negative value on an error, so got tells a
  // complete read from a broken one.
  return got == 0 && out.good();
}

std::vector<std::string> netlibProblems(const std::string &dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  const std::string suffix = ".mps.gz";
  for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
    const std::string file = e.path().filename().string();
    // The strict size test keeps the subtraction from wrapping and drops a file called just
    // ".mps.gz", whose problem name would be empty.
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(file.substr(0, file.size() - suffix.size()));
    }
  }
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

ZV_context *loadNetlibModel(const std::string &dir, const std::string &name) {
  const ScratchDir scratch;
  const std::string path = scratch.path(name + ".mps");
  if (!gunzipFile(dir + "/" + name + ".mps.gz", path)) return nullptr;
  ZV_context *zc = nullptr;
  if (ZV_new(&zc) != 0) return nullptr;
  ZV_set_int_param_by_name(zc, "outlev", 0);
  if (ZV_load_mps_file(zc, path.c_str()) != 0) {
    ZV_free(&zc);
    return nullptr;
  }
  finalizeModelStore(zc);
  return zc;
}

std::map<std::string, double> netlibOptima(const std::string &dir) {
  std::ifstream in(dir + "/README.md");
  std::map<std::string, double> optima;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string bar, name, bar2;
    double value = 0.0;
    // Text in the value column, as in the table's head, fails the extraction into a double, so
    // such lines are skipped.
    if (fields >> bar >> name >> bar2 >> value && bar == "|" && bar2 == "|") optima[name] = value;
  }
  return optima;
}

}  // namespace zvtest
