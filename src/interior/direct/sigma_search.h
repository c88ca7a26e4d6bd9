// Centering search of the quality rules: the interval of the centering
// parameter sigma, the three trial qualities and the golden-section search
// (lower quality is better). The direct step evaluates a trial at sigma
// (step lengths of stepDirAff + sigma stepDirCorr) and calls these.
#pragma once

#include <cstdint>
#include <functional>

#include "context/context.h"

constexpr int32_t kSigmaTrialsMax = 25;
constexpr int32_t kSigmaTrialsQuality = 12;

struct SigmaInterval {
  double lo;
  double hi;
};

// [lo, hi] for the search around muAvg; *loIn becomes muAvg lo. In retry
// mode hi is at most hiIn / muAvg and 1. A muAvg <= 0 enters no division.
SigmaInterval sigmaSearchInterval(ZV_context *zc, double muAvg, bool retry, double *loIn, double hiIn);

// Retry mode: 1 - min(alphaP, alphaD).
double sigmaQualityRetry(double alphaP, double alphaD);
// Rule quality: squared scaled feasibility, optimality and complementarity
// left after the step (statErr0 is the stationarity error, avgTrial the
// average complementarity at the trial point).
double sigmaQualityErrors(double feasErr, double feasScale, double statErr0, double optScale, double alphaP,
                          double alphaD, double avgTrial);
// Rule qualityfc: the merit model; gradDx = objGrad . dx, dxHdx = dx . H dx
// over the variables. *predObj and *normalPredRed receive the model's parts.
double sigmaQualityMerit(double gradDx, double dxHdx, double alphaP, double infeasL1, double penaltyFloor,
                         double *predObj, double *normalPredRed);

struct SigmaSearchResult {
  double sigma;
  double quality;
  int32_t trials;
};

// Golden-section search over [lo, hi] with at most 25 calls of quality;
// budget is the trial count T of the stop test.
SigmaSearchResult goldenSigmaSearch(SigmaInterval range, bool retry, int32_t budget,
                                    const std::function<double(double)> &quality);

// muAvg sigma kept within [muMin, bar_maxmu].
double sigmaMuTarget(const ZV_context *zc, double muAvg, double sigma);

// Step of the trial sigma into stepDir, dualStep (affine plus sigma times the
// centering step held in directPrimal[2], [3] and directRow[0], [1]) and its
// step lengths with fracToBoundary; slackStepFrac follows.
void sigmaTrialStep(ZV_context *zc, double sigma, double *alpha, double *alphaP, double *alphaD);
// What a trial's quality needs beyond its step lengths: the mode and, for
// the merit rule, the gradient and Hessian parts of the affine and
// centering steps over the variables (curvature 0 on a linear model).
struct SigmaQualityModel {
  bool retry = false, merit = false;
  double gAff = 0.0, gCorr = 0.0;
  double hAffAff = 0.0, hAffCorr = 0.0, hCorrCorr = 0.0;
};
SigmaQualityModel sigmaQualityModel(ZV_context *zc, bool retry);
// Quality of the trial sigma (lower is better); leaves its step as
// sigmaTrialStep does and, for the merit rule, predObj and normalPredRed.
double sigmaTrialQuality(ZV_context *zc, const SigmaQualityModel &q, double sigma);
// Search of the quality rules (retry: the longest step) over the interval of
// muAvg, lo and hi; leaves the best step, stepFrac*, muTarget and
// fracToBoundary; *sigmaOut (may be null) receives the sigma chosen. Returns 0.
int barrierSigmaSearch(ZV_context *zc, double muAvg, bool retry, double *lo, double *hi,
                       double *sigmaOut = nullptr);
