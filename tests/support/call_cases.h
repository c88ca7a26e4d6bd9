// Tables of exported calls with the code and message each must give.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "context/context.h"
#include "support/test_support.h"

namespace zvtest {

struct CallCase {
  const char *what;
  std::function<int(ZV_context *)> call;
  int code;
  std::string message;
};

// Runs each case on a fresh context prepared by `setUp`: the code, the
// message and the full error record of a model-building call (sticky error,
// solve state 5) must follow, and a later model-building call fails silently.
void expectBuilderErrors(const std::vector<CallCase> &cases, const std::function<void(ZV_context *)> &setUp);

// Runs each case on the one context: the code and the message must follow,
// and the error must not be sticky.
void expectQueryErrors(ZV_context *zc, OutputCapture &out, const std::vector<CallCase> &cases);

}  // namespace zvtest
