/* A run-time LP engine library for the engine path tests: the CPXL* and
 * XPRS* entry points the system resolves, each recording its call in one
 * StubLpEngine and answering from its script. Built also without CPXLgetx
 * and XPRSgetqobj (STUB_MISSING_ENTRY). */
#include <stdio.h>
#include <string.h>

#include "stub_lp_engine.h"

/* Each entry point copies arguments into, or scripted values out of, the one static stub, then
   goes through record(), which logs the call and says whether it should fail. Both API families
   use the same helpers and fields, so a test can inspect costs, bounds, statuses and bases in the
   same way for either engine. Nothing is solved: the point, duals, objective, basis and iteration
   count must be in the stub before the engine path asks for them. Default visibility keeps the
   symbols exported, so a run-time lookup finds them even in a build that hides symbols. */
#define EXPORT __attribute__((visibility("default")))

static StubLpEngine stub;
/* Only the addresses matter, as opaque handles. Slots 0-1 are CPXL environments, 2-3 CPXL problems
   and 4-7 XPRS problems, so handles of different kinds never compare equal. */
static int marker[8];

/* Tests script and inspect the same memory that the entry points use. Nothing in the library
   resets it, so counters and logs carry over until the test clears them. */
EXPORT StubLpEngine *zv_stub_lp_engine(void) { return &stub; }

/* Returns 1 if the name equals stub.failing, else 0. The comparison also runs when the log is
   full, so a call beyond STUB_MAX_CALLS goes unlogged but can still fail. */
static int record(const char *name) {
  if (stub.nCalls < STUB_MAX_CALLS) snprintf(stub.calls[stub.nCalls++], sizeof(stub.calls[0]), "%s", name);
  return strcmp(stub.failing, name) == 0 ? 1 : 0;
}
/* Id and value share one index, so the log keeps the order of the settings; those past
   STUB_MAX_CALLS are dropped. */
static void setInt(int id, int64_t value) {
  if (stub.nIntSets < STUB_MAX_CALLS) {
    stub.intIds[stub.nIntSets] = id;
    stub.intValues[stub.nIntSets++] = value;
  }
}
static void setDbl(int id, double value) {
  if (stub.nDblSets < STUB_MAX_CALLS) {
    stub.dblIds[stub.nDblSets] = id;
    stub.dblValues[stub.nDblSets++] = value;
  }
}
/* Replays the scripted statuses and then repeats the last one: a script of {3, 1} answers 3, 1, 1,
   1. Without a script the answer is 1 and statusCalls does not move. */
static int nextStatus(void) {
  if (stub.nStatus == 0) return 1;
  int k = stub.statusCalls < stub.nStatus ? stub.statusCalls : stub.nStatus - 1;
  ++stub.statusCalls;
  return stub.status[k];
}
/* The dimensions are stored unclipped while the arrays keep at most STUB_MAX entries, which is why
   later loops over ncols or nrows test both limits. */
static void load(int ncols, int nrows, const char *sense, const double *rhs, const double *range,
                 const double *obj, const double *lb, const double *ub) {
  stub.ncols = ncols;
  stub.nrows = nrows;
  /* Only the presence of ranges is kept, not their values. */
  stub.hasRange = range != NULL;
  for (int i = 0; i < nrows && i < STUB_MAX; ++i) {
    stub.senses[i] = sense[i];
    stub.rhs[i] = rhs[i];
  }
  for (int j = 0; j < ncols && j < STUB_MAX; ++j) {
    stub.cost[j] = obj[j];
    stub.lower[j] = lb[j];
    stub.upper[j] = ub[j];
  }
}
static void bounds(int count, const int *idx, const char *which, const double *values) {
  /* Four calls fill the log; later ones return before the increment, so k stays within 0 to 3. */
  if (stub.nBoundCalls >= 4) return;
  int k = stub.nBoundCalls++;
  stub.boundCount[k] = count;
  for (int j = 0; j < count && j < STUB_MAX; ++j) {
    stub.boundIndex[k][j] = idx[j];
    stub.boundWhich[k][j] = which[j];
    stub.boundValue[k][j] = values[j];
  }
}
/* A null output is skipped, so a caller may ask for just some of the vectors. The lengths come
   from the last load; slacks and reduced costs are zero. */
