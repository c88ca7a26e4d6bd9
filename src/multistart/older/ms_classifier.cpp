// Training of the start-point filter's logistic classifiers: one solve per
// eligible cluster (a clone of kind -1 minimising the regularised logistic
// loss with L-BFGS), whose solution becomes that cluster's weights.
// Outcomes: classifiersTrained set; a failing clone or registration ends the
// training with the classifiers trained so far.
#include <algorithm>
#include <cmath>

#include "context/clone.h"
#include "multistart/older/ms_filter.h"

namespace {

// Fits one-against-rest logistic models that tell the clusters of local solutions apart by
// features of the start points. msTrainClassifiers builds one scaled matrix for all clusters, then
// changes only the 0/1 labels between solves, and trainOne hands matrix and labels to a solver
// clone through MsTrainingData. During such a solve the two logisticLoss callbacks recompute sigma
// from the current weights and read the labels. Weights and scales end up in the filter, where the
// classifier rule applies them to new points.
constexpr double kRegularisation = 0.1;
constexpr int kTrainingIterations = 500;
constexpr int kTrainingOutlev = 4;
constexpr int kFailedBelow = -500;
constexpr int kMinimiseGoal = 0;

// Refills the shared work array with 1 / (1 + exp(-z_i·w)) for each row. Both callbacks call it
// first, as neither can assume that sigma still belongs to its own w. Zero weights give 0.5 in
// each row.
void fillSigma(const MsTrainingData &d, const double *w) {
  for (int32_t i = 0; i < d.rows; ++i) {
    const double *z = d.z + static_cast<size_t>(i) * d.features;
    double s = 0.0;
    for (int32_t j = 0; j < d.features; ++j) s += z[j] * w[j];
    d.sigma[i] = 1.0 / (1.0 + std::exp(-s));
  }
}

// The training matrix of the first P slots, its columns scaled to at most 1
// in absolute value; the scales are written to scales.
std::vector<double> trainingMatrix(const MsFilter &flt, int32_t P, std::vector<double> *scales) {
  // N linear terms, N squares, the infeasibility and the objective, so N = 3 gives 8 columns.
  const int32_t R = 2 * flt.features + 2;
  std::vector<double> z(static_cast<size_t>(P) * R);
  const std::vector<double> none;
  for (int32_t i = 0; i < P; ++i) {
    const MsFilterSlot &s = flt.slots[i];
    const std::vector<double> row = msFeatures(flt, s.start.data(), s.startInfeasibility, s.startObjective, none);
    std::copy(row.begin(), row.end(), z.begin() + static_cast<ptrdiff_t>(i) * R);
  }
  scales->assign(static_cast<size_t>(R), 1.0);
  for (int32_t j = 0; j < R; ++j) {
    double most = 0.0;
    for (int32_t i = 0; i < P; ++i) most = std::max(most, std::fabs(z[static_cast<size_t>(i) * R + j]));
    // Columns within [-1, 1] keep scale 1, which also avoids dividing an all-zero column by 0. A
    // column 4, -8, 2 gets scale 8 and becomes 0.5, -1, 0.25.
    if (most <= 1.0) continue;
    (*scales)[j] = most;
    for (int32_t i = 0; i < P; ++i) z[static_cast<size_t>(i) * R + j] /= most;
  }
  return z;
}

// One training solve; false when the clone or a registration fails.
bool trainOne(ZV_context *zc, const MsTrainingData &data, std::vector<double> *w, int *status) {
  ZV_context *clone = cloneSolverInstance(zc, msClassifierOutput, nullptr, nullptr, CLONE_OLD_MULTISTART_START);
  if (clone == nullptr) return false;
  EvalCallback *cb = nullptr;
  bool ok = ZV_add_vars(clone, data.features, nullptr) == 0 &&
            ZV_add_eval_callback(clone, 1, 0, nullptr, logisticLossObjective, &cb) == 0 &&
            ZV_set_cb_grad(clone, cb, -1, nullptr, 0, nullptr, nullptr, logisticLossGradient) == 0 &&
            ZV_set_cb_user_params(clone, cb, const_cast<MsTrainingData *>(&data)) == 0 &&
            ZV_set_obj_goal(clone, kMinimiseGoal) == 0 &&
            ZV_set_int_param(clone, ZV_PARAM_HESSOPT, ZV_HESSOPT_LBFGS) == 0 &&
            ZV_set_int_param(clone, ZV_PARAM_MAXIT, kTrainingIterations) == 0 &&
            ZV_set_int_param(clone, ZV_PARAM_OUTLEV, kTrainingOutlev) == 0 &&
            ZV_set_double_param(clone, ZV_PARAM_MAXTIME, zc->options.maxtime) == 0;
  if (ok) {
    const int rc = ZV_solve(clone);
    double objective = 0.0;
    *status = rc;
    w->assign(static_cast<size_t>(data.features), 0.0);
    // This call writes to status as well, so the code of the solve is put back afterwards for the
    // caller's failure test.
    ZV_get_solution(clone, status, &objective, w->data(), nullptr);
    *status = rc;
  }
  ZV_free(&clone);
  return ok;
}

}  // namespace

