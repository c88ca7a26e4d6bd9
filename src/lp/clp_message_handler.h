// The message handler the binding installs in a Clp model: every line the
// base class decides to print goes to a callback instead of a file.
#pragma once

#include <coin/CoinMessageHandler.hpp>

#include "lp/clp_handle.h"

class CMessageHandler : public CoinMessageHandler {
 public:
  CMessageHandler() = default;
  explicit CMessageHandler(ClpHandle *owner) : owner_(owner) {}
  CMessageHandler(const CMessageHandler &other) = default;
  explicit CMessageHandler(const CoinMessageHandler &base) : CoinMessageHandler(base) {}
  CMessageHandler &operator=(const CMessageHandler &other);
  ~CMessageHandler() override = default;

  int print() override;
  CoinMessageHandler *clone() const override;

  ClpHandle *owner() const { return owner_; }
  void setOwner(ClpHandle *owner) { owner_ = owner; }
  void setCallback(clpMessageCallback callback, ZV_context *context) {
    callback_ = callback;
    context_ = context;
  }

 private:
  ClpHandle *owner_ = nullptr;
  clpMessageCallback callback_ = nullptr;
  ZV_context *context_ = nullptr;
};
