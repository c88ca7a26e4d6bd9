#include "minlp/driver/number_format.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace zorvan {

namespace {

// Magnitudes strictly between these print in general notation.
constexpr double kSmallestGeneral = 0.1;
constexpr double kLargestGeneral = 1000000.0;
constexpr int kNumberTextLength = 100;
// "%f" of the largest double: 309 digits, the point and six decimals.
constexpr int kFixedTextLength = 330;

}  // namespace

std::string format_number(double x) {
  char text[kNumberTextLength];
  const double magnitude = std::fabs(x);
  const bool general = magnitude > kSmallestGeneral && magnitude < kLargestGeneral;
  std::snprintf(text, sizeof text, general ? "%#.6g" : "%.5e", x);
  return text;
}

std::string format_fixed(double x) {
  char text[kFixedTextLength];
  std::snprintf(text, sizeof text, "%f", x);
  return text;
}

std::string format_double(double x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

}  // namespace zorvan
