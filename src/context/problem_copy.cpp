// The application problem of a parent copied into its clone (copyProblem):
// every array present in the parent gets a copy of its own in the clone.
#include <cfloat>

#include "context/array_copy.h"
#include "context/clone.h"
#include "lp/lp_copy.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "presolve/presolve_release.h"

namespace {

// Lengths of the copied arrays, read from the parent.
enum class Len { N, M, MPlus1, MPlusN, NnzJ, NnzH, Rsds, RsdNnzJ, Ncc, PreN, PreNPlus1, PreM, PreMPlus1, PreNPlusM,
                 PreNnzJ, PreNnzH, PreNcc, PreRsdsPlus1, PreRsdNnzJ };

// Each length is taken from the parent, so a copy doesn't depend on whether the clone's own sizes
// have been set yet. A new array needs the enumerator here that matches how its solver code
// indexes it; too short a length loses entries, too long a one reads past the parent's array.
int64_t lengthOf(const ZV_context *zc, Len len) {
  switch (len) {
    case Len::N: return zc->app_n;
    case Len::M: return zc->app_m;
    // Widened to 64 bits before the addition, so a count near the 32-bit limit can't overflow.
    // With app_m = 3 this gives 4 row starts, the last one closing row 2. The other sums below are
    // widened for the same reason.
    case Len::MPlus1: return int64_t{zc->app_m} + 1;
    case Len::MPlusN: return int64_t{zc->app_m} + zc->app_n;
    case Len::NnzJ: return zc->app_nnzJ;
    case Len::NnzH: return zc->app_nnzH;
    case Len::Rsds: return zc->rsd_n;
    case Len::RsdNnzJ: return zc->rsd_nnzJ;
    case Len::Ncc: return zc->app_ncc;
    case Len::PreN: return zc->pre_n;
    case Len::PreNPlus1: return int64_t{zc->pre_n} + 1;
    case Len::PreM: return zc->pre_m;
    case Len::PreMPlus1: return int64_t{zc->pre_m} + 1;
    case Len::PreNPlusM: return int64_t{zc->pre_n} + zc->pre_m;
    case Len::PreNnzJ: return zc->pre_nnzJ;
    case Len::PreNnzH: return zc->pre_nnzH;
    case Len::PreNcc: return zc->pre_ncc;
    case Len::PreRsdsPlus1: return int64_t{zc->pre_rsd_n} + 1;
    case Len::PreRsdNnzJ: return zc->pre_rsd_nnzJ;
  }
  // Reached just for a value outside the enumeration, since each enumerator returns above.
  return 0;
}

// One row of a copy table: which pointer member of the context to copy, and the name of its
// length. The length is resolved against the parent at copy time, so the tables themselves can be
// constant.
template <typename T>
struct Field {
  // A pointer to a member that is itself a T*. Applied to the parent it yields the source array,
  // applied to the clone the slot that receives the copy.
  T *ZV_context::*member;
  Len len;
};

// T and N are deduced from the table, so a table can gain or lose rows with no count to keep in
// step. One table holds one element type, which is why the arrays are split into double, int32,
// int64 and char tables.
template <typename T, size_t N>
void copyFields(ZV_context *clone, const ZV_context *parent, const Field<T> (&fields)[N]) {
  for (const Field<T> &f : fields) {
    // The clone's slot goes by address, because the clone must end up with its own array and not
    // the parent's pointer.
    copyArray(clone, &(clone->*f.member), parent->*f.member, lengthOf(parent, f.len));
  }
}

// Plain assignment, meant for members that hold a value. An array pointer must not be listed here:
// parent and clone would then share one array.
template <typename T, size_t N>
void copyScalars(ZV_context *clone, const ZV_context *parent, T ZV_context::*const (&members)[N]) {
  for (T ZV_context::*member : members) clone->*member = parent->*member;
}

// Arrays that every solve computes: sized, not copied.
template <typename T, size_t N>
void sizeFields(ZV_context *clone, const ZV_context *parent, const Field<T> (&fields)[N]) {
  // The parent's pointer and length serve as the pattern for the clone's array; its values aren't
  // wanted, as the next solve overwrites them.
  for (const Field<T> &f : fields) sizeLike(clone, &(clone->*f.member), parent->*f.member, lengthOf(parent, f.len));
}

using Z = ZV_context;

// Variables, constraints, multipliers, derivative patterns, residuals and
// complementarity pairs (app_xType and the MIP incumbent are copied apart).
const Field<double> kProblemDoubles[] = {
    {&Z::app_xLoBnds, Len::N},      {&Z::app_xUpBnds, Len::N},       {&Z::app_x, Len::N},
    {&Z::app_lambdaInitVars, Len::N}, {&Z::app_xLoTight, Len::N},    {&Z::app_xUpTight, Len::N},
    {&Z::app_xNodeLoBnds, Len::N},  {&Z::app_xNodeUpBnds, Len::N},   {&Z::app_xRelStepSizes, Len::N},
    {&Z::app_xFeasTols, Len::N},    {&Z::app_xScaleFactors, Len::N}, {&Z::app_xScaleCenters, Len::N},
    {&Z::app_xMipStart, Len::N},    {&Z::app_cConstants, Len::M},    {&Z::app_cLoBnds, Len::M},
    {&Z::app_cUpBnds, Len::M},      {&Z::app_cFeasTols, Len::M},     {&Z::app_cScaleFactors, Len::M},
    {&Z::app_l, Len::MPlusN},       {&Z::rsd_r, Len::Rsds},          {&Z::rsd_constants, Len::Rsds},
    {&Z::app_ccFeasTols, Len::Ncc}, {&Z::app_ccScaleFactors, Len::Ncc},
};
// Includes the index lists of the Jacobian and Hessian patterns, which must be copied under the
// same lengths as the value arrays sized from kSolveValues, because entry k of a pattern describes
// entry k of its values.
const Field<int32_t> kProblemInts[] = {
    {&Z::app_xInitGiven, Len::N},     {&Z::app_xLinear, Len::N},          {&Z::app_xHonorBnds, Len::N},
    {&Z::app_xPriorities, Len::N},    {&Z::app_xIntvarStrategies, Len::N}, {&Z::app_xContinuousFlags, Len::N},
    {&Z::app_xBasisStatus, Len::N},   {&Z::app_xTypeSaved, Len::N},       {&Z::app_cType, Len::M},
    {&Z::app_cFnType, Len::M},        {&Z::app_cSplit, Len::M},           {&Z::app_cBasisStatus, Len::M},
    {&Z::app_jacIndexVars, Len::NnzJ}, {&Z::app_jacIndexCons, Len::NnzJ}, {&Z::app_jacRowCounts, Len::M},
    {&Z::app_hessIndexVars1, Len::NnzH}, {&Z::app_hessIndexVars2, Len::NnzH}, {&Z::rsd_type, Len::Rsds},
    {&Z::app_ccIndexList1, Len::Ncc}, {&Z::app_ccIndexList2, Len::Ncc},   {&Z::app_ccPartner, Len::N},
    // The bound kinds of the assembly: a clone that skips it solves with these.
    {&Z::app_xBoundKind, Len::N},     {&Z::app_cBoundKind, Len::M},
};
// The row starts have one entry more than there are constraints, so that the end of the last row
// can be read like that of the others. The residual index lists are 64-bit, unlike those of the
// constraints.
const Field<int64_t> kProblemInt64s[] = {
    {&Z::app_jacRowStarts, Len::MPlus1},
    {&Z::rsd_jacIndexRsds, Len::RsdNnzJ},
    {&Z::rsd_jacIndexVars, Len::RsdNnzJ},
};
const Field<char> kProblemChars[] = {{&Z::app_jacSources, Len::NnzJ}};
// Passed to sizeFields and not to copyFields: moving a row from here to kProblemDoubles would
// change it from sized to copied.
const Field<double> kSolveValues[] = {
    {&Z::app_objGrad, Len::N}, {&Z::app_c, Len::M},       {&Z::app_jac, Len::NnzJ},
    {&Z::app_hess, Len::NnzH}, {&Z::app_hessVec, Len::N}, {&Z::rsd_jac, Len::RsdNnzJ},
};

// The presolved problem and the maps between the two spaces.
const Field<double> kPresolvedDoubles[] = {
    {&Z::pre_x, Len::PreN},             {&Z::pre_xLoBnds, Len::PreN},         {&Z::pre_xUpBnds, Len::PreN},
    {&Z::pre_objGrad, Len::PreN},       {&Z::pre_hvVector, Len::PreN},        {&Z::pre_c, Len::PreM},
    {&Z::pre_cLoBnds, Len::PreM},       {&Z::pre_cUpBnds, Len::PreM},         {&Z::pre_cScaleFactors, Len::PreM},
    {&Z::pre_jac, Len::PreNnzJ},        {&Z::pre_l, Len::PreNPlusM},          {&Z::pre_hess, Len::PreNnzH},
    {&Z::scaleFactors, Len::PreMPlus1}, {&Z::app_xLoPresolve, Len::N},        {&Z::app_xUpPresolve, Len::N},
    {&Z::app_cLoPresolve, Len::M},      {&Z::app_cUpPresolve, Len::M},        {&Z::pre_rsdJac, Len::PreRsdNnzJ},
    {&Z::pre_varScaleFactors, Len::PreN}, {&Z::pre_varScaleShifts, Len::PreN}, {&Z::pre_ccScaleFactors, Len::PreNcc},
    {&Z::pre_xFeasTols, Len::PreN},     {&Z::pre_cFeasTols, Len::PreM},       {&Z::pre_ccFeasTols, Len::PreNcc},
};
// Members starting with app_ have one entry per variable, constraint or pair of the application
// problem, though they're copied with the presolved one. Their lengths are therefore N, M or Ncc
// and not the presolved counts, which can differ.
const Field<int32_t> kPresolvedInts[] = {
    {&Z::pre_cType, Len::PreM},           {&Z::conType, Len::PreM},            {&Z::pre_cCompanionRow, Len::PreM},
    {&Z::pre_jacIndexVars, Len::PreNnzJ}, {&Z::pre_jacIndexCons, Len::PreNnzJ}, {&Z::pre_hessIndexVars1, Len::PreNnzH},
    {&Z::pre_hessIndexVars2, Len::PreNnzH}, {&Z::pre_xBoundKind, Len::PreN},   {&Z::pre_ccIndexList1, Len::PreNcc},
    {&Z::pre_ccIndexList2, Len::PreNcc},  {&Z::app_xPresolveMap, Len::N},      {&Z::app_xPresolveRemoved, Len::N},
    {&Z::app_cPresolveType, Len::M},      {&Z::app_cPresolveIndex, Len::M},    {&Z::pre_xType, Len::PreN},
    {&Z::pre_linearVar, Len::PreN},
    {&Z::pre_xHonorBnds, Len::PreN},      {&Z::pre_cHonorBnds, Len::PreM},     {&Z::pre_ccPartner, Len::PreN},
    {&Z::app_cPresolveRemoved, Len::M},   {&Z::app_xPresolveType, Len::N},     {&Z::app_ccPresolveRemoved, Len::Ncc},
    {&Z::app_xConsKind, Len::N},
};
// The two directions of the Jacobian map have different lengths: pre_jacAppPos has an entry per
// presolved nonzero, app_jacMap one per application nonzero.
const Field<int64_t> kPresolvedInt64s[] = {
    {&Z::pre_jacAppPos, Len::PreNnzJ},      {&Z::pre_jacTwinPos, Len::PreNnzJ},
    {&Z::app_jacMap, Len::NnzJ},            {&Z::pre_hessRowStart, Len::PreNPlus1},
    {&Z::pre_hessIndexVars2_64, Len::PreNnzH}, {&Z::pre_rsdJacRowStart, Len::PreRsdsPlus1},
    {&Z::pre_rsdJacIndexVars, Len::PreRsdNnzJ},
};
// Holds the presolved counts (pre_n, pre_m, pre_ncc, pre_rsd_n) that go with the arrays above.
// They must be copied along with those arrays, or the clone would hold arrays whose lengths it
// doesn't know.
int32_t ZV_context::*const kPresolvedIntScalars[] = {
    &Z::pre_n,          &Z::pre_m,           &Z::pre_objGoal,        &Z::pre_objType,
    &Z::pre_ncc,        &Z::pre_isMpec,      &Z::pre_isLinear,       &Z::pre_isLinearlyConstrained,
    &Z::pre_isQuadratic, &Z::pre_isQcqp,     &Z::pre_isUnconstrained, &Z::pre_isBoundConstrained,
    &Z::pre_isLinearLeastSquares, &Z::pre_convexity, &Z::convexFlag, &Z::pre_rsd_n,
    &Z::presolveStale,  &Z::pre_mBase,
    &Z::pre_nContinuous, &Z::pre_nBinary,    &Z::pre_nInteger,       &Z::nTightBoundVars,
    &Z::quadraticObjLinearCons, &Z::pre_nFixedVars, &Z::pre_nFiniteBnds, &Z::pre_nFreeVars,
    &Z::pre_nLinEq,     &Z::pre_nNonlinEq,   &Z::pre_nLinIneq,       &Z::pre_nNonlinIneq,
    &Z::pre_nRanged,    &Z::pre_nEq,         &Z::pre_nIneq,          &Z::pre_isOverdetermined,
    &Z::convexConstraintsFlag,
};
// 64-bit counterpart of the table above, kept apart because copyScalars takes a single member type
// per table.
int64_t ZV_context::*const kPresolvedInt64Scalars[] = {
    &Z::pre_nnzJ, &Z::pre_nnzH, &Z::pre_rsd_nnzJ, &Z::pre_nnzJBase, &Z::pre_nnzJEq, &Z::pre_nnzJIneq,
};

// Sizes, set-flags, counters and the new-point and linear-solver routines
// (the LP engine hook is not copied).
int32_t ZV_context::*const kProblemIntScalars[] = {
    &Z::app_n,          &Z::app_m,          &Z::objType,         &Z::objGoal,        &Z::objFnType,
    &Z::lastSolveN,     &Z::lastSolveM,     &Z::primalInitMissing, &Z::leastSquares, &Z::app_ncc,
    &Z::rsd_n,          &Z::linearVarsSet,  &Z::varHonorBndsSet, &Z::feasTolsSet,    &Z::varScalingsSet,
    &Z::conScalingsSet, &Z::objScalingSet,  &Z::mipPrioritiesSet, &Z::mipRelaxCount, &Z::mipMpecCount,
    &Z::nRangedCons,    &Z::nLinearCons,
};
// The nonzero counts are 64-bit and so can't join the table above.
int64_t ZV_context::*const kProblemInt64Scalars[] = {&Z::app_nnzJ, &Z::app_nnzH, &Z::lastSolveNnzJ, &Z::rsd_nnzJ,
                                                     &Z::nnzJRanged};

// Sets the members that are values. The two callbacks are assigned together with their user
// parameters, so the clone's calls receive the same parameters as the parent's.
void copyProblemScalars(ZV_context *clone, const ZV_context *parent) {
  copyScalars(clone, parent, kProblemIntScalars);
  copyScalars(clone, parent, kProblemInt64Scalars);
  clone->objScaleFactor = parent->objScaleFactor;
  clone->newptCallback = parent->newptCallback;
  clone->newptUserParams = parent->newptUserParams;
  clone->linsolverCallback = parent->linsolverCallback;
  clone->linsolverUserParams = parent->linsolverUserParams;
  // The LP engine hook belongs to the sub-problem it was set on.
  clone->lpEngineHook = nullptr;
  // Cleared together with the hook, so that no parameter of the parent's hook stays behind in the
  // clone.
  clone->lpEngineHookUserParams = nullptr;
  // With another mip_method the clone's flag is left as it was, not reset.
  if (parent->options.mip_method == 1) clone->isNodeSubproblem = parent->isNodeSubproblem;
}

// A list of nSavedPoints arrays, each app_n long, so it doesn't fit the one-length tables. The
// clone's count goes in by address along with its list, which keeps the two together.
void copySavedPoints(ZV_context *clone, const ZV_context *parent) {
  copyArrayList(clone, &clone->app_savedPoints, &clone->nSavedPoints, parent->app_savedPoints, parent->nSavedPoints,
                parent->app_n);
}

// Gives the clone either the parent's integer model with its incumbent, or a continuous relaxation
// with none. The value 1 selects the first; any other value selects the second.
void copyMipState(ZV_context *clone, const ZV_context *parent, int copyIntegrality) {
  if (copyIntegrality == 1) {
    copyArray(clone, &clone->app_xType, parent->app_xType, parent->app_n);
    clone->integerModel = parent->integerModel;
    clone->mipIncumbentFound = parent->mipIncumbentFound;
    clone->mipIncumbentObj = parent->mipIncumbentObj;
    clone->mipIncumbentBound = parent->mipIncumbentBound;
    // The incumbent point goes with its flag, objective and bound, so the four describe the same
    // solution.
    copyArray(clone, &clone->app_xMipIncumbent, parent->app_xMipIncumbent, parent->app_n);
    return;
  }
  sizeLike(clone, &clone->app_xType, parent->app_xType, parent->app_n);  // every variable continuous
  clone->integerModel = 0;
  clone->mipIncumbentFound = 0;
  // With the found flag at 0, DBL_MAX replaces both values, so nothing the parent found for the
  // integer problem remains in the relaxed clone.
  clone->mipIncumbentObj = DBL_MAX;
  clone->mipIncumbentBound = DBL_MAX;
}

// Copies what presolve made, so the clone can start from the parent's presolved problem. It relies
// on the application problem being copied as well, since the maps refer to its variables and
// constraints.
void copyPresolvedProblem(ZV_context *clone, ZV_context *parent, int copyLinearTermsRecord) {
  clone->modelChangeLevel = -1;  // solved and unchanged: the first solve keeps the patterns
  copyLpEngineProblems(clone, parent);
  copyScalars(clone, parent, kPresolvedIntScalars);
  copyScalars(clone, parent, kPresolvedInt64Scalars);
  clone->pre_f = parent->pre_f;
  copyPresolveData(clone, parent);
  copyFields(clone, parent, kPresolvedDoubles);
  copyFields(clone, parent, kPresolvedInts);
  copyFields(clone, parent, kPresolvedInt64s);
  // The record is copied just on request and when the parent has one. Mind the argument order:
  // this call takes the parent first, while the other copy calls here take the clone first.
  if (copyLinearTermsRecord == 1 && parent->presolveLinearTerms != nullptr) copyPresolveLinearTerms(parent, clone);
}

}  // namespace

// Copies the application problem first, then the integer state and, for copyPresolved == 1, the
// presolved problem. The three switches are compared with 1, so other nonzero values count as off.
// The result is 0 on each path that returns.
int copyProblem(ZV_context *parent, ZV_context *clone, int copyIntegrality, int copyPresolved,
                int copyLinearTermsRecord) {
  copyProblemScalars(clone, parent);
  copyFields(clone, parent, kProblemDoubles);
  copyFields(clone, parent, kProblemInts);
  copyFields(clone, parent, kProblemInt64s);
  copyFields(clone, parent, kProblemChars);
  sizeFields(clone, parent, kSolveValues);
  copySavedPoints(clone, parent);
  copyMipState(clone, parent, copyIntegrality);
  // Names and the constraints' honour-bounds flags stay with the parent.
  clone->namesSet = 0;
  // The flags' arrays aren't in the tables above, so the set-flags are cleared to agree with that.
  clone->conHonorBndsSet = 0;
  // Without this step the clone's presolved members and its modelChangeLevel are left untouched by
  // this function.
  if (copyPresolved == 1) copyPresolvedProblem(clone, parent, copyLinearTermsRecord);
  return 0;
}
