#include "presolve/postsolve.h"

#include "context/scratch_array.h"
#include "output/message.h"

namespace {

// The postsolve routine of one reduction, by its kind, with the dual
// residual r of the application problem. The reductions bring their
// routines with their records; until then every entry is passed over.
void postsolveOp(ZV_context * /*zc*/, PresolveData * /*pd*/, const PresolveOp & /*op*/, double * /*r*/,
                 double * /*lambda*/) {}

}  // namespace

void presolvePostProcess(ZV_context *zc, PresolveData *pd) {
  if (pd != nullptr && pd->recordOps == 0) return;
  const int32_t level = zc->options.presolve_dbg;
  Scratch<double> r(zc, zc->app_n);
  if (level > 0) logMessage(zc, "Enter Presolve Post-Process phase...\n");
  if (pd == nullptr || pd->opStack == nullptr) return;
  for (int32_t k = pd->opStack->top; k >= 0; --k) {
    const PresolveOp op = pd->opStack->entries[k];
    if (level >= 2) logMessage(zc, "  PSV ID=%d: type=%d; type_index=%d\n", op.id, op.type, op.typeIndex);
    postsolveOp(zc, pd, op, r.get(), zc->app_l);
  }
}
