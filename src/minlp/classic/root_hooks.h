// The calls of the root processing that tests replace: the node solve, the
// cut generation at the root and the two start heuristics. They default to
// the real routines; set them only while no solve runs.
#pragma once

#include "cuts/cut_drivers.h"
#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/strong_branching.h"

using MINLPcutGenerateFn = decltype(&CUTSgenerateAtNode);
using MINLPdiveFn = decltype(&HEURdiving);
using MINLPsearchFn = decltype(&HEURsearchIntFeasible);

struct MINLProotHooks {
  MINLPnodeSolveFn solve;  // every root, start-point and fixed-integer solve
  MINLPcutGenerateFn generateCuts;
  MINLPdiveFn dive;
  MINLPsearchFn search;
};

// The hooks in use.
const MINLProotHooks &MINLPgetRootHooks();
// Installs hooks (a null member keeps the real routine) and returns the
// previous set.
MINLProotHooks MINLPsetRootHooks(const MINLProotHooks &hooks);
