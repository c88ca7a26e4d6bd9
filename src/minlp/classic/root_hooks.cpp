// The replaceable calls of the root processing, defaulting to the real ones.
#include "minlp/classic/root_hooks.h"

#include "minlp/classic/node_subproblem.h"

namespace {

MINLProotHooks &installed() {
  // Built on first use and shared by the whole process.
  static MINLProotHooks hooks{NODEsolveRelaxation, CUTSgenerateAtNode, HEURdiving, HEURsearchIntFeasible};
  return hooks;
}

}  // namespace

const MINLProotHooks &MINLPgetRootHooks() { return installed(); }

MINLProotHooks MINLPsetRootHooks(const MINLProotHooks &hooks) {
  // Copied before the assignment, since installed() returns a reference to the set being replaced.
  const MINLProotHooks previous = installed();
  // A null member selects the real routine, not the hook set before, so an empty set restores the
  // defaults.
  installed() = {hooks.solve != nullptr ? hooks.solve : NODEsolveRelaxation,
                 hooks.generateCuts != nullptr ? hooks.generateCuts : CUTSgenerateAtNode,
                 hooks.dive != nullptr ? hooks.dive : HEURdiving,
                 hooks.search != nullptr ? hooks.search : HEURsearchIntFeasible};
  return previous;
}
