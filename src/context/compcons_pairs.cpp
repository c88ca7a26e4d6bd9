/*
 * Adds complementarity pairs to the application problem and fits the lower bounds to them. Both
 * exported calls lead to addCompConsPairs(), which tests the state of the context and then runs
 * addPairsCore() through lockedGrowth(). The core checks the whole list before appendPairs()
 * writes anything, so a rejected list leaves the stored pairs as they were. Two index lists hold
 * the pairs in order, and app_ccPartner maps a variable to its partner or to -1; the three must
 * change together. checkCompConsFeasible() later works on the stored pairs and a caller's array of
 * lower bounds.
 */
#include "context/compcons_pairs.h"

#include "context/api_call.h"
#include "context/model_growth.h"
#include "context/scratch_array.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr const char *kAddName = "ZVL_addcompcons";

// Borrows the caller's arrays, which must stay valid until the pairs have been copied.
struct PairLists {
  int n;
  const int *first;
  const int *second;
};

// Has to pass before checkPairsDisjoint(), which uses the indices as subscripts without testing
// them.
int checkPairIndices(ZV_context *zc, const PairLists &pairs) {
  static const char *const kLists[2] = {"indexList1", "indexList2"};
  for (int i = 0; i < pairs.n; ++i) {
    if (int rc = checkPairRange(zc, kAddName, kLists, i, pairs.first[i], pairs.second[i])) return rc;
  }
  return 0;
}

int reportRepeatedVariable(ZV_context *zc, int j) {
  logMessage(zc, "ERROR: Zorvan only allows a variable to appear once in a complementarity constraint.\n");
  logMessage(zc, "Variable %d appears more than once.  Please reformulate.\n", j);
  return -510;
}

// A variable may belong to one pair only: neither an existing pair nor an
// earlier pair of the list may hold it, and a pair needs two variables.
int checkPairsDisjoint(ZV_context *zc, const PairLists &pairs) {
  // One mark per variable. With (0, 1) stored and the list (2, 3), (3, 4), the first new pair
  // marks 2 and 3, and the second is refused for variable 3.
  const Scratch<char> taken(zc, zc->app_n);
  if (zc->app_ncc > 0 && zc->app_ccPartner != nullptr) {
    for (int j = 0; j < zc->app_n; ++j) taken[j] = zc->app_ccPartner[j] >= 0 ? 1 : 0;
  }
  for (int i = 0; i < pairs.n; ++i) {
    const int a = pairs.first[i];
    const int b = pairs.second[i];
    if (taken[a] != 0 || a == b) return reportRepeatedVariable(zc, a);
    if (taken[b] != 0) return reportRepeatedVariable(zc, b);
    taken[a] = 1;
    taken[b] = 1;
  }
  return 0;
}

// Room first, so that running out of memory leaves the pairs as they were.
void appendPairs(ZV_context *zc, const PairLists &pairs) {
  const int ncc = zc->app_ncc;
  // Added in 64 bits so that the sum cannot overflow an int.
  const int64_t total = int64_t{ncc} + pairs.n;
  ModelGrowth g(zc);
  g.grow(&zc->app_ccIndexList1, ncc, total);
  g.grow(&zc->app_ccIndexList2, ncc, total);
  const bool partners = zc->app_ccPartner != nullptr;
  // An absent partner array is grown from size 0, since it has no old entries to keep.
  g.grow(&zc->app_ccPartner, partners ? zc->app_n : 0, zc->app_n);
  g.commit();
  // Without earlier pairs the partner array may be fresh, so it is filled with -1. Otherwise its
  // entries describe live pairs and must stay.
  if (ncc == 0) {
    for (int j = 0; j < zc->app_n; ++j) zc->app_ccPartner[j] = -1;
  }
  for (int i = 0; i < pairs.n; ++i) {
    const int a = pairs.first[i];
    const int b = pairs.second[i];
    zc->app_ccIndexList1[ncc + i] = a;
    zc->app_ccIndexList2[ncc + i] = b;
    // Stored both ways, so either variable leads to the other. Adding (4, 2) after one existing
    // pair fills list slot 1 and sets partner[4] = 2 and partner[2] = 4.
    zc->app_ccPartner[a] = b;
    zc->app_ccPartner[b] = a;
  }
  zc->app_ncc = ncc + pairs.n;
  zc->presolveStale = 1;
}

