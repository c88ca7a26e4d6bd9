// A chain of model-builder calls on a clone: each result is handed to the
// chain in order and the first non-zero one is kept as the chain's code.
#pragma once

struct BuilderChain {
  int rc = 0;
  void operator()(int code) {
    if (rc == 0 && code != 0) rc = code;
  }
};
