#include <algorithm>
#include <cfloat>
#include <climits>

#include "io/cbf_loader.h"
#include "output/message.h"

namespace {

constexpr double kInf = DBL_MAX;
// The most entries the loader puts in any one store of the model (variables,
// constraints, linear terms, quadratic terms): a few kilobytes of file can
// declare matrices whose factors need terms beyond any memory, so the sizes
// are worked out and checked before anything is built. A fuzzing build takes
// a smaller limit, so that the fuzzer explores the loader rather than the
// machine's memory (a file of 34 bytes may lawfully declare 25 million
// variables, a few gigabytes).
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t kLimit = int64_t{1} << 20;
#else
constexpr int64_t kLimit = int64_t{1} << 26;
#endif

bool isCone(CbfConeKind k) {
  return k == CBF_CONE_QUAD || k == CBF_CONE_ROTATED || k == CBF_CONE_EXP || k == CBF_CONE_EXP_DUAL;
}
bool isQuadratic(CbfConeKind k) { return k == CBF_CONE_QUAD || k == CBF_CONE_ROTATED; }
bool isExponential(CbfConeKind k) { return k == CBF_CONE_EXP || k == CBF_CONE_EXP_DUAL; }

// Sums and products of sizes (never negative) that saturate instead of overflowing.
void addSaturated(int64_t *sum, int64_t v) {
  if (__builtin_add_overflow(*sum, v, sum)) *sum = INT64_MAX;
}
int64_t timesSaturated(int64_t a, int64_t b) {
  int64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? INT64_MAX : product;
}

// What the sections of a file add to one store of the model.
struct StoreSize {
  const char *what;
  struct Part {
    const char *section;
    int64_t size;
  };
  std::vector<Part> parts;
  int64_t total() const {
    int64_t sum = 0;
    for (const Part &p : parts) addSaturated(&sum, p.size);
    return sum;
  }
  const char *largest() const {
    const Part *best = &parts[0];
    for (const Part &p : parts) best = p.size > best->size ? &p : best;
    return best->section;
  }
};

// Bounds of member k of a block of that kind.
void memberBounds(CbfConeKind kind, int64_t k, double *lo, double *up) {
  switch (kind) {
    case CBF_CONE_FREE: break;
    case CBF_CONE_NONNEG: *lo = 0.0; break;
    case CBF_CONE_NONPOS: *up = 0.0; break;
    case CBF_CONE_ZERO: *lo = *up = 0.0; break;
    case CBF_CONE_QUAD: if (k == 0) *lo = 0.0; break;
    case CBF_CONE_ROTATED: if (k < 2) *lo = 0.0; break;
    case CBF_CONE_EXP: if (k < 2) *lo = 0.0; break;
    case CBF_CONE_EXP_DUAL:
      if (k == 0) *lo = 0.0;
      if (k == 2) *up = 0.0;
      break;
  }
}

// A member whose row holds nothing at all stands for 0; only where that
// cannot weaken the cone (member 1 of Q, member 2 of QR, any exponential
// member) is it accepted.
bool mayBeEmpty(CbfConeKind kind, int64_t k) {
  if (kind == CBF_CONE_QUAD) return k == 1;
  if (kind == CBF_CONE_ROTATED) return k == 2;
  return true;
}

struct FileRows {
  std::vector<char> hasTerms, hasConstant;
  std::vector<double> constant;  // the last BCOORD entry of the row
  std::vector<int> index;        // model row, -1 when dropped
  int kept = 0;

