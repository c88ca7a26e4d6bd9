// A member set for the length of a scope: the previous value comes back at
// scope exit, also when an allocation failure unwinds it.
#pragma once

template <typename T>
class ScopedValue {
 public:
  ScopedValue(T &member, T value) : member_(member), saved_(member) { member = value; }
  ~ScopedValue() { member_ = saved_; }
  ScopedValue(const ScopedValue &) = delete;
  ScopedValue &operator=(const ScopedValue &) = delete;

 private:
  T &member_;
  T saved_;
};