int logisticLossObjective(ZV_context *, EvalCallback *, EvalRequest *request, EvalResult *result, void *data) {
  const auto &d = *static_cast<const MsTrainingData *>(data);
  const double *w = request->x;
  fillSigma(d, w);
  double loss = 0.0;
  for (int32_t j = 0; j < d.features; ++j) loss += w[j] * w[j];
  loss *= 0.5 * d.regularisation;
  for (int32_t i = 0; i < d.rows; ++i) {
    // q is the probability given to the row's actual label. With y = 0 and sigma = 0.2 it is 0.8,
    // which adds -log(0.8), about 0.223, to the loss.
    const double q = d.y[i] > 0.5 ? d.sigma[i] : 1.0 - d.sigma[i];
    const double a = d.y[i] > 0.5 ? d.y[i] : 1.0 - d.y[i];
    loss -= a * std::log(q);
  }
  *result->obj = loss;
  return 0;
}

int logisticLossGradient(ZV_context *, EvalCallback *, EvalRequest *request, EvalResult *result, void *data) {
  const auto &d = *static_cast<const MsTrainingData *>(data);
  const double *w = request->x;
  fillSigma(d, w);
  for (int32_t j = 0; j < d.features; ++j) result->objGrad[j] = d.regularisation * w[j];
  for (int32_t i = 0; i < d.rows; ++i) {
    const double *z = d.z + static_cast<size_t>(i) * d.features;
    // The derivative of the row's loss with respect to z_i·w: sigma 0.8 with label 1 gives -0.2,
    // so a step against the gradient raises sigma.
    const double r = d.sigma[i] - d.y[i];
    for (int32_t j = 0; j < d.features; ++j) result->objGrad[j] += z[j] * r;
  }
  return 0;
}

int msClassifierOutput(const char *, void *) { return 0; }

void msTrainClassifiers(ZV_context *zc, MsFilter *flt) {
  const int32_t P = std::min(flt->startsRecorded, flt->capacity);
  std::vector<int32_t> size(static_cast<size_t>(flt->clusters) + 1, 0);
  for (int32_t i = 0; i < P; ++i) {
    const int32_t label = flt->slots[i].label;
    if (label >= 1 && label <= flt->clusters && !flt->slots[i].start.empty()) size[label] += 1;
  }
  // Both sides of the split need enough rows. With P = 30 and a minimum of 10, a cluster of 12
  // qualifies, but one of 25 does not, as only 5 rows remain outside it.
  auto eligible = [&](int32_t j) { return size[j] >= flt->minClassSize && P - size[j] >= flt->minClassSize; };
  bool any = false;
  for (int32_t j = 1; j <= flt->clusters; ++j) any = any || eligible(j);
  // Returning here leaves classifiersTrained as it was, so classifiers from an earlier training
  // stay in use.
  if (!any || flt->maxClassifiers == 0) return;
  // Rows come from slots whose start point is recorded; a slot without one
  // (the filter store off) cannot take part.
  for (int32_t i = 0; i < P; ++i) {
    if (flt->slots[i].start.empty()) return;
  }
  std::vector<double> scales;
  const std::vector<double> z = trainingMatrix(*flt, P, &scales);
  // The weights are fitted to scaled columns, so a candidate's features must be divided by these
  // same scales before the weights are applied.
  flt->classifiers[0].scales = scales;
  std::vector<double> y(static_cast<size_t>(P)), sigma(static_cast<size_t>(P));
  const int32_t R = 2 * flt->features + 2;
  const MsTrainingData data{R, P, kRegularisation, z.data(), y.data(), sigma.data()};
  int32_t h = 0;
  for (int32_t j = 1; j <= flt->clusters && h < flt->maxClassifiers; ++j) {
    if (!eligible(j)) continue;
    // data holds a pointer to y, so rewriting the labels in place sets up the next solve; y must
    // not be resized in this loop.
    for (int32_t i = 0; i < P; ++i) y[i] = flt->slots[i].label == j ? 1.0 : 0.0;
    std::vector<double> w;
    int status = 0;
    if (!trainOne(zc, data, &w, &status)) break;
    // h does not advance here, so the next cluster takes this place and the trained classifiers
    // stay contiguous from index 0, as the classifier rule's loop expects.
    if (status <= kFailedBelow) continue;
    MsClassifier &cl = flt->classifiers[h];
    cl.features = R;
    cl.label = j;
    cl.weights = std::move(w);
    ++h;
  }
  flt->classifiersTrained = h;
}
