/*
 * Prints the objective sense, 0 as minimize and 1 as maximize, showing other values as numbers.
 */
#include "minlp/classic/dump_text.h"

void dumpObjectiveGoal(FILE *file, int32_t goal) {
  if (goal == 0) {
    std::fprintf(file, "  Objective: MINIMIZE.\n");
  } else if (goal == 1) {
    std::fprintf(file, "  Objective: MAXIMIZE.\n");
  } else {
    std::fprintf(file, "  Objective: UNKNOWN! (%d)\n", goal);
  }
}
