// Lines shared by the debug listings of nodes and trees.
#pragma once

#include <cstdint>
#include <cstdio>

// "  Objective: MINIMIZE." / "MAXIMIZE." / "UNKNOWN! (goal)".
void dumpObjectiveGoal(FILE *file, int32_t goal);