static void answer(double *x, double *slack, double *pi, double *dj) {
  for (int j = 0; j < stub.ncols && j < STUB_MAX; ++j) {
    if (x != NULL) x[j] = stub.x[j];
    if (dj != NULL) dj[j] = 0.0;
  }
  for (int i = 0; i < stub.nrows && i < STUB_MAX; ++i) {
    if (pi != NULL) pi[i] = stub.duals[i];
    if (slack != NULL) slack[i] = 0.0;
  }
}

/* CPLEX. */
EXPORT int CPXLcloseCPLEX(void **env) {
  /* Counted before record() decides, so a close scripted to fail still shows in envCloses. */
  ++stub.envCloses;
  *env = NULL;
  return record("CPXLcloseCPLEX");
}
EXPORT int CPXLfreeprob(void *env, void **lp) {
  (void)env;
  ++stub.probFrees;
  *lp = NULL;
  return record("CPXLfreeprob");
}
EXPORT void *CPXLopenCPLEX(int *status) {
  *status = record("CPXLopenCPLEX");
  ++stub.envOpens;
  /* The count has already risen, so the first open gives marker[1] and the second marker[0]: two
     successive environments differ. A failed open is counted too, but yields NULL. */
  return *status == 0 ? &marker[stub.envOpens % 2] : NULL;
}
EXPORT const char *CPXLgeterrorstring(void *env, int code, char *buffer) {
  (void)env;
  (void)code;
  /* The result of record() is dropped because this entry returns text; the caller's buffer comes
     back unchanged. */
  record("CPXLgeterrorstring");
  return buffer;
}
EXPORT void *CPXLcreateprob(void *env, int *status, const char *name) {
  (void)env;
  (void)name;
  *status = record("CPXLcreateprob");
  ++stub.probCreates;
  return *status == 0 ? &marker[2 + stub.probCreates % 2] : NULL;
}
EXPORT int CPXLsetintparam(void *env, int which, int64_t value) {
  (void)env;
  setInt(which, value);
  return record("CPXLsetintparam");
}
EXPORT int CPXLsetdblparam(void *env, int which, double value) {
  (void)env;
  setDbl(which, value);
  return record("CPXLsetdblparam");
}
EXPORT int CPXLlpopt(void *env, void *lp) {
  (void)env;
  (void)lp;
  return record("CPXLlpopt");
}
EXPORT int CPXLsolution(void *env, void *lp, int *status, double *obj, double *x, double *pi, double *slack,
                        double *dj) {
  (void)env;
  (void)lp;
  *status = 1;
  *obj = stub.objective;
  /* CPXLsolution takes pi before slack, answer() the reverse. The outputs are filled even when the
     call is scripted to fail. */
  answer(x, slack, pi, dj);
  return record("CPXLsolution");
}
EXPORT int64_t CPXLgetitcnt(void *env, void *lp) {
  (void)env;
  (void)lp;
  record("CPXLgetitcnt");
  /* The return value is the count itself, so naming this entry in stub.failing has no effect. */
  return stub.iterations;
}
EXPORT int CPXLgetbase(void *env, void *lp, int *cstat, int *rstat) {
  (void)env;
  (void)lp;
  for (int j = 0; j < stub.ncols && j < STUB_MAX; ++j) cstat[j] = stub.colBasis[j];
  for (int i = 0; i < stub.nrows && i < STUB_MAX; ++i) rstat[i] = stub.rowBasis[i];
  return record("CPXLgetbase");
}
EXPORT int CPXLgetstat(void *env, void *lp) {
  (void)env;
  (void)lp;
  record("CPXLgetstat");
  return nextStatus();
}
EXPORT int CPXLcopylp(void *env, void *lp, int ncols, int nrows, int objSense, const double *obj, const double *rhs,
                      const char *sense, const int64_t *beg, const int *cnt, const int *ind, const double *val,
                      const double *lb, const double *ub, const double *range) {
  (void)env;
  (void)lp;
  (void)beg;
  (void)cnt;
  (void)ind;
  (void)val;
  /* The Xpress load entries have no such argument and leave this field as it was. */
  stub.objSense = objSense;
  load(ncols, nrows, sense, rhs, range, obj, lb, ub);
  return record("CPXLcopylp");
}
EXPORT int CPXLchgcoeflist(void *env, void *lp, int64_t n, const int *r, const int *c, const double *v) {
  (void)env;
  (void)lp;
  (void)n;
  (void)r;
  (void)c;
  (void)v;
  return record("CPXLchgcoeflist");
}
EXPORT int CPXLchgobj(void *env, void *lp, int n, const int *idx, const double *v) {
  (void)env;
  (void)lp;
  /* Edits go over the loaded costs, so columns not listed in idx keep their earlier value. */
  for (int j = 0; j < n && j < STUB_MAX; ++j) stub.cost[idx[j]] = v[j];
  return record("CPXLchgobj");
}
EXPORT int CPXLchgrhs(void *env, void *lp, int n, const int *idx, const double *v) {
  (void)env;
  (void)lp;
  for (int i = 0; i < n && i < STUB_MAX; ++i) stub.rhs[idx[i]] = v[i];
  return record("CPXLchgrhs");
}
EXPORT int CPXLchgbds(void *env, void *lp, int n, const int *idx, const char *lu, const double *bd) {
  (void)env;
  (void)lp;
  /* The changes go only to the bound log; stub.lower and stub.upper keep the values of the last
     load. */
  bounds(n, idx, lu, bd);
  return record("CPXLchgbds");
}
#ifndef STUB_MISSING_ENTRY
EXPORT int CPXLgetx(void *env, void *lp, double *x, int begin, int end) {
  (void)env;
  (void)lp;
  /* The end index is inclusive: begin 2 and end 4 write x[0] to x[2] from stub.x[2] to stub.x[4]. */
  for (int j = begin; j <= end && j < STUB_MAX; ++j) x[j - begin] = stub.x[j];
  return record("CPXLgetx");
}
#endif
EXPORT int CPXLdelsetcols(void *env, void *lp, int *flags) {
  (void)env;
  (void)lp;
  for (int j = 0; j < stub.ncols; ++j) {
    /* Turns the per-column flags into indices, the form XPRSdelcols receives: {0, 1, 1} appends 1
       and 2. stub.ncols is not reduced. */
    if (flags[j] != 0 && stub.deletedCols < STUB_MAX) stub.deletedIndex[stub.deletedCols++] = j;
  }
  return record("CPXLdelsetcols");
}

