// Complementarity pairs of a ZV_ model and their attributes (feasibility
// tolerances, scale factors, names). Pairs are added before the first solve
// only; addCompConsPairs stores them. The attributes need at least one pair.
#include "context/builders/item_attributes.h"
#include "context/builders/item_names.h"
#include "context/compcons_pairs.h"
#include "context/model_growth.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Add forms start out under this name and switch to kSetName halfway through addPairs, so one call
// can report errors under either name.
constexpr const char *kAddName = "ZV_add_compcons";
constexpr const char *kSetName = "ZV_set_compcons";

// Three parallel lists borrowed from the caller: pair k has type types[k] and joins first[k] with
// second[k]. Nothing here is owned, so the struct must not outlive the API call that filled it.
struct PairInput {
  int count;
  const int *types;
  const int *first;
  const int *second;
};

// Entry guard for adding pairs: needs a model with variables that has not been solved yet. The add
// forms pass through it twice, once under each name.
int enterPairBuilder(const ApiCall &call) { return enterBuilder(call, NEED_VARS, SolveGuard::NotAfterSolve); }

// The first failing test decides the code returned, so the count is judged before the lists and
// ccTypes before the index lists.
int checkPairArguments(const ApiCall &call, const PairInput &in) {
  if (int rc = call.countNonNegative(in.count, Items::CompCons)) return rc;
  if (int rc = call.notNull(in.types, "ccTypes")) return rc;
  if (int rc = call.notNull(in.first, "indexComps1")) return rc;
  return call.notNull(in.second, "indexComps2");
}

// Every pair attribute array that exists gets the new pairs' defaults.
void extendPairAttributes(ZV_context *zc, int count) {
  // The new entries occupy [ncc, ncc + count): with 3 pairs and count 2 these are entries 3 and 4.
  // app_ncc itself is not raised here, which lets addPairs still number the new pairs from it
  // afterwards.
  const int64_t ncc = zc->app_ncc;
  ModelGrowth g(zc);
  // These defaults equal the ones prepareFeasTols and prepareScalings use to create the arrays, so
  // a pair reads the same whether its array existed before or after the pair was added.
  g.extendIfPresent(&zc->app_ccFeasTols, ncc, ncc + count, 0.0);
  g.extendIfPresent(&zc->app_ccScaleFactors, ncc, ncc + count, 1.0);
  g.extendIfPresent(&zc->app_ccNames, ncc, ncc + count, nullptr);
  g.commit();
}

// Types and index ranges in list order; prints and returns without
// recording the error.
int validatePairs(ZV_context *zc, const PairInput &in) {
  // Parameter names for the range check, in the same order as the two indices passed to it.
  static const char *const kLists[2] = {"indexComps1", "indexComps2"};
  // Stops at the first bad pair. Nothing has been stored by then, because addPairs calls
  // addCompConsPairs only after the whole list has passed.
  for (int k = 0; k < in.count; ++k) {
    // The type is tested before the indices, so a pair that is wrong in both respects yields -515.
    if (in.types[k] != ZV_CCTYPE_VAR) {
      logMessage(zc, "ERROR: The current version of Zorvan only supports complementarity constraints\n");
      logMessage(zc, "       of type ZV_CCTYPE_VAR (two non-negative variables). ccTypes[%d] is\n", k);
      logMessage(zc, "       marked as an invalid type.\n");
      return -515;
    }
    if (int rc = checkPairRange(zc, "ZV_set_compcons()", kLists, k, in.first[k], in.second[k])) return rc;
  }
  return 0;
}

// The three adding calls: the add forms report their guards under
// ZV_add_compcons and repeat them under ZV_set_compcons once the attribute
// arrays are extended; the list forms test the count and the lists; `out`
// (may be NULL) receives the new pair indices before the pairs are validated.
enum class PairEntry { AddList, AddOne, SetList };

// Runs in a fixed order: guard, list tests, growth of the attribute arrays under the lock, second
// guard for the add forms, validation, storing. Each step returns its nonzero code at once and
// skips the rest.
int addPairs(ZV_context *zc, PairEntry entry, const PairInput &in, int *out) {
  const ApiCall call{zc, entry == PairEntry::SetList ? kSetName : kAddName};
  if (int rc = enterPairBuilder(call)) return rc;
  // AddOne always comes with count 1 and pointers to the API function's own parameters, so there
  // is nothing to test.
  if (entry != PairEntry::AddOne) {
    // An empty list succeeds before the pointers are looked at, so null lists are fine with a
    // count of 0.
    if (in.count == 0) return 0;
    if (int rc = checkPairArguments(call, in)) return rc;
  }
  const int rc = call.lockedGrowth([&] {
    extendPairAttributes(zc, in.count);
    if (out != nullptr) {
      // Numbers follow the existing pairs: with app_ncc at 3 and two new pairs, out becomes {3,
      // 4}. They name stored pairs only if the whole call returns 0.
      for (int k = 0; k < in.count; ++k) out[k] = zc->app_ncc + k;
    }
    return 0;
  });
  if (rc != 0) return rc;
  // SetList has already passed this guard under the same name.
  if (entry != PairEntry::SetList) {
    if (int guard = enterPairBuilder(ApiCall{zc, kSetName})) return guard;
  }
  if (int invalid = validatePairs(zc, in)) return invalid;
  // The types are not handed on: after validatePairs each of them is known to be ZV_CCTYPE_VAR.
  return addCompConsPairs(zc, in.count, in.first, in.second);
}

