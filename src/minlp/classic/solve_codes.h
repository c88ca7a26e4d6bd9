// Classes of the codes a node, root or heuristic subproblem solve returns:
// -199 to 0 solved (optimal or a limit at a usable point), -299 to -200
// infeasible.
#pragma once

#include <cstdint>

inline bool MINLPcodeSolved(int32_t rc) { return rc >= -199 && rc <= 0; }
inline bool MINLPcodeInfeasible(int32_t rc) { return rc >= -299 && rc <= -200; }
// Out of memory or a user stop: the run ends with the code.
inline bool MINLPcodeEndsRun(int32_t rc) { return rc == -503 || rc == -504; }