int addPairsCore(ZV_context *zc, const PairLists &pairs) {
  // Refused without a message. A count of 0 passes, even with null lists, and still marks presolve
  // as stale.
  if (pairs.n < 0 || pairs.n > zc->app_n) return -507;
  if (pairs.n > 0 && (pairs.first == nullptr || pairs.second == nullptr)) {
    logMessage(zc, "ERROR: Parameter %s passed to ZVL_addcompcons() is NULL.\n",
               pairs.first == nullptr ? "indexList1" : "indexList2");
    return -517;
  }
  if (int rc = checkPairIndices(zc, pairs)) return rc;
  if (int rc = checkPairsDisjoint(zc, pairs)) return rc;
  appendPairs(zc, pairs);
  return 0;
}

}  // namespace

// Tests both indices for a negative value before testing either against the upper limit. With
// app_n = 10, the pair (99, -1) is therefore reported for the -1 in the second list.
int checkPairRange(ZV_context *zc, const char *callText, const char *const lists[2], int k, int a, int b) {
  const int sides[2] = {a, b};
  for (int s = 0; s < 2; ++s) {
    if (sides[s] >= 0) continue;
    logMessage(zc, "ERROR: A negative variable index was passed to %s.\n", callText);
    logMessage(zc, "       %s[%d]=%d.\n", lists[s], k, sides[s]);
    return -510;
  }
  for (int s = 0; s < 2; ++s) {
    if (sides[s] < zc->app_n) continue;
    logMessage(zc, "ERROR: Variable index passed to %s is out of bounds.\n", callText);
    logMessage(zc, "       %s[%d]=%d (must be less than %d).\n", lists[s], k, sides[s], zc->app_n);
    return -510;
  }
  return 0;
}

int addCompConsPairs(ZV_context *zc, int n, const int *indexList1, const int *indexList2) {
  const ApiCall call{zc, kAddName};
  if (int rc = call.enter()) return rc;
  if (zc->problemLoaded == 0) {
    logMessage(zc, "ERROR: Cannot call ZVL_addcompcons before ZVL_init_problem.\n");
    return -515;
  }
  if (zc->inSolve == 1) {
    logMessage(zc, "ERROR: Cannot call ZVL_addcompcons while solving.\n");
    return -515;
  }
  return call.lockedGrowth([&] { return addPairsCore(zc, {n, indexList1, indexList2}); });
}

// Returns 1 when the pairs can hold and 0 when they cannot, unlike the zero-on-success checks
// above. Works in place on xLoBnds.
int checkCompConsFeasible(ZV_context *zc, double *xLoBnds) {
  bool raised = false;
  for (int i = 0; i < zc->app_ncc; ++i) {
    const int a = zc->app_ccIndexList1[i];
    const int b = zc->app_ccIndexList2[i];
    for (const int j : {a, b}) {
      // Both members of a pair must be non-negative, so a negative lower bound, minus infinity
      // included, becomes 0.
      if (!(xLoBnds[j] < 0.0)) continue;
      xLoBnds[j] = 0.0;
      raised = true;
    }
    // One positive lower bound is fine, as the other variable can be 0. Bounds of -5 and 2 become
    // 0 and 2 and pass; 1 and 2 fail.
    if (!(xLoBnds[a] > 0.0 && xLoBnds[b] > 0.0)) continue;
    logMessage(zc, "ERROR: Infeasible problem specification.\n");
    char **names = zc->app_xNames;
    if (names != nullptr && names[a] != nullptr && names[b] != nullptr) {
      logMessage(zc, "       Variables %s and %s are complementary but\n", names[a], names[b]);
    } else {
      logMessage(zc, "       Variables x[%d] and x[%d] are complementary but\n", a, b);
    }
    logMessage(zc, "       constrained to be strictly positive.  At least one\n");
    logMessage(zc, "       of these variables must be 0 at the solution.\n");
    return 0;
  }
  if (raised) logMessage(zc, "Zorvan modified bounds for complementarity constraints.\n");
  return 1;
}

extern "C" {

ZV_API int ZVL_addcompcons(ZV_context_ptr zc, const int n, const int *indexList1, const int *indexList2) {
  return addCompConsPairs(zc, n, indexList1, indexList2);
}

ZV_API int ZVL_set_compcons(ZV_context_ptr zc, const int n, const int *indexList1, const int *indexList2) {
  const ApiCall call{zc, "ZVL_set_compcons"};
  if (int rc = call.enter()) return rc;
  // Tests the stored pairs, not earlier calls: pairs added through ZVL_addcompcons() block this
  // call too, while an earlier call with n = 0 does not.
  if (zc->app_ncc > 0) {
    logMessage(zc, "ERROR: Can only call ZVL_set_compcons once to set all complementarities.\n");
    return -515;
  }
  return addCompConsPairs(zc, n, indexList1, indexList2);
}

}  // extern "C"