// Unlike adding pairs, setting their attributes carries no solve guard. valueParam is the name
// reported when the value list is null.
SetterFamily pairFamily(const char *allName, const char *listName, const char *valueParam) {
  return {allName, listName, Items::CompCons, SolveGuard::None, valueParam};
}

// The code comes from call.error; the second line only adds advice to the output and does not
// change what is returned.
int noPairsYet(const ApiCall &call) {
  const int code = call.error(-526, "ERROR: There are currently no complementarity constraints in the model.\n");
  logMessage(call.zc, "       First call ZV_set_compcons() before calling %s().\n", call.fn);
  return code;
}

// The entry tests of a pair attribute setter up to the lock; the shared
// setter shapes then repeat the ones they know, which pass silently.
int enterPairSetter(ZV_context *zc, const SetterFamily &f, int count, const int *indices, const void *values,
                    bool single) {
  // Uses the list name for every form, so errors found here in the single and the all setters name
  // the list function too.
  const ApiCall call{zc, f.listName};
  if (int rc = enterSetter(call, f)) return rc;
  // The single form passes null for both lists, so these tests would wrongly refuse it.
  if (!single) {
    // A count of 0 passes even when the model has no pairs, since this comes before the app_ncc
    // test.
    if (count == 0) return 0;
    if (int rc = call.countNonNegative(count, Items::CompCons)) return rc;
    if (int rc = call.notNull(indices, "indexCompCons")) return rc;
    if (int rc = call.notNull(values, f.valueParam)) return rc;
  }
  if (zc->app_ncc == 0) return noPairsYet(call);
  // A list may not be longer than the number of pairs, even if it repeats indices: with 3 pairs a
  // count of 4 gives -526. The indices themselves are not looked at here.
  if (count <= zc->app_ncc) return 0;
  const int code =
      call.error(-526, "ERROR: The number of complementarity constraints passed to %s()\n", call.fn);
  logMessage(zc, "       exceeds the number of complementarity constraints in the model.\n");
  return code;
}

const SetterFamily kFeasTols = pairFamily("ZV_set_compcon_feastols_all", "ZV_set_compcon_feastols", "ccFeasTols");

// Runs before feasTolOp, which writes into the array without a null test. feasTolsSet is shared
// with the constraint tolerances, so it does not tell which of the two was set.
int prepareFeasTols(const ApiCall &call) {
  call.zc->feasTolsSet = 1;
  ensureItemArray(call.zc, &call.zc->app_ccFeasTols, Items::CompCons, 0.0);
  return 0;
}

// Stored as given; 0 or less means the default tolerance.
int feasTolOp(const ApiCall &call, int i, int, double value) {
  call.zc->app_ccFeasTols[i] = value;
  return 0;
}

// The pair tests go first so that a model without pairs gets the message of noPairsYet.
int setFeasTols(ZV_context *zc, int count, const int *indices, const double *values) {
  if (int rc = enterPairSetter(zc, kFeasTols, count, indices, values, false)) return rc;
  return setItems(kFeasTols, zc, count, indices, values, feasTolOp, prepareFeasTols);
}

const SetterFamily kScalings =
    pairFamily("ZV_set_compcon_scalings_all", "ZV_set_compcon_scalings", "ccScaleFactors");

// Raises the same flag as the constraint scale factors. Pairs not named by the caller keep the
// neutral factor 1.
int prepareScalings(const ApiCall &call) {
  call.zc->conScalingsSet = 1;
  ensureItemArray(call.zc, &call.zc->app_ccScaleFactors, Items::CompCons, 1.0);
  return 0;
}

// i is the pair and k its position in the caller's list, used for messages. What gets stored is
// the value checkedScaleFactor returns, and the op itself returns 0 whatever the factor was.
int scalingOp(const ApiCall &call, int i, int k, double factor) {
  call.zc->app_ccScaleFactors[i] =
      checkedScaleFactor(call.zc, factor, "ccScaleFactors", k, "complementarity constraint", i);
  return 0;
}

int setScalings(ZV_context *zc, int count, const int *indices, const double *values) {
  if (int rc = enterPairSetter(zc, kScalings, count, indices, values, false)) return rc;
  return setItems(kScalings, zc, count, indices, values, scalingOp, prepareScalings);
}

// Ties the names of the setters to the context array they fill, so the shared name code needs no
// op or prepare step from here.
const NameSetters kNames{pairFamily("ZV_set_compcon_names_all", "ZV_set_compcon_names", "ccNames"),
                         &ZV_context::app_ccNames};

