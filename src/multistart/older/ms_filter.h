// The start-point filter of the older multistart: a circular store of the
// solved start points with the local solutions they reached, clusters of
// equal solutions, a distance rule with an adaptive radius around known
// points, logistic classifiers of the clusters and the unseen-solution stop
// rule. The caller serialises writers against readers (see MsRunState).
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "context/context.h"
#include "multistart/older/ms_repository.h"
#include "zorvan.h"

struct MsClassifier {
  int32_t features = 0;
  int32_t label = 0;
  std::vector<double> weights;
  // Held by classifier 0 and used by all.
  std::vector<double> scales;
};

struct MsFilterSlot {
  std::vector<double> start;  // empty until first used
  double startObjective = 0.0;
  double startInfeasibility = 0.0;
  double solutionObjective = 0.0;
  double solutionFeasError = 0.0;
  double multiplicity = 0.0;
  int32_t label = -1;
};

struct MsFilter {
  int32_t period = 0;
  int32_t calls = 0;
  int32_t repositorySeen = 0;
  int32_t startsRecorded = 0;
  int32_t solutionsRecorded = 0;
  int32_t capacity = 0;
  int32_t rejectionsInPeriod = 0;
  int32_t singletons = 0;
  int32_t clusters = 0;
  int32_t enabled = 0;
  int32_t classifiersTrained = 0;
  int32_t maxClassifiers = 0;
  int32_t minClassSize = 0;
  int32_t retrainInterval = 0;
  double probabilityThreshold = 0.8;
  MsRepository *repository = nullptr;
  double radius = DBL_MAX;
  // Features use the first `features` components of a point (the presolved
  // variable count), points have `n` (the repository's count).
  int32_t n = 0;
  int32_t features = 0;
  std::vector<MsFilterSlot> slots;
  std::vector<MsClassifier> classifiers;
};

// The filter of a run of `solves` solves (S).
std::unique_ptr<MsFilter> msFilterCreate(ZV_context *zc, MsRepository *rep, int32_t solves);

// Records a solved start point (x, constraint values c, objective f); the
// slot, or -1 when the store has no slots.
int32_t msRecordStartPoint(ZV_context *zc, MsFilter *flt, const double *x, const double *c, double f);
// Records what the solve from slot's start point reached.
void msRecordLocalSolution(ZV_context *zc, MsFilter *flt, int32_t slot, double objective, double feasError);
// 1 when (singletons + clusters + infeasible) / solves <= threshold.
int msUnseenSolutionRule(ZV_context *zc, const MsFilter *flt, int32_t solves, double threshold);
// 1 to skip the start point x (c NULL and f DBL_MAX after a failed
// evaluation), 0 to use it. The classifier rule draws from *randomState.
int msFilterRejects(ZV_context *zc, MsFilter *flt, const double *x, const double *c, double f,
                    int32_t *randomState);
// Retrains the classifiers on the recorded start points and their clusters.
void msTrainClassifiers(ZV_context *zc, MsFilter *flt);

// The infeasibility of (x, c) that the filter records and compares.
double msInfeasibility(ZV_context *zc, const double *x, const double *c);
// The features of x: x_j / s_j, x_j^2 / s_(N+j), infeasibility / s_2N and
// f / s_(2N+1) (scales s; all 1 when empty).
std::vector<double> msFeatures(const MsFilter &flt, const double *x, double infeasibility, double f,
                               const std::vector<double> &scales);

// Callback data of the training solves.
struct MsTrainingData {
  int32_t features;  // R
  int32_t rows;      // P
  double regularisation;
  const double *z;  // P x R, row-wise
  const double *y;  // P labels 0 or 1
  double *sigma;    // P work values
};
// Evaluation routines of the training solves (user pointer: MsTrainingData):
// the loss 0.5 rho |w|^2 - sum_i log(q_i) and its gradient
// Z^T (sigma - y) + rho w; both return 0.
int logisticLossObjective(ZV_context *zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                          void *data);
int logisticLossGradient(ZV_context *zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                         void *data);
// Output routine of the training solves: prints nothing; returns 0.
int msClassifierOutput(const char *text, void *sink);
