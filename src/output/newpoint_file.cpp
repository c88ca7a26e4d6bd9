/*
 * Writes the current iterate, or the MIP incumbent when bestPoint is 1, to the newpoint file in
 * the output directory, and closes it again on each call.
 */
#include "output/message.h"
#include "output/release.h"

namespace {

constexpr const char kNewpointName[] = "zorvan_newpoint.log";
constexpr int32_t kNewpointSaveAll = 2;

}  // namespace

void writeNewpointFile(ZV_context *zc, int bestPoint) {
  const bool saveAll = zc->options.newpoint == kNewpointSaveAll;
  FILE *file = openOutdirFile(zc, kNewpointName, 0, saveAll ? 1 : 0);
  if (file == nullptr) {
    // Warning at iteration 0 alone keeps a lasting failure from repeating the message at later
    // iterations.
    if (zc->nIters == 0) logMessage(zc, "WARNING: Could not open '%s' for writing\n", kNewpointName);
    return;
  }
  const int n = zc->app_n;
  const int m = zc->app_m;
  if (saveAll && zc->nIters == 0) std::fprintf(file, "%s, n=%d, m=%d\n", ZV_RELEASE_TEXT, n, m);
  const double obj = bestPoint == 1 ? zc->mipIncumbentObj : zc->app_f;
  std::fprintf(file, "Iter=%d, obj=%19.11e\n", zc->nIters, obj);
  const double *x = bestPoint == 1 ? zc->app_xMipIncumbent : zc->app_x;
  for (int i = 0; x != nullptr && i < n; ++i) {
    const char *name = zc->app_xNames != nullptr ? zc->app_xNames[i] : nullptr;
    if (name != nullptr) {
      std::fprintf(file, "%15s=%19.11e\n", name, x[i]);
    } else {
      std::fprintf(file, "X[%d]=%19.11e\n", i, x[i]);
    }
  }
  // The app_l values go with app_x, so they are left out for the incumbent.
  if (bestPoint != 1 && zc->app_l != nullptr) {
    for (int i = 0; i < n + m; ++i) std::fprintf(file, "L[%d]=%19.11e\n", i, zc->app_l[i]);
  }
  std::fclose(file);
}
