// Classification of the return codes of sub-solves. The three classifiers
// throw a logic error "Unhandled return code after relaxation: '<code>'."
// for a code outside their table (-414, -519 among them; -403 to -406, -413,
// -415 and -416 for the last two). In a heuristic an unlisted code means "no
// point found": the heuristic ends quietly.
#pragma once

namespace zorvan {

// A usable feasible point: 0, -100 to -103, -400 to -406.
bool is_feasible_point_code(int code);
// The relaxation ended conclusively: 0, -100 to -103, -200 to -205, -300, -301.
bool is_conclusive_code(int code);
// Infeasibility from the bounds, or unbounded or infeasible: -204, -205, -301.
bool is_bound_infeasible_code(int code);
// Whether is_feasible_point_code knows the code (does not throw on it).
bool is_listed_code(int code);

}  // namespace zorvan
