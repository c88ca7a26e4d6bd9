// The start-point filter: recording start points and the local solutions
// they reached, the distance rule with its adaptive radius, the classifier
// rule and the unseen-solution rule. A filter test answers 1 (skip the
// point) or 0 (use it).
#include "multistart/older/ms_filter.h"

#include <algorithm>
#include <cmath>

#include "linalg/random.h"
#include "linalg/tolerance.h"
#include "options/option_resolve.h"
#include "solve/feasibility.h"

namespace {

// Decides whether a proposed start point is worth a solve, from what earlier solves started at and
// reached. msRecordStartPoint reserves a slot before a solve, and msRecordLocalSolution completes
// that slot afterwards and assigns its cluster. msFilterRejects tests a candidate first by
// distance to known points and then by the classifiers, as the ms_initpt_cluster option selects.
// The cluster counts also feed msUnseenSolutionRule, which judges whether more solves are likely
// to find something new.
constexpr int32_t kPeriodDivisor = 10;
constexpr int32_t kMinPeriod = 3;
constexpr int32_t kMaxPeriod = 10;
constexpr int32_t kDefaultCapacity = 100;
constexpr int32_t kMostClassifiers = 50;
constexpr int32_t kMinClassSize = 10;
constexpr int32_t kRetrainInterval = 10;
constexpr int32_t kNoRetraining = 32767;
constexpr int32_t kRulebasedTerminate = 4;
constexpr int32_t kClassifierRules = 2;
constexpr double kMinRadiusFactor = 0.1;  // times sqrt(N)
constexpr double kManyRejections = 0.25;  // of the period
constexpr double kShrink = 0.9;
constexpr int32_t kGrowWhileStoredPerPeriod = 5;
constexpr double kSolutionTolerance = 1e-4;
constexpr int32_t kMinimise = 0;
constexpr int32_t kMaximise = 1;

bool distanceRule(const ZV_context *zc) {
  const int32_t c = zc->options.ms_initpt_cluster;
  return c == 1 || c == 3;
}

bool classifierRule(const ZV_context *zc) {
  const int32_t c = zc->options.ms_initpt_cluster;
  return c == 2 || c == 3;
}

double distance(const double *a, const std::vector<double> &b, int32_t n) {
  if (a == nullptr || b.empty()) return 0.0;
  double s = 0.0;
  for (int32_t j = 0; j < n; ++j) s += (a[j] - b[j]) * (a[j] - b[j]);
  return std::sqrt(s);
}

// Radius of the distance rule: set from the first stored point, then
// adapted once per period by the rejections seen in it.
void adaptRadius(ZV_context *zc, MsFilter *flt) {
  const MsRepository &rep = *flt->repository;
  // Runs only while the radius is still unset and exactly one solution is stored. The first radius
  // is the distance from the user's point to that solution, but at least 0.1 * sqrt(features),
  // which is 1 for 100 features.
  if (rep.count == 1 && flt->radius == DBL_MAX && !rep.x[0].empty()) {
    const double floor = kMinRadiusFactor * std::sqrt(static_cast<double>(flt->features));
    flt->radius = std::max(distance(zc->app_x, rep.x[0], flt->n), floor);
    return;
  }
  // calls was already raised by msFilterRejects, so with a period of 10 the radius adapts on calls
  // 10, 20 and so on.
  if (flt->calls % flt->period != 0) return;
  const int32_t r = flt->rejectionsInPeriod;
  // With a period of 10, three or more rejections halve the radius, and one or two shrink it to
  // 0.9 of its size. With a period of 3 the limit is 0.75, so a single rejection already halves
  // it.
  if (r > kManyRejections * flt->period) {
    flt->radius *= 0.5;
  } else if (r == 0) {
    // Growth ends once many solutions are stored, at more than 50 for a period of 10. The DBL_MAX
    // / 2 bound keeps the doubling from overflowing to infinity.
    if (rep.count <= kGrowWhileStoredPerPeriod * flt->period && flt->radius < DBL_MAX / 2) flt->radius *= 2.0;
  } else {
    flt->radius *= kShrink;
  }
  flt->rejectionsInPeriod = 0;
}

// Whether the candidate (x, c, f) at distance d from a known point of
// objective e and infeasibility g is rejected.
bool knownPointRejects(ZV_context *zc, const MsFilter &flt, double d, const double *x, const double *c, double f,
                       double e, double g) {
  if (d > flt.radius) return false;
  // Without usable values there is nothing to compare, so nearness alone rejects the point.
  if (f >= DBL_MAX || c == nullptr) return true;
  const int32_t goal = zc->objGoal;
  bool worse = false;
  if (goal == kMinimise) {
    worse = f > e;
  } else if (goal == kMaximise) {
    worse = f < e;
  } else {
    return false;
  }
  const double v = msInfeasibility(zc, x, c);
  const double tolAbs = effectiveFeastolAbs(zc);
  // A worse objective rejects only if the candidate is also more infeasible, or if both points are
  // feasible within the tolerance. When minimising with f = 5 against e = 3, v = 0.2 against g =
  // 0.1 is rejected, while v = 0.05 is kept because it trades objective for feasibility.
  return worse && (v > g || (v <= tolAbs && g <= tolAbs));
}

bool distanceRejects(ZV_context *zc, MsFilter *flt, const double *x, const double *c, double f) {
  adaptRadius(zc, flt);
  const MsRepository &rep = *flt->repository;
  for (int32_t i = 0; i < rep.count; ++i) {
    const double d = distance(x, rep.x[i], flt->n);
    if (knownPointRejects(zc, *flt, d, x, c, f, rep.objective[i], rep.absFeasError[i])) return true;
  }
  // Recorded start points are compared only while the period has fewer than period - 1 rejections.
  // After that only the stored solutions can reject, which limits how much the filter turns away.
  if (flt->rejectionsInPeriod < flt->period - 1 && flt->enabled != 0 && flt->startsRecorded > 1) {
    const int32_t stored = std::min(flt->startsRecorded, flt->capacity);
    for (int32_t j = 0; j < stored; ++j) {
      const MsFilterSlot &s = flt->slots[j];
      const double d = distance(x, s.start, flt->n);
      if (knownPointRejects(zc, *flt, d, x, c, f, s.startObjective, s.startInfeasibility)) return true;
    }
  }
  return false;
}

bool classifierRejects(ZV_context *zc, const MsFilter &flt, const double *x, const double *c, double f,
                       int32_t *randomState) {
  const double v = c != nullptr ? msInfeasibility(zc, x, c) : DBL_MAX;
  const std::vector<double> z = msFeatures(flt, x, v, f, flt.classifiers[0].scales);
  for (int32_t k = 0; k < flt.classifiersTrained; ++k) {
    const MsClassifier &cl = flt.classifiers[k];
    double s = 0.0;
    for (int32_t j = 0; j < cl.features; ++j) s += cl.weights[j] * z[j];
    const double p = 1.0 / (1.0 + std::exp(-s));
    // A number is drawn for each classifier tested, even when p is below the threshold, so the
    // random stream does not depend on that comparison.
    const double u = randomUniform(randomState);
    // Above the threshold the point is skipped with probability p. At p = 0.9 a draw of 0.5
    // rejects it and a draw of 0.95 lets it through to the next classifier.
    if (p > flt.probabilityThreshold && p > u) return true;
  }
  return false;
}

// Whether slot i's solution counts as feasible for the stop rule.
bool feasibleSolution(const ZV_context *zc, const MsFilterSlot &s) {
  // The tolerance grows with the start's infeasibility: a start violated by 50 allows 50 times the
  // feasibility tolerance, and one violated by less than 1 allows it once.
  return s.solutionFeasError < std::max(1.0, s.startInfeasibility) * effectiveFeastol(zc);
}

}  // namespace

