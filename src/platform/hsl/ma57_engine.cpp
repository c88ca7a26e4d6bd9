// MA57 as the factorisation engine of the HSL stand-ins: analysis with a given
// or MA57's own order, factorisation inside a storage loop (restartable
// shortages grow the arrays by a quarter and resume, the others grow them and
// start again), and solves with per-call work arrays.
#include "platform/hsl/ma57_engine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "ldlt/ma57_expand.h"
#include "ldlt/ma57_factor.h"
#include "ldlt/ma57_solve.h"
#include "platform/platform_alloc.h"

namespace {

constexpr int64_t kOrderGiven = 1, kOrderMinimumDegree = 2;
constexpr int64_t kThresholdPivoting = 1, kRestartable = 1;
constexpr int64_t kGrowthDivisor = 4;
// Storage shortages met in one factorisation before it is given up.
constexpr int kMaxGrowths = 60;

// Adds a quarter but at least one, so short lengths grow too: 100 becomes 125 and 3 becomes 4.
int64_t grown(int64_t length) { return length + std::max<int64_t>(length / kGrowthDivisor, 1); }

}  // namespace

// A constructor has no status to return, so a failed allocation leaves zc_ null and analyse
// reports it as OutOfMemory. calloc sets the fields not assigned here to zero.
Ma57Engine::Ma57Engine() {
  // MA57 reads the BLAS selection and its pivot limits from a context.
  zc_ = allocationShouldFail() ? nullptr
                               : static_cast<ZV_context *>(std::calloc(1, sizeof(ZV_context)));
  if (zc_ != nullptr) {
    zc_->blasSelection = 1;  // the platform CBLAS
    zc_->blasSetUp = 1;
    zc_->negPivotLimit = INT32_MAX;
  }
  ma57Defaults(ctl_.cntl, ctl_.icntl);
}

Ma57Engine::~Ma57Engine() { std::free(zc_); }

EngineStatus Ma57Engine::analyse(int32_t order, const int32_t *ptr, const int32_t *index,
                                 int base, const int32_t *position, const EngineControls &ctl,
                                 EngineReport *out) {
  // Both flags drop before any check, so a failed analysis also bars factorise and solve from
  // using older results.
  analysed = factored = false;
  if (zc_ == nullptr) return EngineStatus::OutOfMemory;
  if (order < 1 || ptr[0] != base) return EngineStatus::BadPattern;
  for (int32_t j = 0; j < order; ++j)
    if (ptr[j + 1] < ptr[j]) return EngineStatus::BadPattern;
  n = order;
  ne = static_cast<int64_t>(ptr[order]) - base;
  // At least one element is kept, so the arrays are not empty for a pattern without entries.
  if (!sizeArray(irn_, std::max<int64_t>(ne, 1)) || !sizeArray(jcn_, std::max<int64_t>(ne, 1)))
    return EngineStatus::OutOfMemory;
  // Expands the compressed columns into the 1-based row and column pairs MA57 takes. With base 0,
  // ptr 0, 2, 3 and index 0, 1, 1 give rows 1, 2, 2 and columns 1, 1, 2.
  for (int32_t j = 0; j < order; ++j)
    for (int64_t p = ptr[j] - base; p < ptr[j + 1] - base; ++p) {
      // Entries out of range keep an out-of-range index, which MA57 skips.
      const int64_t i = static_cast<int64_t>(index[p]) - base + 1;
      irn_[p] = i < 1 || i > n ? 0 : static_cast<int32_t>(i);
      jcn_[p] = j + 1;
    }
  ma57Defaults(ctl_.cntl, ctl_.icntl);
  // Negative stream numbers silence MA57's own messages.
  ctl_.icntl[0] = ctl_.icntl[1] = ctl_.icntl[2] = ctl_.icntl[3] = -1;
  ctl_.icntl[5] = position != nullptr ? kOrderGiven : kOrderMinimumDegree;
  ctl_.icntl[6] = kThresholdPivoting;
  ctl_.icntl[7] = kRestartable;
  ctl_.icntl[11] = ctl.nemin;
  ctl_.icntl[14] = ctl.scaling ? 1 : 0;
  int64_t lkeep = ma57MinKeep(n, ne);
  if (!sizeArray(keep_, lkeep) || !sizeArray(iwork_, 5 * n)) return EngineStatus::OutOfMemory;
  // With a given order MA57 reads the pivot positions, counted from 1, from the first n places of
  // keep.
  if (position != nullptr)
    for (int64_t v = 0; v < n; ++v) keep_[v] = static_cast<int64_t>(position[v]) + 1;
  MA57AD(&n, &ne, irn_.data(), jcn_.data(), &lkeep, keep_.data(), iwork_.data(), ctl_.icntl,
         inf_.info, inf_.rinfo);
  if (inf_.info[0] < 0) return EngineStatus::AnalysisFailed;
  // Saved now because factorise passes the same inf_ to MA57BD, which writes its own results
  // there.
  outOfRange_ = inf_.info[2];
  duplicates_ = inf_.info[3];
  forecastFlops_ = static_cast<int64_t>(inf_.rinfo[1]);
  out->forecastFlops = forecastFlops_;
  out->factorEntries = inf_.info[8];
  analysed = true;
  return EngineStatus::Ok;
}