/* Xpress. */
EXPORT int XPRSloadlp64(void *p, const char *name, int ncols, int nrows, const char *type, const double *rhs,
                        const double *range, const double *obj, const int64_t *beg, const int *cnt, const int *ind,
                        const double *val, const double *lb, const double *ub) {
  (void)p;
  (void)name;
  (void)beg;
  (void)cnt;
  (void)ind;
  (void)val;
  load(ncols, nrows, type, rhs, range, obj, lb, ub);
  return record("XPRSloadlp64");
}
EXPORT int XPRSloadqp64(void *p, const char *name, int ncols, int nrows, const char *type, const double *rhs,
                        const double *range, const double *obj, const int64_t *beg, const int *cnt, const int *ind,
                        const double *val, const double *lb, const double *ub, int64_t nq, const int *q1,
                        const int *q2, const double *qv) {
  (void)p;
  (void)name;
  (void)beg;
  (void)cnt;
  (void)ind;
  (void)val;
  (void)q1;
  (void)q2;
  (void)qv;
  /* XPRSloadlp64 does not touch nq, so a value from an earlier quadratic load remains. */
  stub.nq = nq;
  load(ncols, nrows, type, rhs, range, obj, lb, ub);
  return record("XPRSloadqp64");
}
EXPORT int XPRSchgmcoef64(void *p, int64_t n, const int *r, const int *c, const double *v) {
  (void)p;
  (void)n;
  (void)r;
  (void)c;
  (void)v;
  return record("XPRSchgmcoef64");
}
EXPORT int XPRSsetintcontrol64(void *p, int id, int64_t value) {
  (void)p;
  setInt(id, value);
  return record("XPRSsetintcontrol64");
}
/* Id 1010 takes the next entry of the status script; every other id answers with the iteration
   count and leaves the script where it is. */
