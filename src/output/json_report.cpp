/*
 * Collects facts about a solve in a cJSON tree held by the context and writes them to a file at
 * the end. jsonReportCreate starts the tree, the jsonAdd functions hang blocks on it in the order
 * of the calls, and jsonReportWrite prints and frees it. With out_jsoninfo other than 1 no tree is
 * created and the jsonAdd functions add nothing, so callers need no test of their own. Application
 * and presolved models share one code path through ModelView.
 */
#include "output/json_report.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/model_kinds.h"

namespace {

constexpr const char kDefaultJsonName[] = "zorvan_solve.json";
// cJSON's short form of a number, and the digits that always read back.
constexpr int kShortDigits = 15;
constexpr int kRoundTripDigits = 17;

// cJSON prints a number with 15 digits whenever its tolerant check accepts
// them, so the largest doubles come out above the largest double (DBL_MAX as
// 1.79769313486232e+308) and read back as an overflow. Those nodes are
// written with all their digits instead.
void keepLargeNumbersFinite(cJSON *node) {
  for (cJSON *item = node->child; item != nullptr; item = item->next) {
    if (!cJSON_IsNumber(item)) {
      // Descends into objects and arrays; a string has no child, so the call ends at once.
      keepLargeNumbersFinite(item);
      continue;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%1.*g", kShortDigits, item->valuedouble);
    // Values that are infinite or NaN themselves are left to cJSON, which prints null for them.
    // Other values are changed just when their 15-digit text overflows.
    if (!std::isfinite(item->valuedouble) || std::isfinite(std::strtod(text, nullptr))) continue;
    std::snprintf(text, sizeof text, "%1.*g", kRoundTripDigits, item->valuedouble);
    // cJSON_Delete frees valuestring with cJSON's own deallocator, so the copy must come from
    // cJSON_malloc. If that fails, the node keeps its number.
    auto *digits = static_cast<char *>(cJSON_malloc(std::strlen(text) + 1));
    if (digits == nullptr) continue;
    std::strcpy(digits, text);
    // A raw node is printed as its text, without quotes. It no longer counts as a number, so this
    // belongs directly before printing, when nobody reads the tree again.
    item->type = cJSON_Raw;
    item->valuestring = digits;
  }
}

cJSON *reportRoot(const ZV_context *zc) {
  if (zc->options.out_jsoninfo != 1) return nullptr;
  return static_cast<cJSON *>(zc->jsonReport);
}

// The parts of one model (application or presolved) that a model block shows.
struct ModelView {
  // Filled by position in the two functions that add a model, so the order of these fields must
  // match their lists. The pointers borrow the context's arrays.
  int32_t objGoal, objType;
  int32_t n;
  const double *xLo, *xUp;
  int32_t nInteger, nBinary;
  int32_t m;
  const double *cLo, *cUp;
  const int32_t *cType;
  int32_t ncc;
  int64_t nnzJ, nnzH;
  int32_t rsdN;
  int64_t rsdNnzJ;
};

// The value travels as a double, so 64-bit counts stay exact up to 2^53.
void addNumber(cJSON *object, const char *key, double value) { cJSON_AddNumberToObject(object, key, value); }

void addModelBlock(ZV_context *zc, const char *blockName, const ModelView &v) {
  cJSON *root = reportRoot(zc);
  if (root == nullptr) return;
  const ModelKindCounts k =
      countModelKinds(zc->options.bndrange, v.n, v.xLo, v.xUp, v.m, v.cLo, v.cUp, v.cType);
  cJSON *block = cJSON_CreateObject();
  addNumber(block, "ObjectiveGoal", v.objGoal);
  addNumber(block, "ObjectiveType", v.objType);
  cJSON *vars = cJSON_CreateObject();
  addNumber(vars, "NumberOfVariables", v.n);
  addNumber(vars, "BoundedBelowOnly", k.boundedBelow);
  addNumber(vars, "BoundedAboveOnly", k.boundedAbove);
  addNumber(vars, "BoundedBelowAndAbove", k.boundedBoth);
  addNumber(vars, "Fixed", k.fixed);
  addNumber(vars, "Free", k.free);
  addNumber(vars, "NumberOfBinaryVariables", v.nBinary);
  addNumber(vars, "NumberOfIntegerVariables", v.nInteger);
  cJSON_AddItemToObject(block, "Variables", vars);
  // Marks the group that receives the two Hessian entries at the end: "Variables" for least
  // squares, which gets no "Constraints" group, otherwise "Constraints".
  cJSON *last = vars;
  if (zc->leastSquares != 0) {
    addNumber(vars, "NumberOfResiduals", v.rsdN);
    addNumber(vars, "NumberOfNonZerosInJacobian", static_cast<double>(v.rsdNnzJ));
  } else {
    cJSON *cons = cJSON_CreateObject();
    addNumber(cons, "NumberOfConstraints", v.m);
    addNumber(cons, "LinearEqualities", k.equalities[CON_LINEAR]);
    addNumber(cons, "QuadraticEqualities", k.equalities[CON_QUADRATIC]);
    addNumber(cons, "GeneralNonlinearEqualities", k.equalities[CON_GENERAL]);
    static const char *const kOneSided[CON_KIND_COUNT] = {"LinearOneSidedInequalities",
                                                          "QuadraticOneSidedInequalities",
                                                          "GeneralNonlinearOneSidedInequalities"};
    static const char *const kTwoSided[CON_KIND_COUNT] = {"LinearTwoSidedInequalities",
                                                          "QuadraticTwoSidedInequalities",
                                                          "GeneralNonlinearTwoSidedInequalities"};
    for (int kind = 0; kind < CON_KIND_COUNT; ++kind) {
      // inequalities includes the two-sided ones: 7 in total with 2 two-sided leave 5 one-sided.
      addNumber(cons, kOneSided[kind], k.inequalities[kind] - k.twoSided[kind]);
    }
    for (int kind = 0; kind < CON_KIND_COUNT; ++kind) addNumber(cons, kTwoSided[kind], k.twoSided[kind]);
    addNumber(cons, "NumberOfComplementarities", v.ncc);
    addNumber(cons, "NumberOfNonZerosInJacobian", static_cast<double>(v.nnzJ));
    // Dividing twice in floating point avoids an integer overflow of n * m. 6 nonzeros with n = 4
    // and m = 3 give 0.5; with no constraints and no nonzeros the result is NaN, which cJSON
    // writes as null.
    addNumber(cons, "JacobianDensity", static_cast<double>(v.nnzJ) / v.n / v.m);
    cJSON_AddItemToObject(block, "Constraints", cons);
    last = cons;
  }
  addNumber(last, "NumberOfNonZerosInHessian", static_cast<double>(v.nnzH));
  // One triangle of a symmetric matrix has n(n + 1) / 2 entries, hence the factor 2: n = 4 with 5
  // nonzeros gives 10 / 4 / 5 = 0.5.
  addNumber(last, "HessianDensity", 2.0 * static_cast<double>(v.nnzH) / v.n / (v.n + 1.0));
  cJSON_AddItemToObject(root, blockName, block);
}

// Reads the context's current values, so the moment of the call decides which point they describe;
// the block name is just a label.
void addPointBlock(const ZV_context *zc, cJSON *parent, const char *blockName) {
  cJSON *block = cJSON_CreateObject();
  addNumber(block, "ObjectiveValue", zc->app_f);
  addNumber(block, "AbsoluteFeasibilityError", zc->absFeasError);
  addNumber(block, "RelativeFeasibilityError", zc->absFeasError / zc->feasErrorScale);
  cJSON_AddItemToObject(parent, blockName, block);
}

const char *convexityWord(int32_t convexity) {
  if (convexity == 1) return "Convex";
  return convexity == -1 ? "NonConvex" : "Uncertain";
}

// The problem-type text: the first rule that applies.
const char *problemTypeText(const ZV_context *zc) {
  const bool mixed = zc->integerModel != 0;
  const bool convex = zc->pre_convexity == 1;
  const bool nonConvex = zc->pre_convexity == -1;
  const bool lsq = zc->leastSquares != 0;
  const bool linearLsq = zc->pre_isLinearLeastSquares != 0;
  // Chooses by convexity, while the callers choose by integrality: a quadratic model with
  // integerModel set and pre_convexity -1 gives "NonConvexMixedIntegerQuadratic".
  auto pick = [&](const char *convexText, const char *nonConvexText, const char *otherText) {
    return convex ? convexText : nonConvex ? nonConvexText : otherText;
  };
  if (zc->pre_isLinear == 1) return mixed ? "MixedIntegerLinear" : "Linear";
  if (zc->pre_isQuadratic == 1) {
    return mixed ? pick("ConvexMixedIntegerQuadratic", "NonConvexMixedIntegerQuadratic",
                        "MixedIntegerQuadratic")
                 : pick("ConvexQuadratic", "NonConvexQuadratic", "Quadratic");
  }
  if (zc->pre_isQcqp == 1) {
    return mixed ? pick("ConvexMixedIntegerQuadraticallyConstrainedQuadratic",
                        "NonConvexMixedIntegerQuadraticallyConstrainedQuadratic",
                        "MixedIntegerQuadraticallyConstrainedQuadratic")
                 : pick("ConvexQuadraticallyConstrainedQuadratic",
                        "NonConvexQuadraticallyConstrainedQuadratic",
                        "QuadraticallyConstrainedQuadratic");
  }
  // From here to the linearly constrained case neither integrality nor convexity shows in the
  // text: a bound-constrained model with integer variables is still "BoundConstrained".
  if (zc->pre_isMpec == 1) return "MPEC";
  if (zc->pre_isBoundConstrained == 1) {
    if (!lsq) return "BoundConstrained";
    return linearLsq ? "BoundConstrainedLinearLeastSquare" : "BoundConstrainedLeastSquare";
  }
  if (zc->pre_isUnconstrained == 1) {
    if (!lsq) return "Unconstrained";
    return linearLsq ? "UnconstrainedLinearLeastSquare" : "UnconstrainedLeastSquare";
  }
  if (zc->pre_isLinearlyConstrained != 0) return "LinearlyConstrained";
  return mixed ? pick("ConvexGeneralMixedIntegerNonLinear", "NonConvexGeneralMixedIntegerNonLinear",
                      "GeneralMixedIntegerNonLinear")
               : pick("ConvexGeneralNonlinear", "NonConvexGeneralNonlinear", "GeneralNonlinear");
}

}  // namespace

void jsonReportCreate(ZV_context *zc) {
  if (zc->options.out_jsoninfo != 1) return;
  // Frees a tree left from an earlier solve, which the next line would otherwise leak.
  jsonReportRelease(zc);
  zc->jsonReport = cJSON_CreateObject();
}

void jsonReportRelease(ZV_context *zc) {
  // cJSON_Delete accepts null, and clearing the pointer afterwards lets a second release do
  // nothing.
  cJSON_Delete(static_cast<cJSON *>(zc->jsonReport));
  zc->jsonReport = nullptr;
}

// Writes whenever a tree exists, without looking at the option again. The tree is released even
// when printing or opening the file fails, so blocks have to be added before this call; later ones
// find no root and are skipped.
void jsonReportWrite(ZV_context *zc) {
  cJSON *root = static_cast<cJSON *>(zc->jsonReport);
  if (root == nullptr) return;
  const char *name = zc->options.out_jsonname != nullptr ? zc->options.out_jsonname : kDefaultJsonName;
  keepLargeNumbersFinite(root);
  if (char *text = cJSON_Print(root)) {
    if (FILE *file = std::fopen(name, "w")) {
      std::fputs(text, file);
      std::fclose(file);
    } else {
      std::fprintf(stderr, "Error opening %s.\n", name);
    }
    cJSON_free(text);
  }
  jsonReportRelease(zc);
}

void jsonAddApplicationModel(ZV_context *zc) {
  ModelView v{zc->objGoal,   zc->objType,   zc->app_n,  zc->app_xLoBnds, zc->app_xUpBnds, 0, 0,
              zc->app_m,     zc->app_cLoBnds, zc->app_cUpBnds, zc->app_cType, zc->app_ncc,
              zc->app_nnzJ,  zc->app_nnzH,  zc->rsd_n,  zc->rsd_nnzJ};
  // The list above starts both counts at 0, and this call fills them in before the block is built.
  countIntegerVars(zc->app_n, zc->app_xType, nullptr, &v.nInteger, &v.nBinary);
  addModelBlock(zc, "ApplicationModel", v);
}

void jsonAddPresolvedModel(ZV_context *zc) {
  ModelView v{zc->pre_objGoal, zc->pre_objType, zc->pre_n, zc->pre_xLoBnds, zc->pre_xUpBnds, 0, 0,
              zc->pre_m,       zc->pre_cLoBnds, zc->pre_cUpBnds, zc->pre_cType, zc->pre_ncc,
              zc->pre_nnzJ,    zc->pre_nnzH,    zc->pre_rsd_n, zc->pre_rsd_nnzJ};
  // Variable types are stored per application variable, so the count runs over app_n and hands
  // over the marks of removed variables, although the sizes and bounds in the view are the
  // presolved ones.
  countIntegerVars(zc->app_n, zc->app_xType, zc->app_xPresolveRemoved, &v.nInteger, &v.nBinary);
  addModelBlock(zc, "PresolvedModel", v);
}

// The flags are written as numbers, not as JSON booleans, and apart from integerModel they come
// from the presolved model.
void jsonAddProblemType(ZV_context *zc) {
  cJSON *root = reportRoot(zc);
  if (root == nullptr) return;
  cJSON *block = cJSON_CreateObject();
  addNumber(block, "IsLinear", zc->pre_isLinear);
  addNumber(block, "IsLinearlyConstrained", zc->pre_isLinearlyConstrained);
  addNumber(block, "IsQuadratic", zc->pre_isQuadratic);
  addNumber(block, "IsQuadraticallyConstrainedQuadratic", zc->pre_isQcqp);
  addNumber(block, "IsUnconstrained", zc->pre_isUnconstrained);
  addNumber(block, "IsBoundConstrained", zc->pre_isBoundConstrained);
  addNumber(block, "IsMixedInteger", zc->integerModel);
  cJSON_AddStringToObject(block, "Convexity", convexityWord(zc->pre_convexity));
  cJSON_AddStringToObject(block, "ProblemType", problemTypeText(zc));
  cJSON_AddItemToObject(root, "ProblemType", block);
}

void jsonAddInitialPoint(ZV_context *zc) {
  if (cJSON *root = reportRoot(zc)) addPointBlock(zc, root, "InitialPoint");
}

// The caller picks the parent, so the solution can go into a nested object. The root is not looked
// up here, which is why the option is tested again.
void jsonAddSolution(ZV_context *zc, cJSON *parent) {
  if (zc->options.out_jsoninfo != 1 || parent == nullptr) return;
  addPointBlock(zc, parent, "Solution");
}
