// Checks that a call throws an error of a given kind with an exact message.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace minlptest {

// Another kind of exception leaves the call and fails the test.
template <typename Error, typename Call>
void expect_error(Call call, const std::string &message) {
  try {
    call();
    ADD_FAILURE() << "no error; expected: " << message;
  } catch (const Error &error) {
    EXPECT_EQ(error.what(), message);
  }
}

}  // namespace minlptest