EXPORT int XPRSgetintattrib64(void *p, int id, int64_t *value) {
  (void)p;
  *value = id == 1010 ? nextStatus() : stub.iterations;
  return record("XPRSgetintattrib64");
}
EXPORT int XPRSchgmqobj64(void *p, int64_t n, const int *c1, const int *c2, const double *v) {
  (void)p;
  (void)n;
  (void)c1;
  (void)c2;
  (void)v;
  return record("XPRSchgmqobj64");
}
EXPORT int XPRScreateprob(void **p) {
  /* The handle cycles through four slots, starting at marker[5], so up to four successive problems
     can be told apart. */
  ++stub.probCreates;
  *p = &marker[4 + stub.probCreates % 4];
  return record("XPRScreateprob");
}
EXPORT int XPRSdestroyprob(void *p) {
  (void)p;
  ++stub.probFrees;
  return record("XPRSdestroyprob");
}
EXPORT int XPRSinit(const char *path) {
  (void)path;
  ++stub.inits;
  return record("XPRSinit");
}
EXPORT int XPRSfree(void) {
  ++stub.ends;
  return record("XPRSfree");
}
EXPORT int XPRScopyprob(void *dest, void *src, const char *name) {
  (void)dest;
  (void)src;
  (void)name;
  /* All problem handles share the one stub, so there is nothing to copy; the counter shows that
     the copy was asked for. */
  ++stub.copies;
  return record("XPRScopyprob");
}
EXPORT int XPRScopycontrols(void *dest, void *src) {
  (void)dest;
  (void)src;
  ++stub.controlCopies;
  return record("XPRScopycontrols");
}
EXPORT int XPRSlpoptimize(void *p, const char *flags) {
  (void)p;
  /* Keeps the flags of the latest call only, cut to the size of lastFlags. */
  snprintf(stub.lastFlags, sizeof(stub.lastFlags), "%s", flags);
  return record("XPRSlpoptimize");
}
EXPORT int XPRSgetdblattrib(void *p, int id, double *value) {
  (void)p;
  (void)id;
  *value = stub.objective;
  return record("XPRSgetdblattrib");
}
EXPORT int XPRSgetlpsol(void *p, double *x, double *slack, double *duals, double *dj) {
  (void)p;
  answer(x, slack, duals, dj);
  return record("XPRSgetlpsol");
}
EXPORT int XPRSsetdblcontrol(void *p, int id, double value) {
  (void)p;
  setDbl(id, value);
  return record("XPRSsetdblcontrol");
}
EXPORT int XPRSsetcheckedmode(int mode) {
  /* The mode comes without a control id, so it is logged under -1 among the integer settings. */
  setInt(-1, mode);
  return record("XPRSsetcheckedmode");
}
/* Rows come before columns here, while CPXLgetbase takes columns first. */
EXPORT int XPRSgetbasis(void *p, int *rstat, int *cstat) {
  (void)p;
  for (int j = 0; j < stub.ncols && j < STUB_MAX; ++j) cstat[j] = stub.colBasis[j];
  for (int i = 0; i < stub.nrows && i < STUB_MAX; ++i) rstat[i] = stub.rowBasis[i];
  return record("XPRSgetbasis");
}
EXPORT int XPRSloadbasis(void *p, const int *rstat, const int *cstat) {
  (void)p;
  (void)rstat;
  (void)cstat;
  return record("XPRSloadbasis");
}
EXPORT int XPRSchgobj(void *p, int n, const int *idx, const double *v) {
  (void)p;
  for (int j = 0; j < n && j < STUB_MAX; ++j) stub.cost[idx[j]] = v[j];
  return record("XPRSchgobj");
}
EXPORT int XPRSchgbounds(void *p, int n, const int *idx, const char *which, const double *v) {
  (void)p;
  bounds(n, idx, which, v);
  return record("XPRSchgbounds");
}
EXPORT int XPRSchgrhs(void *p, int n, const int *idx, const double *v) {
  (void)p;
  for (int i = 0; i < n && i < STUB_MAX; ++i) stub.rhs[idx[i]] = v[i];
  return record("XPRSchgrhs");
}
EXPORT int XPRSchgmcoef(void *p, int n, const int *r, const int *c, const double *v) {
  (void)p;
  (void)n;
  (void)r;
  (void)c;
  (void)v;
  return record("XPRSchgmcoef");
}
#ifndef STUB_MISSING_ENTRY
EXPORT int XPRSgetqobj(void *p, int c1, int c2, double *v) {
  (void)p;
  (void)c1;
  (void)c2;
  *v = 0.0;
  return record("XPRSgetqobj");
}
#endif
EXPORT int XPRSdelcols(void *p, int n, const int *idx) {
  (void)p;
  /* The indices append to the same list that CPXLdelsetcols fills, and stop at STUB_MAX. */
  for (int k = 0; k < n && stub.deletedCols < STUB_MAX; ++k) stub.deletedIndex[stub.deletedCols++] = idx[k];
  return record("XPRSdelcols");
}
