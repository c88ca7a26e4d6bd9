// The gzip-compressed Netlib LPs of tests/data/netlib.
#pragma once

#include <string>
#include <vector>

namespace zvtest {

// Writes the uncompressed content of the gzip file `from` to `to`.
bool gunzipFile(const std::string &from, const std::string &to);

// The problem names of the "<name>.mps.gz" files in `dir`, sorted.
std::vector<std::string> netlibProblems(const std::string &dir);

}  // namespace zvtest
