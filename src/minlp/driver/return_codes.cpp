// The classification table of sub-solve return codes.
#include "minlp/driver/return_codes.h"

#include <stdexcept>
#include <string>

namespace zorvan {

namespace {

// What a classifier answers for a row of the table; Unhandled throws.
enum class Answer { No, Yes, Unhandled };

// Codes are zero or negative, so highest is the end nearer zero; both ends belong to the range.
struct CodeRange {
  int highest, lowest;  // codes from highest down to lowest
  Answer feasible_point, conclusive, bound_infeasible;
};

constexpr Answer N = Answer::No;
constexpr Answer Y = Answer::Yes;
constexpr Answer U = Answer::Unhandled;

// The ranges do not overlap, so their order does not affect the answer. The first column never
// holds U, which is what lets is_listed_code tell whether is_feasible_point_code will throw.
constexpr CodeRange kCodeTable[] = {
    {0, 0, Y, Y, N},         {-100, -103, Y, Y, N}, {-200, -203, N, Y, N}, {-204, -205, N, Y, Y},
    {-300, -300, N, Y, N},   {-301, -301, N, Y, Y}, {-400, -402, Y, N, N}, {-403, -406, Y, U, U},
    {-410, -412, N, N, N},   {-413, -413, N, U, U}, {-415, -416, N, U, U}, {-500, -518, N, N, N},
    {-520, -532, N, N, N},   {-600, -600, N, N, N},
};

const CodeRange *find_code(int code) {
  for (const CodeRange &range : kCodeTable) {
    if (code <= range.highest && code >= range.lowest) return &range;
  }
  return nullptr;
}

// The member pointer picks the column to read. A code without a row and a U entry end in the same
// throw: -405 answers yes for feasible_point but throws for conclusive, while -414 throws for
// every column.
bool answer(int code, Answer CodeRange::*column) {
  const CodeRange *range = find_code(code);
  const Answer result = range != nullptr ? range->*column : Answer::Unhandled;
  if (result == Answer::Unhandled)
    throw std::logic_error("Unhandled return code after relaxation: '" + std::to_string(code) + "'.");
  return result == Answer::Yes;
}

}  // namespace

bool is_feasible_point_code(int code) { return answer(code, &CodeRange::feasible_point); }

bool is_conclusive_code(int code) { return answer(code, &CodeRange::conclusive); }

bool is_bound_infeasible_code(int code) { return answer(code, &CodeRange::bound_infeasible); }

// True does not cover the other two classifiers: -413 is listed, yet both throw on it.
bool is_listed_code(int code) { return find_code(code) != nullptr; }

}  // namespace zorvan