double msInfeasibility(ZV_context *zc, const double *x, const double *c) {
  return feasError(zc, x, c, nullptr, nullptr, nullptr);
}

std::vector<double> msFeatures(const MsFilter &flt, const double *x, double infeasibility, double f,
                               const std::vector<double> &scales) {
  const int32_t N = flt.features;
  std::vector<double> z(2 * static_cast<size_t>(N) + 2);
  for (int32_t j = 0; j < N; ++j) {
    z[j] = x[j];
    z[N + j] = x[j] * x[j];
  }
  z[2 * N] = infeasibility;
  z[2 * N + 1] = f;
  // Empty scales leave the features raw, which is how the training obtains the values from which
  // it derives the scales.
  if (scales.size() == z.size()) {
    for (size_t k = 0; k < z.size(); ++k) z[k] /= scales[k];
  }
  return z;
}

std::unique_ptr<MsFilter> msFilterCreate(ZV_context *zc, MsRepository *rep, int32_t solves) {
  auto flt = std::make_unique<MsFilter>();
  const SolverOptions &o = zc->options;
  const bool classifiers = o.ms_initpt_cluster >= kClassifierRules;
  // 20 solves give 2, raised to 3; 57 give 5; 200 give 20, cut to 10.
  flt->period = std::clamp(solves / kPeriodDivisor, kMinPeriod, kMaxPeriod);
  flt->capacity = solves > 0 ? solves : kDefaultCapacity;
  // The rule-based stop needs recorded starts too, since their infeasibility scales its
  // feasibility test, so it turns recording on even without a filter rule.
  flt->enabled = o.ms_initpt_cluster > 0 || o.ms_terminate == kRulebasedTerminate ? 1 : 0;
  flt->maxClassifiers = classifiers ? std::min(solves, kMostClassifiers) : 0;
  flt->minClassSize = classifiers ? kMinClassSize : 0;
  flt->retrainInterval = classifiers ? kRetrainInterval : kNoRetraining;
  flt->repository = rep;
  flt->n = rep != nullptr ? rep->n : zc->app_n;
  // Limited to n because msFeatures reads this many components from points of length n.
  flt->features = zc->pre_n > 0 ? std::min(zc->pre_n, flt->n) : flt->n;
  flt->slots.resize(static_cast<size_t>(flt->capacity));
  flt->classifiers.resize(static_cast<size_t>(std::max(flt->maxClassifiers, 0)));
  return flt;
}

