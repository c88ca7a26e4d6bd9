// The per-technique summary lines of the presolve.
#include "linalg/timer_block.h"
#include "output/message.h"
#include "presolve/presolve_driver.h"

namespace {

float seconds(const ZV_context *zc, int slot) { return zc->timers->wallTotal[slot]; }

// With all set, every technique gets its line even at zero; otherwise a line appears only when its
// count is above zero. Without presolve data nothing is printed.
void printSummary(ZV_context *zc, bool all) {
  const PresolveData *pd = zc->presolveData;
  if (pd == nullptr) return;
  auto count = [&](PresolveRecordKind kind) { return recordCount(pd, kind); };
  // The slots passed below index wallTotal and must agree with the slots in which the techniques'
  // times are accumulated.
  auto t = [&](int slot) { return static_cast<double>(seconds(zc, slot)); };
  // Fewer records than removed singleton rows means that some rows went without a record; the
  // difference is printed as implied free, so 10 removed with 7 records print 3.
  const int32_t fixed = count(RECORDS_FIXED_VAR), singletonRecorded = count(RECORDS_SINGLETON_CON);
  const int32_t singletonVars = count(RECORDS_SINGLETON_VAR), doubletons = count(RECORDS_DOUBLETON);
  // The total is the sum of the three counts that its line repeats in parentheses, so 2 + 1 + 3
  // prints as 6.
  const int32_t parallel = pd->parallelIneqPairs + pd->ineqEqPairs + count(RECORDS_IMPLIED_EQUALITY);
  if (all || fixed > 0) logMessage(zc, "  Fixed variables:         %d (%.2fs)\n", fixed, t(51));
  if (all || pd->singletonConsRemoved > 0) {
    logMessage(zc, "  Singleton constraints:   %d (%.2fs) (implied free: %d)\n", pd->singletonConsRemoved, t(52),
               pd->singletonConsRemoved - singletonRecorded);
  }
  if (all || count(RECORDS_FORCING) > 0) {
    logMessage(zc, "  Forcing:                 %d (%.2fs)\n", count(RECORDS_FORCING), t(53));
  }
  // Doubletons alone also bring up this line, but they are not part of its leading number: 0 and 2
  // print as 0 with doubleton 2.
  if (all || singletonVars + doubletons > 0) {
    logMessage(zc, "  Singleton variables:     %d (%.2fs) (doubleton: %d)\n", singletonVars, t(54), doubletons);
  }
  if (all || count(RECORDS_VAR_BOUND) > 0) {
    logMessage(zc, "  Var bound strengthening: %d (%.2fs) (Redundant: %d / Tightened: %d)\n",
               count(RECORDS_VAR_BOUND), t(55), pd->redundantBounds, pd->tightenedBounds);
  }
  if (all || pd->coefStrengthenings > 0) {
    logMessage(zc, "  Var coeff strengthening: %d (%.2fs)\n", pd->coefStrengthenings, t(56));
  }
  if (all || count(RECORDS_IMPLIED_COMP) > 0) {
    logMessage(zc, "  Implied comp:            %d (%.2fs)\n", count(RECORDS_IMPLIED_COMP), t(57));
  }
  if (all || count(RECORDS_SIMPLE_SUBST) > 0) {
    logMessage(zc, "  Simple substitution:     %d (%.2fs)\n", count(RECORDS_SIMPLE_SUBST), t(58));
  }
  // The rejection counters do not trigger the line themselves; in a pass summary they show only
  // beside at least one recorded substitution.
  if (all || count(RECORDS_SUBST) > 0) {
    logMessage(zc,
               "  N-ary substitution:      %d (%.2fs) (No implied-free: %d / Too large fillin: %d / Increased "
               "violation: %d)\n",
               count(RECORDS_SUBST), t(59), pd->noImpliedFree, pd->tooLargeFillin, pd->increasedViolation);
  }
  if (all || parallel > 0) {
    logMessage(zc, "  Parallel rows:           %d (%.2fs) (ineqs: %d / ineqEq: %d / implied eq: %d)\n", parallel, t(60),
               pd->parallelIneqPairs, pd->ineqEqPairs, count(RECORDS_IMPLIED_EQUALITY));
  }
  // This is the one line printed without a time.
  if (all || pd->dualFixedIneqs > 0) logMessage(zc, "  Dual fixed ineq:         %d\n", pd->dualFixedIneqs);
  if (all || pd->dualFixedVars > 0) {
    logMessage(zc, "  Dual fixed var:          %d (%.2fs)\n", pd->dualFixedVars, t(62));
  }
}

}  // namespace

void printPassSummary(ZV_context *zc) {
  if (zc->options.presolve_dbg >= 1) printSummary(zc, false);
}

// Does not test presolve_dbg, unlike the summary after a pass.
void printPresolveSummary(ZV_context *zc) { printSummary(zc, true); }