// Needs a successful analyse first. val holds ne values in the order of the index array given
// there, since MA57 pairs them with irn_ and jcn_ by place.
EngineStatus Ma57Engine::factorise(const double *val, const EngineControls &ctl,
                                   EngineReport *out) {
  factored = false;
  if (!analysed) return EngineStatus::FactorFailed;
  ctl_.cntl[0] = ctl.u;
  ctl_.cntl[1] = ctl.small;
  ctl_.cntl[3] = ctl.staticPivot;
  ctl_.icntl[11] = ctl.nemin;
  ctl_.icntl[14] = ctl.scaling ? 1 : 0;
  zc_->negPivotLimit = INT32_MAX;
  zc_->ma57ReuseScaling = 0;
  // Starts from the lengths forecast by the analysis plus a quarter, or from the arrays already
  // held if they are longer, so growth from an earlier factorisation is kept.
  int64_t lfact = std::max<int64_t>(grown(inf_.info[8]), static_cast<int64_t>(fact_.size()));
  int64_t lifact = std::max<int64_t>(grown(inf_.info[9]), static_cast<int64_t>(ifact_.size()));
  if (static_cast<int64_t>(fact_.size()) < lfact && !fact_.resize(lfact))
    return EngineStatus::OutOfMemory;
  if (static_cast<int64_t>(ifact_.size()) < lifact && !ifact_.resize(lifact))
    return EngineStatus::OutOfMemory;
  int64_t lkeep = static_cast<int64_t>(keep_.size());
  for (int growths = 0;; ++growths) {
    MA57BD(&n, &ne, val, fact_.data(), &lfact, ifact_.data(), &lifact, &lkeep, keep_.data(),
           iwork_.data(), ctl_.icntl, ctl_.cntl, inf_.info, inf_.rinfo, zc_);
    const int64_t flag = inf_.info[0];
    // Flags 10 and -3 mean the real array is too short, 11 and -4 the integer array. The positive
    // ones allow the work to resume, the negative ones start it again.
    const bool real = flag == 10 || flag == -3, restart = flag == 10 || flag == 11;
    if (!(restart || flag == -3 || flag == -4) || growths == kMaxGrowths) break;
    int64_t &length = real ? lfact : lifact;
    // A fresh start also respects the length MA57 suggests: with length 100 and a suggestion of
    // 200 the new length is 250, while a resumed run goes from 100 to 125.
    const int64_t need = restart ? length : std::max(length, inf_.info[real ? 16 : 17]);
    const int64_t newLength = grown(need);
    const bool ok = real ? fact_.resize(newLength) : ifact_.resize(newLength);
    if (!ok) return EngineStatus::OutOfMemory;
    if (restart) {
      const int64_t which = real ? 0 : 1;
      // The partial factors are rearranged in place for the longer array, with the same pointer as
      // source and target, so resize has to keep the old contents.
      int64_t info2[MA57_NINFO] = {0};
      ma57ExpandFactors(&n, &which, keep_.data(), fact_.data(), &lfact, fact_.data(),
                        real ? &newLength : &lfact, ifact_.data(), &lifact, ifact_.data(),
                        real ? &lifact : &newLength, info2);
    }
    // Updated last, because the expansion above needs the old length as well as the new one.
    length = newLength;
  }
  if (inf_.info[0] < 0) return EngineStatus::FactorFailed;
  out->rank = inf_.info[24];
  out->negative = inf_.info[23];
  out->delays = inf_.info[22];
  out->twoByTwo = inf_.info[21];
  out->maxFront = inf_.info[20];
  out->factorEntries = inf_.info[14];
  out->perturbed = inf_.info[34];
  out->forecastFlops = forecastFlops_;
  factored = true;
  return EngineStatus::Ok;
}

// Solves for nrhs right-hand sides stored by columns, ldx apart, and overwrites x with the
// solutions. Needs a successful factorise since the last analyse.
EngineStatus Ma57Engine::solve(int32_t nrhs, double *x, int32_t ldx) const {
  if (!factored) return EngineStatus::SolveFailed;
  if (nrhs < 1 || ldx < n) return EngineStatus::SolveFailed;
  std::vector<double> work;
  std::vector<int64_t> iw;
  if (!sizeArray(work, static_cast<size_t>(n) * nrhs) || !sizeArray(iw, n))
    return EngineStatus::OutOfMemory;
  int64_t job = 1, nr = nrhs, lrhs = ldx, lwork = n * nrhs, info[MA57_NINFO] = {0};
  int64_t lfact = static_cast<int64_t>(fact_.size()), lifact = static_cast<int64_t>(ifact_.size());
  MA57CD(&job, &n, fact_.data(), &lfact, ifact_.data(), &lifact, &nr, x, &lrhs, work.data(),
         &lwork, iw.data(), ctl_.icntl, info, zc_);
  return info[0] < 0 ? EngineStatus::SolveFailed : EngineStatus::Ok;
}

// Gives the pivot order back in 0-based form, undoing the shift by one used in analyse: a stored 3
// becomes 2. It reads keep_, so an analysis must have succeeded before.
void Ma57Engine::positions(int32_t *position) const {
  for (int64_t v = 0; v < n; ++v) position[v] = static_cast<int32_t>(keep_[v] - 1);
}