int32_t msRecordStartPoint(ZV_context *zc, MsFilter *flt, const double *x, const double *c, double f) {
  if (flt->capacity == 0) return -1;
  // The store is circular: with 20 slots the 21st start overwrites slot 0.
  const int32_t slot = flt->startsRecorded % flt->capacity;
  if (flt->enabled != 0) {
    MsFilterSlot &s = flt->slots[slot];
    s.start.assign(x, x + flt->n);
    s.startInfeasibility = c != nullptr ? msInfeasibility(zc, x, c) : DBL_MAX;
    s.startObjective = f;
  }
  flt->startsRecorded += 1;
  return slot;
}

void msRecordLocalSolution(ZV_context *zc, MsFilter *flt, int32_t slot, double objective, double feasError) {
  MsFilterSlot &s = flt->slots[slot];
  s.solutionObjective = objective;
  s.solutionFeasError = feasError;
  s.multiplicity = 1.0;
  // A slot used again starts a new cluster membership.
  s.label = -1;
  const double tol = std::max(kSolutionTolerance, zc->options.ms_savetol);
  for (int32_t i = 0; i < flt->capacity; ++i) {
    MsFilterSlot &other = flt->slots[i];
    // Slots without a cluster and the slot itself are passed over. If two earlier slots share this
    // objective with multiplicity 2 each, all three end at 3, and the new one takes the label of
    // the first match in slot order.
    if (i == slot || other.label < 0 || nearlyEqual(other.solutionObjective, objective, tol) == 0) continue;
    other.multiplicity += 1.0;
    s.multiplicity += 1.0;
    if (s.label < 0) s.label = other.label;
  }
  flt->solutionsRecorded += 1;
  if (s.label < 0) {
    flt->clusters += 1;
    s.label = flt->clusters;
  }
  // Recounted in full, because a match above can turn an earlier singleton into a pair. Slots
  // without a solution have multiplicity 0 and do not count.
  int32_t singletons = 0;
  for (const MsFilterSlot &other : flt->slots) {
    if (other.multiplicity == 1.0 && feasibleSolution(zc, other)) ++singletons;
  }
  flt->singletons = singletons;
}

int msUnseenSolutionRule(ZV_context *zc, const MsFilter *flt, int32_t solves, double threshold) {
  if (solves <= 1) return 0;
  int32_t infeasible = 0;
  for (const MsFilterSlot &s : flt->slots) {
    if (s.label >= 0 && s.solutionFeasError > std::max(1.0, s.startInfeasibility) * effectiveFeastol(zc))
      ++infeasible;
  }
  // With 20 solves, 3 clusters, 1 singleton and no infeasible solution the share is 4 / 20 = 0.2,
  // which a threshold of 0.2 accepts. Singletons also count through their cluster, so one-off
  // solutions weigh double and delay the stop.
  const double share = static_cast<double>(flt->singletons + flt->clusters + infeasible) / solves;
  return share <= threshold ? 1 : 0;
}

int msFilterRejects(ZV_context *zc, MsFilter *flt, const double *x, const double *c, double f,
                    int32_t *randomState) {
  flt->calls += 1;
  const MsRepository *rep = flt->repository;
  flt->repositorySeen = rep != nullptr ? rep->count : 0;
  if (flt->repositorySeen == 0) return 0;
  if (distanceRule(zc) && distanceRejects(zc, flt, x, c, f)) {
    // Only distance rejections are counted, as they alone should steer the radius; a classifier
    // rejection leaves the count unchanged.
    flt->rejectionsInPeriod += 1;
    return 1;
  }
  if (classifierRule(zc) && flt->classifiersTrained > 0 && classifierRejects(zc, *flt, x, c, f, randomState))
    return 1;
  return 0;
}