int setPairNames(ZV_context *zc, int count, const int *indices, const char *const *names) {
  if (int rc = enterPairSetter(zc, kNames.setter, count, indices, names, false)) return rc;
  return setNames(kNames, zc, count, indices, names);
}

}  // namespace

extern "C" {

ZV_API int ZV_add_compcons(ZV_context_ptr zc, const int nCC, const int *ccTypes, const int *indexComps1,
                           const int *indexComps2, int *indexCompCons) {
  return addPairs(zc, PairEntry::AddList, {nCC, ccTypes, indexComps1, indexComps2}, indexCompCons);
}

ZV_API int ZV_add_compcon(ZV_context_ptr zc, const int ccType, const int indexComp1, const int indexComp2,
                          int *indexCompCon) {
  // Presents the by-value parameters as lists of length one. Their addresses stay valid because
  // addPairs finishes before this function returns.
  return addPairs(zc, PairEntry::AddOne, {1, &ccType, &indexComp1, &indexComp2}, indexCompCon);
}

ZV_API int ZV_set_compcons(ZV_context_ptr zc, const int nCC, const int *ccTypes, const int *indexComps1,
                           const int *indexComps2) {
  // This form has no index output, so the caller gets no numbers for the new pairs.
  return addPairs(zc, PairEntry::SetList, {nCC, ccTypes, indexComps1, indexComps2}, nullptr);
}

ZV_API int ZV_get_number_compcons(ZV_context_ptr zc, int *nCC) {
  // Any context failure is reported as -516, whatever code the check gave.
  if (checkContextPointer(zc, 0, "ZV_get_number_compcons") != 0) return -516;
  if (int rc = ApiCall{zc, "ZV_get_number_compcons", CallKind::Query}.notNull(nCC, "nCC")) return rc;
  *nCC = zc->app_ncc;
  return 0;
}

ZV_API int ZV_set_compcon_feastols_all(ZV_context_ptr zc, const double *ccFeasTols) {
  // The lambda receives the count and index list from setAllItems and takes the same path as the
  // list form, including its null test of the values.
  return setAllItems(kFeasTols, zc, [&](int n, const int *idx) { return setFeasTols(zc, n, idx, ccFeasTols); });
}
ZV_API int ZV_set_compcon_feastols(ZV_context_ptr zc, const int nCC, const int *indexCompCons,
                                   const double *ccFeasTols) {
  return setFeasTols(zc, nCC, indexCompCons, ccFeasTols);
}
ZV_API int ZV_set_compcon_feastol(ZV_context_ptr zc, const int indexCompCon, const double ccFeasTol) {
  // A count of 1 passes the length test once a pair exists, so this call mainly catches the model
  // without pairs. The index is left to setItem.
  if (int rc = enterPairSetter(zc, kFeasTols, 1, nullptr, nullptr, true)) return rc;
  return setItem(kFeasTols, zc, indexCompCon, ccFeasTol, feasTolOp, prepareFeasTols);
}

ZV_API int ZV_set_compcon_scalings_all(ZV_context_ptr zc, const double *ccScaleFactors) {
  return setAllItems(kScalings, zc,
                     [&](int n, const int *idx) { return setScalings(zc, n, idx, ccScaleFactors); });
}
ZV_API int ZV_set_compcon_scalings(ZV_context_ptr zc, const int nCC, const int *indexCompCons,
                                   const double *ccScaleFactors) {
  return setScalings(zc, nCC, indexCompCons, ccScaleFactors);
}
ZV_API int ZV_set_compcon_scaling(ZV_context_ptr zc, const int indexCompCon, const double ccScaleFactor) {
  if (int rc = enterPairSetter(zc, kScalings, 1, nullptr, nullptr, true)) return rc;
  // Uses the same op and prepare step as the list form, so a single factor is checked and stored
  // identically.
  return setItem(kScalings, zc, indexCompCon, ccScaleFactor, scalingOp, prepareScalings);
}

ZV_API int ZV_set_compcon_names_all(ZV_context_ptr zc, const char *const *ccNames) {
  return setAllItems(kNames.setter, zc, [&](int n, const int *idx) { return setPairNames(zc, n, idx, ccNames); });
}
ZV_API int ZV_set_compcon_names(ZV_context_ptr zc, const int nCC, const int *indexCompCons,
                                const char *const *ccNames) {
  return setPairNames(zc, nCC, indexCompCons, ccNames);
}
ZV_API int ZV_set_compcon_name(ZV_context_ptr zc, const int indexCompCon, const char *ccName) {
  // The name pointer is not tested here, as the single form skips the value test; it goes to
  // setName unchanged.
  if (int rc = enterPairSetter(zc, kNames.setter, 1, nullptr, nullptr, true)) return rc;
  return setName(kNames, zc, indexCompCon, ccName);
}

}  // extern "C"
