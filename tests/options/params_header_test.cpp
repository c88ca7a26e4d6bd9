// The public header agrees with the parameter table: every option id and value
// constant is there with the table's value, and nothing else is defined.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "options/param_table.h"

namespace {

// NAME -> value of every "#define NAME value" line; value is N or (N).
std::map<std::string, long> readDefines(const std::string &path, std::string *error) {
  // Problems are collected in *error, one line each, and reading goes on, so a single run shows
  // them all. The caller must pass a valid string.
  std::map<std::string, long> defines;
  std::ifstream in(path);
  if (!in) *error = "cannot open " + path;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string directive, name, value, rest;
    if (!(words >> directive) || directive != "#define") continue;
    words >> name >> value >> rest;
    if (value.empty()) continue;  // the include guard
    // Strips the brackets, so "(-1)" becomes "-1". A bare "()" is too short and stays as it is, so
    // value is never empty below.
    if (value.size() > 2 && value.front() == '(' && value.back() == ')') {
      value = value.substr(1, value.size() - 2);
    }
    // stol stops at the first character it can't use: "12ab" sets used to 2, which differs from
    // the length 4 and is reported.
    size_t used = 0;
    long number = 0;
    try {
      number = std::stol(value, &used);
    } catch (...) {
      // Text that is no number, or one too large for long, ends here; 0 never equals the length of
      // a non-empty value.
      used = 0;
    }
    if (used != value.size() || !rest.empty()) {
      *error += "unexpected line: " + line + "\n";
      continue;
    }
    if (!defines.emplace(name, number).second) *error += "defined twice: " + name + "\n";
  }
  return defines;
}

TEST(PublicParamsHeader, MatchesTheTable) {
  std::string error;
  std::map<std::string, long> defines =
      readDefines(std::string(ZV_PUBLIC_INCLUDE_DIR) + "/zorvan_params.h", &error);
  // A header that can't be opened shows up here as a clear message, ahead of the many missing
  // names that would follow.
  EXPECT_EQ(error, "");

  std::map<std::string, long> expected;
  for (const ParamDef &row : paramTable) {
    expected.emplace(row.apiName, row.id);
    if (row.type != PARAM_ENUM && row.type != PARAM_BITSET) continue;
    for (int32_t v = 0; v < row.part.list.numValues; ++v) {
      const ParamValueDef &entry = row.part.list.values[v];
      // Value constants share one namespace in the header, so a name may not appear twice even
      // across different options.
      EXPECT_TRUE(expected.emplace(entry.apiName, entry.value).second)
          << "two table entries share " << entry.apiName;
    }
  }
  for (const auto &[name, value] : expected) {
    auto it = defines.find(name);
    if (it == defines.end()) {
      ADD_FAILURE() << name << " missing from the header";
    } else {
      EXPECT_EQ(it->second, value) << name;
    }
  }
  // The opposite direction: a constant left in the header after its row or value has gone is
  // reported here.
  for (const auto &[name, value] : defines) {
    EXPECT_EQ(expected.count(name), 1u) << name << " is in the header but not in the table";
  }
}

}  // namespace