  // Once the counts are known to fit.
  void fill(const CbfData &d) {
    hasTerms.assign(d.m, 0);
    hasConstant.assign(d.m, 0);
    constant.assign(d.m, 0.0);
    index.assign(d.m, -1);
    for (const CbfAEntry &e : d.a) hasTerms[e.con] = 1;
    for (const CbfFEntry &e : d.f) hasTerms[e.con] = 1;
    for (const CbfBEntry &e : d.b) {
      hasConstant[e.con] = 1;
      constant[e.con] = e.value;
    }
  }
};

// Factor starts of the PSD matrices and the first PSD row of each constraint
// (relative to the first PSD row).
struct PsdLayout {
  std::vector<int64_t> varStart, conStart, rowStart;
};

class Planner {
 public:
  Planner(ZV_context *zc, const CbfData &d, CbfModelPlan &p) : zc_(zc), d_(d), p_(p) {}
  int countAndCheck(const char *path);
  void printCounts() const;
  int placeRows();
  void build();

 private:
  void variableBounds();
  void objective();
  void coneRows(int firstCone);
  void psdRows(int firstRow);
  int64_t factorVar(int64_t start, int32_t order, int32_t t, int32_t k) const {
    return start + static_cast<int64_t>(t) * order + k;
  }

  ZV_context *zc_;
  const CbfData &d_;
  CbfModelPlan &p_;
  FileRows rows_;
  PsdLayout psd_;
  CbfLinearTerms auxTerms_;  // -1 * y in the rows of the cone members
};

int Planner::countAndCheck(const char *path) {
  CbfCounts &c = p_.counts;
  c.n = d_.n;
  c.m = d_.m;
  // Cone rows and cone terms of the VAR blocks [0] and the CON blocks [1].
  int64_t coneRows[2] = {0, 0}, coneTerms[2] = {0, 0};
  for (int con = 0; con < 2; ++con) {
    for (const CbfBlock &b : con != 0 ? d_.conBlocks : d_.varBlocks) {
      if (con != 0 && isCone(b.kind)) addSaturated(&c.aux, b.size);
      if (isQuadratic(b.kind)) ++c.quadCones;
      if (con == 0 && b.kind == CBF_CONE_ROTATED) ++c.rotatedVarCones;
      if (isExponential(b.kind)) ++c.expCones;
      if (isCone(b.kind)) addSaturated(&coneRows[con], 1);
      if (isQuadratic(b.kind)) addSaturated(&coneTerms[con], b.kind == CBF_CONE_QUAD ? b.size : b.size - 1);
    }
  }
  c.linearNnz = static_cast<int64_t>(d_.a.size());
  addSaturated(&c.linearNnz, c.aux);
  c.psdVars = static_cast<int64_t>(d_.psdVarOrders.size());
  c.psdCons = static_cast<int64_t>(d_.psdConOrders.size());
  int64_t conScalars = 0, factorTerms = 0;
  for (int32_t order : d_.psdVarOrders) addSaturated(&c.psdVarScalars, timesSaturated(order, order));
  for (int32_t order : d_.psdConOrders) {
    const int64_t rows = timesSaturated(order, order + int64_t{1}) / 2;
    addSaturated(&conScalars, timesSaturated(order, order));
    addSaturated(&c.psdRows, rows);
    addSaturated(&factorTerms, timesSaturated(order, rows));
  }
  c.psdScalars = c.psdVarScalars;
  addSaturated(&c.psdScalars, conScalars);
  for (int64_t v : {c.n, c.aux, c.psdScalars}) addSaturated(&c.varsTotal, v);
  for (int64_t v : {c.m, c.quadCones, c.expCones, c.psdRows}) addSaturated(&c.consTotal, v);
  // Every FCOORD or OBJFCOORD entry becomes one term per row of its factor.
  int64_t objFactorTerms = 0, conFactorTerms = 0;
  for (const CbfObjFEntry &e : d_.objF) addSaturated(&objFactorTerms, d_.psdVarOrders[e.psd]);
  for (const CbfFEntry &e : d_.f) addSaturated(&conFactorTerms, d_.psdVarOrders[e.psd]);
  const auto count = [](size_t n) { return static_cast<int64_t>(n); };
  int64_t conRows = d_.m;
  addSaturated(&conRows, coneRows[1]);
  const StoreSize stores[] = {
      {"variables", {{"VAR", c.n}, {"CON", c.aux}, {"PSDVAR", c.psdVarScalars}, {"PSDCON", conScalars}}},
      {"constraints", {{"CON", conRows}, {"VAR", coneRows[0]}, {"PSDCON", c.psdRows}}},
      {"linear terms of constraints", {{"ACOORD", count(d_.a.size())}, {"CON", c.aux}, {"HCOORD", count(d_.h.size())}}},
      {"quadratic terms of constraints",
       {{"FCOORD", conFactorTerms}, {"VAR", coneTerms[0]}, {"CON", coneTerms[1]}, {"PSDCON", factorTerms}}},
      {"linear terms of the objective", {{"OBJACOORD", count(d_.objA.size())}}},
      {"quadratic terms of the objective", {{"OBJFCOORD", objFactorTerms}}},
  };
  for (const StoreSize &store : stores) {
    const int64_t total = store.total();
    if (total <= kLimit) continue;
    logMessage(zc_, "ERROR: CBF file %s needs %lld %s, most of them for section %s; the limit is %lld.\n", path,
               static_cast<long long>(total), store.what, store.largest(), static_cast<long long>(kLimit));
    return -1;
  }
  int64_t next = c.n + c.aux;
  for (int32_t order : d_.psdVarOrders) {
    psd_.varStart.push_back(next);
    next += int64_t{order} * order;
  }
  int64_t row = 0;
  for (int32_t order : d_.psdConOrders) {
    psd_.conStart.push_back(next);
    psd_.rowStart.push_back(row);
    next += int64_t{order} * order;
    row += int64_t{order} * (order + 1) / 2;
  }
  return 0;
}

void Planner::printCounts() const {
  const CbfCounts &c = p_.counts;
  auto i = [](int64_t v) { return static_cast<int>(v); };
  logMessage(zc_, "Number of scalar variables in original problem = %d\n", i(c.n));
  logMessage(zc_, "Number of variables from conic constraints = %d\n", i(c.aux));
  logMessage(zc_, "Number of original PSD matrix variables = %d\n", i(c.psdVars));
  logMessage(zc_, "Number of original scalar PSD variables = %d\n", i(c.psdVarScalars));
  logMessage(zc_, "Number of scalar PSD variables including PSD constraints = %d\n", i(c.psdScalars));
  logMessage(zc_, "Number of original scalar constraints = %d\n", i(c.m));
  logMessage(zc_, "Number of second order cone constraints = %d\n", i(c.quadCones));
  logMessage(zc_, "Number of rotated cone constraints (excluding the ones from affine expressions) = %d\n",
             i(c.rotatedVarCones));
  logMessage(zc_, "Number of exponential cone constraints = %d\n", i(c.expCones));
  logMessage(zc_, "Number of original PSD matrix constraints = %d\n", i(c.psdCons));
  logMessage(zc_, "Number of scalarized PSD constraints = %d\n", i(c.psdRows));
  logMessage(zc_, "Number of non-zero coefficients in original linear constraints = %lld\n",
             static_cast<long long>(c.linearNnz));
  logMessage(zc_, "n, m = %d, %d\n", i(c.varsTotal), i(c.consTotal));
}

// Which file rows become model rows, and the aux terms of the kept members.
// L-block rows are kept when they hold terms or a constant; cone members
// when they hold terms (the others are fixed to their constant).
int Planner::placeRows() {
  for (const CbfBlock &b : d_.conBlocks) {
    if (b.kind == CBF_CONE_FREE) {
      logMessage(zc_, "Constraints with no upper or lower bounds!\n");
      return -1;
    }
  }
  rows_.fill(d_);
  int64_t row = 0;
  int64_t y = d_.n;
  for (const CbfBlock &b : d_.conBlocks) {
    const bool cone = isCone(b.kind);
    for (int64_t k = 0; k < b.size; ++k, ++row) {
      const bool terms = rows_.hasTerms[row] != 0;
      const bool constant = rows_.hasConstant[row] != 0;
      if (cone && !terms && !constant && !mayBeEmpty(b.kind, k)) {
        logMessage(zc_, "Error: Undefined expression for %d-th scalar constraint.\n", static_cast<int>(row));
        return -1;
      }
      if (terms || (!cone && constant)) rows_.index[row] = rows_.kept++;
      if (cone && terms) auxTerms_.add(rows_.index[row], static_cast<int>(y), -1.0);
      if (cone) ++y;
    }
  }
  p_.nVars = static_cast<int>(p_.counts.varsTotal);
  p_.nCons = rows_.kept + static_cast<int>(p_.counts.quadCones + p_.counts.expCones + p_.counts.psdRows);
  return 0;
}

void Planner::variableBounds() {
  p_.varLo.assign(p_.nVars, -kInf);
  p_.varUp.assign(p_.nVars, kInf);
  int64_t x = 0;
  for (const CbfBlock &b : d_.varBlocks) {
    for (int64_t k = 0; k < b.size; ++k, ++x) memberBounds(b.kind, k, &p_.varLo[x], &p_.varUp[x]);
  }
  int64_t row = 0;
  int64_t y = d_.n;
  for (const CbfBlock &b : d_.conBlocks) {
    if (!isCone(b.kind)) {
      row += b.size;
      continue;
    }
    for (int64_t k = 0; k < b.size; ++k, ++row, ++y) {
      double &lo = p_.varLo[y];
      double &up = p_.varUp[y];
      memberBounds(b.kind, k, &lo, &up);
      if (rows_.index[row] >= 0) continue;
      const double value = rows_.hasConstant[row] != 0 ? rows_.constant[row] : 0.0;
      lo = std::max(lo, value);
      up = std::min(up, value);
    }
  }
  if (d_.intVars.empty()) return;
  p_.varTypes.assign(p_.nVars, 0);
  for (int64_t j : d_.intVars) p_.varTypes[j] = p_.varUp[j] < 2.0 && p_.varLo[j] > -1.0 ? 2 : 1;
}

// Entry (k, l) of a symmetric matrix stands for both triangles.
double symmetricCoef(int32_t k, int32_t l, double v) { return k == l ? v : 2.0 * v; }

void Planner::objective() {
  p_.objGoal = d_.objSense == CBF_SENSE_MAX ? 1 : 0;
  p_.objConstant = d_.objConstant;
  for (const CbfObjAEntry &e : d_.objA) {
    p_.objVars.push_back(static_cast<int>(e.var));
    p_.objCoefs.push_back(e.value);
  }
  for (const CbfObjFEntry &e : d_.objF) {
    const int32_t order = d_.psdVarOrders[e.psd];
    const int64_t start = psd_.varStart[e.psd];
    for (int32_t t = 0; t < order; ++t) {
      p_.objQuadratic.add(-1, static_cast<int>(factorVar(start, order, t, e.row)),
                          static_cast<int>(factorVar(start, order, t, e.col)), symmetricCoef(e.row, e.col, e.value));
    }
  }
}

void Planner::coneRows(int firstCone) {
  int cone = firstCone;
  auto addCone = [&](const CbfBlock &b, int64_t first) {
    const int z = static_cast<int>(first);
    if (b.kind == CBF_CONE_QUAD) {
      p_.conQuadratic.add(cone, z, z, -1.0);
      for (int k = 1; k < b.size; ++k) p_.conQuadratic.add(cone, z + k, z + k, 1.0);
    } else if (b.kind == CBF_CONE_ROTATED) {
      p_.conQuadratic.add(cone, z, z + 1, -2.0);
      for (int k = 2; k < b.size; ++k) p_.conQuadratic.add(cone, z + k, z + k, 1.0);
    } else {
      p_.expCones.push_back({cone, z, b.kind == CBF_CONE_EXP_DUAL ? 1 : 0});
    }
    p_.conUp[cone++] = 0.0;
  };
  int64_t x = 0;
  for (const CbfBlock &b : d_.varBlocks) {
    if (isCone(b.kind)) addCone(b, x);
    x += b.size;
  }
  int64_t y = d_.n;
  for (const CbfBlock &b : d_.conBlocks) {
    if (!isCone(b.kind)) continue;
    addCone(b, y);
    y += b.size;
  }
}

// Rows (p, q), q <= p, of every PSD constraint state H(x) + D = W'W; an
// entry given above the diagonal stands for its mirror.
void Planner::psdRows(int firstRow) {
  auto rowOf = [&](int32_t i, int32_t r, int32_t c) {
    const int64_t p = std::max(r, c);
    const int64_t q = std::min(r, c);
    return static_cast<int>(firstRow + psd_.rowStart[i] + p * (p + 1) / 2 + q);
  };
  for (size_t i = 0; i < d_.psdConOrders.size(); ++i) {
    const int32_t e = d_.psdConOrders[i];
    const int64_t start = psd_.conStart[i];
    for (int32_t p = 0; p < e; ++p) {
      for (int32_t q = 0; q <= p; ++q) {
        const int row = rowOf(static_cast<int32_t>(i), p, q);
        for (int32_t t = 0; t < e; ++t) {
          p_.conQuadratic.add(row, static_cast<int>(factorVar(start, e, t, p)),
                              static_cast<int>(factorVar(start, e, t, q)), -1.0);
        }
        p_.conLo[row] = p_.conUp[row] = 0.0;
      }
    }
  }
  for (const CbfHEntry &e : d_.h) p_.conLinear.add(rowOf(e.psd, e.row, e.col), static_cast<int>(e.var), e.value);
  for (const CbfDEntry &e : d_.d) {
    const int row = rowOf(e.psd, e.row, e.col);
    p_.conLo[row] = p_.conUp[row] = -e.value;
  }
}

void Planner::build() {
  variableBounds();
  objective();
  p_.conLo.assign(p_.nCons, -kInf);
  p_.conUp.assign(p_.nCons, kInf);
  int64_t row = 0;
  for (const CbfBlock &b : d_.conBlocks) {
    for (int64_t k = 0; k < b.size; ++k, ++row) {
      const int i = rows_.index[row];
      if (i < 0) continue;
      const double beta = rows_.hasConstant[row] != 0 ? -rows_.constant[row] : 0.0;
      if (b.kind != CBF_CONE_NONPOS) p_.conLo[i] = beta;
      if (b.kind != CBF_CONE_NONNEG) p_.conUp[i] = beta;
    }
  }
  for (const CbfAEntry &e : d_.a) {
    p_.conLinear.add(rows_.index[e.con], static_cast<int>(e.var), e.value);
  }
  for (size_t k = 0; k < auxTerms_.cons.size(); ++k) {
    p_.conLinear.add(auxTerms_.cons[k], auxTerms_.vars[k], auxTerms_.coefs[k]);
  }
  for (const CbfFEntry &e : d_.f) {
    const int32_t order = d_.psdVarOrders[e.psd];
    const int64_t start = psd_.varStart[e.psd];
    for (int32_t t = 0; t < order; ++t) {
      p_.conQuadratic.add(rows_.index[e.con], static_cast<int>(factorVar(start, order, t, e.row)),
                          static_cast<int>(factorVar(start, order, t, e.col)), symmetricCoef(e.row, e.col, e.value));
    }
  }
  coneRows(rows_.kept);
  psdRows(rows_.kept + static_cast<int>(p_.counts.quadCones + p_.counts.expCones));
}

}  // namespace

int planCbfModel(ZV_context *zc, const char *path, const CbfData &data, CbfModelPlan *plan) {
  Planner planner(zc, data, *plan);
  if (planner.countAndCheck(path) != 0) return -1;
  if (zc->options.debug == 1) planner.printCounts();
  if (planner.placeRows() != 0) return -1;
  planner.build();
  return 0;
}
