// Arrays and scalars of the CG step of the barrier iteration: the model
// gradient of the tangential step, the normal step's Newton step kept for a
// rejected step, the projected-CG work and the debug values of both steps.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/projected_cg.h"

struct CgStepArrays {
  int32_t numPrimal;
  int32_t numDual;
  // numPrimal each.
  double *modelGrad;       // objGrad + H v: gradient of the tangential model
  double *hessNormal;      // H v
  double *normalStepComp;  // normal step of the complementarity-row form
  double *firstIterate;    // x1: the first CG iterate
  double *work[4];
  double *newtonStep;     // vN, reused while lastRejected holds
  double *newtonStepComp; // vN of the complementarity-row form
  double *newtonTangent;  // uN, reused while normalStepSkipped holds
  double *cgPrimal[8];
  // numDual each.
  double *cgRows[3];
  double *cgMult;  // y: the multipliers of the last projection
  double *rowWork[2];

  double maxAngle;                 // running maximum of the Cauchy-Newton angle (degrees)
  double residualAfterNormal;      // ||c + A v||
  double residualAfterNormalComp;  // the same with the complementarity row
  double rowExtendedNorm;          // sqrt(||c||^2 + theta^2) before the step
  double linearizedResidNorm;      // ||c + A d|| after a truncation of the step
  double tangentRadiusSq;          // radius^2 left to the tangential step
  double cutFraction[2];           // a and b of the slack cut
  double cutModel[2];              // q1, q2 of the cut test
  double cgStopTol;
  int32_t normalStepType;
  int32_t normalStepTypeComp;
  int32_t tangentialCutKind;  // 0 none, 1 first iterate or scaled step, 2 cut step, 3 segment point
  CgRunState cgState;
};

// Sizes the CG step arrays (and normalStep, tangentStep) for the current
// dimensions, making the record on first use.
void allocCgStepArrays(ZV_context *zc);
// Frees the record and its arrays.
void freeCgStepArrays(ZV_context *zc);
