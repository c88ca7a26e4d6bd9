// machine_global_data.h compiles on its own; the types later code relies on.
#include "minlp/driver/machine_global_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

// Fixes at build time how the solver's global data plugs into the bnblib engine, as a concrete
// subclass of its base.
TEST(MinlpHeaders, MachineGlobalData) {
  using M = zorvan::MachineGlobalData;
  static_assert(std::is_base_of_v<bnblib::AbstractMachineGlobalData, M> && !std::is_abstract_v<M>);
  // is_same rejects a merely derived type, so the nested name has to denote zorvan::TimeStampData
  // itself.
  static_assert(std::is_same_v<M::TimeStampData, zorvan::TimeStampData>);
  static_assert(std::is_same_v<decltype(M::parameters_), bnblib::MachineParameters>);
  static_assert(std::is_same_v<decltype(M::context_), ZV_context *>);
  static_assert(std::is_same_v<decltype(M::user_stop_code_), std::int32_t>);
}
