// Number texts of the branch-and-bound tables and messages.
#pragma once

#include <string>

namespace zorvan {

// "%#.6g" when 0.1 < |x| < 1000000, else "%.5e".
std::string format_number(double x);
// What an output string stream writes with default settings.
std::string format_double(double x);
// Six decimals, as "%f" writes them (inf and -inf for infinities).
std::string format_fixed(double x);

}  // namespace zorvan
