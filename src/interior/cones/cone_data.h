// Second-order cones of the barrier problem: the records that identification
// builds, the cone map and kernel vectors the barrier works on, and the map
// of the norm constraints that are carried as quadratics instead.
//
// A cone of dimension k is the set of (t, u1, ..., u(k-1)) with
// t >= ||u||_2; stacked cone vectors hold cone i in rows coneStart[i] ..
// coneStart[i + 1] - 1, its t row first.
#pragma once

#include <cstdint>

enum ConeKind : int32_t {
  CONE_STANDARD_UNIT = 0,  // quadratic constraint, all coefficients 1
  CONE_STANDARD = 1,       // quadratic constraint, other coefficients
  CONE_ROTATED = 2,        // quadratic constraint with a cross term
  CONE_L2NORM = 3,         // constraint with an L2-norm term
};

// Bound kinds of cone constraints in conType (beside the kinds 1 to 4).
constexpr int32_t kConTypeCone = 5;          // "socone"
constexpr int32_t kConTypeConeToQuad = 6;    // "conetoquad"
// Function types of presolved constraints.
constexpr int32_t kFnTypeConstant = -1;
constexpr int32_t kFnTypeLinear = 1;
constexpr int32_t kFnTypeQuadratic = 2;
constexpr int32_t kFnTypeConic = 3;

// t = sum tCoef * x[tVar] + tConst; row r = sum rowCoef * x[rowVar] over the
// entries with rowIndex r, plus rowConst[r] (none: all 0). Kind-3 records
// share rowIndex, rowCoef and rowConst with their L2-norm term.
struct ConeRecord {
  int32_t kind;
  int32_t con;
  int32_t size;
  int32_t numRowEntries;
  int32_t numTEntries;
  int32_t *tVar;
  int32_t *rowVar;
  int32_t *rowIndex;
  double *rowCoef;
  double *rowConst;
  double *tCoef;
  double tConst;
};

struct ConeData {
  int32_t numCones;
  int32_t coneDim;
  int64_t coneNnz;
  int32_t numReformulated;
  int32_t reformRows;
  int64_t reformNnz;
  int64_t coneKktNnz;
  int32_t expandedBlocks;  // 1 when the cone blocks carry two auxiliary KKT rows each
  int32_t parallel;
  int32_t isSocp;
  int32_t *coneKind;
  int32_t *coneCon;
  int32_t *coneSize;
  int32_t *coneStart;  // numCones + 1
  // Cone map: row mapRow of the stacked cone vector gets mapCoef * x[mapVar].
  int32_t *mapVar;
  int32_t *mapRow;
  int32_t *conCone;  // pre_m: cone of each presolved constraint, -1 for none
  double *mapCoef;
  double *rowConst;  // coneDim
  // Kernel vectors; coneS and coneZ are views into the barrier iterate and
  // multipliers, the others are owned.
  double *coneIdentity;
  double *coneS;
  double *coneSqrtS;
  double *coneZ;
  double *coneW;
  double *coneDetW;  // numCones
  double *coneSqrtW;
  int32_t coneReady;
  int32_t *lbFreed;  // pre_n: lower bound 0 made free by identification
  int32_t numThreads;
  int32_t blasThreads;
  // Reformulation map of the norm constraints carried as quadratics: row
  // reformStart[j] of constraint j is its t row, then its rows.
  int32_t *reformCon;
  int32_t *reformAppCon;
  int32_t *reformSize;
  int32_t *reformStart;  // numReformulated + 1
  int32_t *reformVar;
  int32_t *reformRow;
  int32_t *conReform;  // pre_m
  double *reformCoef;
  double *reformConst;  // reformRows
  // State of the generator that draws the first auxiliary values.
  int32_t reformRandomState;
};

// Frees the owned arrays of the cone map and kernels (the views coneS and
// coneZ are dropped), of the reformulation map, or both.
void freeConeMapArrays(ConeData *cd);
void freeReformArrays(ConeData *cd);
void freeConeArrays(ConeData *cd);
