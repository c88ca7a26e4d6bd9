// The gzip-compressed Netlib LPs of tests/data/netlib.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "zorvan.h"

namespace zvtest {

// Writes the uncompressed content of the gzip file `from` to `to`.
bool gunzipFile(const std::string &from, const std::string &to);

// The problem names of the "<name>.mps.gz" files in `dir`, sorted.
std::vector<std::string> netlibProblems(const std::string &dir);

// A new context holding the LP "<name>.mps.gz" of `dir`, read and with its
// model store finalised (outlev 0), or null when it cannot be read. The
// caller frees it with ZV_free.
ZV_context *loadNetlibModel(const std::string &dir, const std::string &name);

// The known optima of the table "| name | value |" in "<dir>/README.md".
std::map<std::string, double> netlibOptima(const std::string &dir);

}  // namespace zvtest
