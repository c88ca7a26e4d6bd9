/*
 * Passes each line Clp prints to the callback, or to the base class while none is set.
 */
#include "lp/clp_message_handler.h"

CMessageHandler &CMessageHandler::operator=(const CMessageHandler &other) {
  if (this == &other) return *this;
  CoinMessageHandler::operator=(other);
  owner_ = other.owner_;
  callback_ = other.callback_;
  context_ = other.context_;
  return *this;
}

int CMessageHandler::print() {
  if (callback_ == nullptr) return CoinMessageHandler::print();
  callback_(owner_, messageBuffer(), context_);
  return 0;
}

// The caller owns the copy, which keeps the same owner, callback and context.
CoinMessageHandler *CMessageHandler::clone() const { return new CMessageHandler(*this); }
