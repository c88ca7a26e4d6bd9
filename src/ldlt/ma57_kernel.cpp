// The MA57 node loop: assembly of each front from the input rows and the
// children's contribution blocks, storage of the factors, the stacks with
// their compression, the saved state of an interrupted call and completion.
#include "ldlt/ma57_kernel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "linalg/vector_kernels.h"

double ma57LargestDouble() { return DBL_MAX; }
double ma57Epsilon() { return DBL_EPSILON; }

// Closes the gap that consumed input leaves between the stacked blocks and the unread input. The
// block at top+1 .. start-1 slides up until it ends just below next: with top = 4, start = 8 and
// next = 11, positions 5..7 move to 8..10, top becomes 7 and start 11. Old and new places may
// overlap, hence memmove.
int ma57MoveStack(double *FACT, int64_t *IFACT, int64_t *top, int64_t *start,
                  const int64_t *next, const int64_t *isReal) {
  int64_t shift = *next - *start;
  if (shift == 0) return 0;
  // Positions top+1 .. start-1 move up by shift, highest first.
  if (*isReal)
    std::memmove(FACT + *top + shift, FACT + *top, sizeof(double) * (*start - 1 - *top));
  else
    std::memmove(IFACT + *top + shift, IFACT + *top, sizeof(int64_t) * (*start - 1 - *top));
  *top += shift;
  *start = *next;
  return 0;
}

// Turns the packed multipliers into their final form, block by block. The off-diagonal entry of
// each 2x2 pivot is moved behind position last, in pivot order, and the strict lower triangle of
// each pivot block is negated; the rectangular part behind the triangle keeps its sign. On return
// last has grown by one per 2x2 pivot, so FACT needs that many free places after the factors.
int ma57FinishFactors(double *FACT, const int64_t *LA, const int64_t *IFACT,
                      const int64_t *LIFACT, int64_t *last) {
  (void)LA;
  (void)LIFACT;
  auto fact = oneBased(FACT);
  auto ifact = oneBased(IFACT);
  int64_t nblk = ifact(3), rec = 4, val = 1;
  for (int64_t b = 0; b < nblk; ++b) {
    int64_t ncols = std::llabs(ifact(rec)), nrows = std::llabs(ifact(rec + 1));
    bool inPair = false;
    int64_t pos = val;
    for (int64_t k = 1; k <= nrows; ++k) {
      int64_t below = nrows - k;
      // Both indices of a 2x2 pivot are negative, and inPair tells the first column from the
      // second. Only the first has the off-diagonal of the pivot right below its diagonal; without
      // the flag the second column would give up a multiplier.
      if (ifact(rec + 1 + k) < 0 && !inPair) {
        fact(++*last) = fact(pos + 1);
        fact(pos + 1) = 0.0;
        inPair = true;
      } else {
        inPair = false;
      }
      for (int64_t i = 1; i <= below; ++i) fact(pos + i) = -fact(pos + i);
      pos += below + 1;
    }
    // A block with nrows = 2 and ncols = 5 holds 3 triangle and 6 rectangle values, so val grows
    // by 9; its integer record is the two counts and 5 indices, so rec grows by 7.
    val += nrows * (nrows + 1) / 2 + nrows * (ncols - nrows);
    rec += ncols + 2;
  }
  return 0;
}

namespace {

// HOLD entries of the saved state.
enum Hold : int {
  // The numbering is the storage layout of HOLD, which one call writes and a later one reads, so
  // save and restore must agree on it. The 40 entries exactly fill the room between holdPos() =
  // n+3 and lrowPos() = n+43 in Ma57KeepLayout; one more would overwrite the row lengths.
  H_KIND = 1, H_NBLK, H_NTWO, H_DELAYS, H_NCMPBI, H_NEIG, H_MAXFRT, H_IWPOS, H_FPOS, H_APOS,
  H_LIVE_REALS, H_LIVE_INTS, H_RSTART, H_ISTART, H_ITOP, H_RTOP, H_IPEAK, H_RPEAK, H_INEXT,
  H_RNEXT, H_NPIVT, H_POSITIONS, H_OWN, H_NFRONT, H_NASS, H_SPARE, H_NODE_COUNT, H_ISTEP,
  H_IPEAK_KEPT, H_RPEAK_KEPT, H_KEPT_REALS, H_KEPT_INTS, H_REAL_STACK, H_INT_STACK, H_SIGN,
  H_PHASE, H_ZEROS_TRI, H_ZEROS_OFF, H_ZERO_ROWS, H_STATIC
};

// Where the node loop stands: the current step, the pivot positions consumed so far, and for the
// current front its own variables, order, fully summed count, pivots taken and number of children.
struct NodeProgress {
  int64_t istep = 1, positions = 0, own = 0, nfront = 0, nass = 0, npiv = 0, nstk = 0;
};

// Runs the assembly tree step by step over two arrays that fill from both ends. In FACT the
// factors grow up to apos-1 and the front starts at apos, while the contribution blocks (rtop+1 ..
// rstart-1) and the unread input (from rnext) lie at the top; IFACT is laid out the same way with
// iwpos, itop, istart and inext. Children's blocks are popped by their parent, so the steps must
// run in the order in which the blocks were stacked.
class Kernel {
 public:
  Kernel(Ma57KernelState &st, int64_t expne, const int64_t *LROW, const int64_t *PERM,
         int64_t nsteps, const int64_t *NSTK, const int64_t *NODE, OneBased<int64_t> hold,
         double biga, const double *CNTL, const int64_t *ICNTL)
      : st_(st), expne_(expne), lrow_(const_cast<int64_t *>(LROW)),
        perm_(const_cast<int64_t *>(PERM)), nstk_(const_cast<int64_t *>(NSTK)),
        node_(const_cast<int64_t *>(NODE)), nsteps_(nsteps), hold_(hold), biga_(biga),
        cntl_(const_cast<double *>(CNTL)), icntl_(const_cast<int64_t *>(ICNTL)) {}

  void run() {
    deriveParameters();
    // HOLD(1) tells where the last call stopped: 1 before the front was placed, 2 before its
    // record was stacked, 3 before completion, 0 for a new start. It is read before restore, which
    // clears it.
    int64_t kind = hold_(H_KIND);
    if (kind >= 1) {
      restore();
    } else {
      freshStart();
    }
    if (kind == 3) {
      complete();
      return;
    }
    for (; p_.istep <= nsteps_; ++p_.istep) {
      bool last = p_.istep == nsteps_;
      // A resumed step must not repeat work: with kind 1 the index list already lies at iwpos,
      // with kind 2 the front is also eliminated and its block stacked. From the next step on kind
      // is 0 and each stage runs.
      if (kind == 0) buildIndexList();
      if (kind <= 1) {
        kind = 0;
        if (!allocateFront()) return;
        if (st_.stop) return;
        assembleAndEliminate();
        if (st_.stop) return;
      }
      if (!last) {
        if (!stackRecord(kind == 2)) return;
        // Variables left unpivoted get the mark n+1 again, so that the parent's buildIndexList
        // takes them up. Pivoted ones keep their position and can't enter a later front. This
        // reads the list at iwpos, so it must come before storeFactors moves iwpos on.
        for (int64_t k = p_.npiv + 1; k <= p_.nfront; ++k) st_.ppos(std::llabs(idx()(k))) = st_.n + 1;
      } else {
        updateIntPeaks(true);
      }
      kind = 0;
      storeFactors();
    }
    complete();
  }

 private:
  OneBased<int64_t> idx() const { return st_.ifact.from(st_.iwpos); }

  void deriveParameters() {
    st_.u = std::max(std::min(cntl_(1), 0.5), 0.0);
    st_.tol = cntl_(2);
    if (cntl_(4) > 0) {
      st_.lstat = cntl_(5) == 0;
      // This is the geometric mean of u and CNTL(4): u = 0.01 and CNTL(4) = 1e-6 give 1e-4. The
      // threshold search divides its u by 10 down to this bound before it falls back on static
      // pivots.
      st_.utarg = std::sqrt(st_.u / cntl_(4)) * cntl_(4);
      st_.stctol = biga_ * cntl_(4);
    } else {
      st_.lstat = false;
      st_.utarg = 0;
      st_.stctol = 0;
    }
  }

  void freshStart() {
    auto info = st_.info;
    auto rinfo = st_.rinfo;
    info(1) = info(2) = 0;
    for (int i = 14; i <= 29; ++i) info(i) = 0;
    for (int i = 31; i <= 35; ++i) info(i) = 0;
    for (int i : {3, 4, 5, 14, 15}) rinfo(i) = 0;
    // The value n+1 means "in no front yet"; a real front position is at most n.
    for (int64_t v = 1; v <= st_.n; ++v) st_.ppos(v) = st_.n + 1;
    for (int64_t i = 1; i <= 5; ++i) st_.ifact(i) = 0;
    // The expanded input fills the last expne places of both arrays, and the stacks start out
    // empty just below it. With la = 100 and expne = 30, rtop is 70 and rnext 71.
    st_.rtop = st_.la - expne_;
    st_.rstart = st_.rnext = st_.rtop + 1;
    st_.itop = st_.lifact - expne_;
    st_.istart = st_.inext = st_.itop + 1;
    st_.liveReals = st_.keptReals = st_.liveInts = st_.keptInts = expne_;
    st_.realPeakLive = st_.realPeakKept = expne_;
    st_.intPeakLive = st_.intPeakKept = expne_ + st_.n + 5;
    if (st_.strategy == 4) setUpModifiedPivots();
  }

  // Prepares the strategy 4 data that modifyPivot reads and updates. DIAG gets the diagonal of the
  // matrix by variable, duplicates summed, and SCHNAB the largest absolute diagonal (at least 1),
  // two tolerances, and the starting values of the largest and smallest remaining diagonal.
  // RINFO(15) starts at the largest double because it is lowered to the smallest pivot met.
  void setUpModifiedPivots() {
    auto diag = st_.diag;
    auto schnab = st_.schnab;
    for (int64_t v = 1; v <= st_.n; ++v) diag(v) = 0;
    int64_t pos = st_.rnext;
    for (int64_t p = 1; p <= st_.n; ++p) {
      int64_t v = perm_(p);
      for (int64_t k = 0; k < lrow_(p); ++k)
        if (st_.ifact(st_.inext + (pos - st_.rnext) + k) == v) diag(v) += st_.fact(pos + k);
      pos += lrow_(p);
    }
    double gamma = 1, smallest = 0;
    for (int64_t v = 1; v <= st_.n; ++v) {
      gamma = std::max(gamma, std::fabs(diag(v)));
      smallest = std::min(smallest, diag(v));
    }
    schnab(1) = gamma;
    schnab(2) = std::cbrt(ma57Epsilon());
    // The single-precision constant is widened, which gives about 0.1000000015; a plain 0.1 would
    // shift the tests made with it slightly.
    schnab(3) = static_cast<double>(0.1f);
    schnab(4) = gamma;
    schnab(5) = smallest;
    st_.rinfo(15) = ma57LargestDouble();
    st_.phase = 1;
  }

  // Steps 1 to 3 of a node: own, delayed and other variables of the front.
  void buildIndexList() {
    auto list = idx();
    int64_t len = 0;
    auto append = [&](int64_t v) {
      list(++len) = v;
      st_.ppos(v) = len;
    };
    int64_t first = p_.positions + 1;
    while (p_.positions < st_.n && std::llabs(node_(perm_(p_.positions + 1))) <= p_.istep)
      append(perm_(++p_.positions));
    p_.own = p_.positions - first + 1;
    p_.nstk = nstk_(p_.istep);
    // A child's variable whose step has already come is one the child could not pivot; it is
    // delayed into this front as fully summed.
    forChildren([&](int64_t v) {
      if (std::llabs(node_(v)) <= p_.istep && st_.ppos(v) == st_.n + 1) append(v);
    });
    p_.nass = len;
    // A local cursor scans the rows; inext stays where it is because assembleAndEliminate reads
    // the same rows again and consumes them then.
    int64_t q = st_.inext;
    for (int64_t p = first; p < first + p_.own; ++p) {
      for (int64_t k = 0; k < lrow_(p); ++k) {
        int64_t v = st_.ifact(q + k);
        if (st_.ppos(v) == st_.n + 1) append(v);
      }
      q += lrow_(p);
    }
    forChildren([&](int64_t v) {
      if (st_.ppos(v) == st_.n + 1) append(v);
    });
    p_.nfront = len;
    st_.maxfrt = std::max(st_.maxfrt, len);
  }

  template <class F>
  void forChildren(F fn) {
    int64_t rec = st_.itop + 1;
    for (int64_t c = 0; c < p_.nstk; ++c) {
      int64_t m = st_.ifact(rec);
      for (int64_t k = 1; k <= m; ++k) fn(st_.ifact(rec + k));
      rec += m + 1;
    }
  }

  void updateRealPeaks() {
    // While factors are discarded the front sits at 1; the peak still counts
    // the room its pivot triangle would have taken above the factors.
    int64_t fpos = st_.discarding ? 1 + p_.nass * (p_.nass + 1) / 2 : st_.fpos;
    int64_t front = fpos + p_.nfront * p_.nfront - 1 + st_.info(40);
    st_.realPeakLive = std::max(st_.realPeakLive, st_.liveReals + front);
    st_.realPeakKept = std::max(st_.realPeakKept, st_.keptReals + front);
  }

  void compressReals() {
    int64_t isReal = 1;
    ma57MoveStack(st_.fact.base, st_.ifact.base, &st_.rtop, &st_.rstart, &st_.rnext, &isReal);
    ++st_.ncmpbr;
  }
  void compressInts() {
    int64_t isReal = 0;
    ma57MoveStack(st_.fact.base, st_.ifact.base, &st_.itop, &st_.istart, &st_.inext, &isReal);
    ++st_.ncmpbi;
  }

  // Places the front; false when the kernel must return. The checks and
  // peaks see the front at FPOS, above room for its pivot triangle; it is
  // held at APOS (inside that room and ending below FPOS's end), where its
  // factors are packed in place after the elimination, so the room costs
  // no resident memory.
  bool allocateFront() {
    // For apos = 1, nass = 3 and nfront = 5 the pivot triangle takes 6 places, so fpos is 7 and
    // end is 31; the front fits if rtop is at least 31.
    const int64_t nf2 = p_.nfront * p_.nfront;
    st_.fpos = st_.discarding ? 1 : st_.apos + p_.nass * (p_.nass + 1) / 2;
    updateRealPeaks();
    int64_t end = st_.fpos + nf2 - 1;
    if (end > st_.rtop) {
      compressReals();
      if (end > st_.rtop) {
        // With ICNTL(8) set the call is suspended and can resume at this very front. Otherwise it
        // goes on without keeping factors, just to find out how much room is needed. One call
        // never does both, so HOLD carries no entry for discarding.
        if (st_.icntl8 != 0) {
          for (int64_t i = st_.apos; i <= st_.rtop; ++i) st_.fact(i) = 0.0;
          save(1);
          st_.info(1) = 10;
          return false;
        }
        if (!st_.discarding) {
          st_.info(1) = -3;
          st_.info(40) += st_.fpos - 1;
          st_.discarding = true;
          st_.apos = 1;
          st_.fpos = 1;
        }
        // Even with the factors gone, the square itself must fit below the stack; if not, the
        // estimate reached so far is reported.
        if (st_.rtop < nf2) {
          reportRealShortage();
          return false;
        }
      }
    }
    return true;
  }

  // Puts a length to try in INFO(17) and the present one in INFO(2), and stops the kernel.
  // Finished factors need one extra value per 2x2 pivot and one per variable without a pivot,
  // hence ntwo and n - npivt. INFO(1) is left to the callers.
  void reportRealShortage() {
    int64_t factors = st_.info(40) + st_.ntwo + (st_.n - st_.npivt);
    int64_t need = std::max(st_.realPeakLive, factors) + (st_.strategy == 4 ? st_.n : 0);
    st_.info(17) = std::max(st_.info(17), need);
    st_.info(2) = st_.la;
    st_.stop = true;
  }

  // Adds a child's packed lower triangle (columns of its m variables x) to
  // the front. The index list is popped with the block, so it is overwritten
  // by the front positions. Each entry goes to the column of the smaller of
  // its two positions; the entries of child column j whose row lands lower
  // in the front go down front column x(j), read in memory order, and the
  // others are gathered row by row of the child, so that they too go down
  // one front column (x(i)) at a time while the child is read across its
  // columns, one cache line serving several rows.
  void addContribution(Ma57Front &front, int64_t m, OneBased<int64_t> x, const double *v) {
    bool ascending = true;
    for (int64_t i = 1; i <= m; ++i) {
      // The lookup replaces variables by positions, so it can be done just once per record. If the
      // positions ascend, each child column maps into one front column and the second pass is not
      // needed.
      x(i) = st_.ppos(x(i));
      ascending = ascending && (i == 1 || x(i) > x(i - 1));
    }
    const double *val = v;
    for (int64_t j = 1; j <= m; ++j) {
      const int64_t xj = x(j);
      double *col = &front.at(xj, xj);
      if (ascending) {
        for (int64_t i = j; i <= m; ++i) col[x(i) - xj] += *val++;
        continue;
      }
      for (int64_t i = j; i <= m; ++i, ++val)
        if (x(i) >= xj) col[x(i) - xj] += *val;
    }
    if (ascending) return;
    // Picks up the entries the first pass skipped. For m = 3 and positions 2, 5, 3, child entry
    // (3,2) belongs to front row 5, column 3: off starts at 2 for (3,1), grows by m - 1 = 2, and
    // v[4] is added there.
    for (int64_t i = 2; i <= m; ++i) {
      const int64_t xi = x(i);
      double *col = &front.at(xi, xi);
      int64_t off = i - 1;  // packed position of (i, 1)
      for (int64_t j = 1; j < i; ++j) {
        if (x(j) > xi) col[x(j) - xi] += v[off];
        off += m - j;
      }
    }
  }

  void assembleAndEliminate() {
    const int64_t nf = p_.nfront;
    Ma57Front front{st_.fact.ptr(st_.apos), nf, p_.nass, 0, 0, idx()};
    // The front's room runs from APOS to the end of the square at FPOS.
    front.limit = front.a + (st_.fpos - st_.apos) + nf * nf;
    front.compact = nf >= kMa57CompactOrder;
    // The fill must follow the setting of compact, since size() is asked for the layout in use,
    // and precede the assembly, which only adds.
    vecDfill_64(st_.zc, front.size(), 0.0, front.a, 1);
    auto list = idx();
    for (int64_t k = 1; k <= p_.own; ++k) {
      int64_t r = list(k);
      int64_t p = p_.positions - p_.own + k;
      int64_t cols = lrow_(p);
      int64_t pr = st_.ppos(r);
      for (int64_t e = 0; e < cols; ++e) {
        int64_t pq = st_.ppos(st_.ifact(st_.inext + e));
        // The front holds just its lower triangle, so the larger position is the row. Repeated
        // entries add up.
        front.at(std::max(pq, pr), std::min(pq, pr)) += st_.fact(st_.rnext + e);
      }
      st_.inext += cols;
      st_.rnext += cols;
      st_.liveReals -= cols;
      st_.liveInts -= cols;
      st_.rinfo(3) += static_cast<double>(cols);
    }
    // Pops the children in the order forChildren visited them. The real and integer stacks move
    // together; if one popped a block the other did not, later blocks would be read with the wrong
    // indices.
    for (int64_t c = 0; c < p_.nstk; ++c) {
      int64_t m = st_.ifact(st_.itop + 1);
      OneBased<int64_t> x = st_.ifact.from(st_.itop + 2);
      addContribution(front, m, x, st_.fact.ptr(st_.rtop + 1));
      int64_t size = m * (m + 1) / 2;
      st_.rinfo(3) += static_cast<double>(size);
      st_.itop += m + 1;
      st_.rtop += size;
      st_.liveInts -= m + 1;
      st_.keptInts -= m + 1;
      st_.liveReals -= size;
      st_.keptReals -= size;
      st_.intStack -= m + 1;
      st_.realStack -= size;
    }
    ma57EliminateFront(st_, front);
    p_.npiv = front.npiv;
    zeroCols_ = front.zeroCols;
    if (st_.stop) return;
    // Fully summed columns left without a pivot are passed up as delays; at the last step there is
    // no parent to take them.
    if (p_.istep != nsteps_) st_.info(23) += p_.nass - p_.npiv;
    // Once the delays exceed the fraction CNTL(5) of n, static pivots are allowed for the
    // following fronts: with n = 1000 and CNTL(5) = 0.1, from the 101st delay on.
    if (cntl_(4) > 0 && static_cast<double>(st_.info(23)) > st_.n * cntl_(5)) st_.lstat = true;
    updateRealPeaks();
    int64_t m = p_.nfront - p_.npiv - zeroCols_;
    int64_t size = m * (m + 1) / 2;
    // This pushes the contribution block and lowers rtop by its size. It must run before
    // ma57PackFactors, which overwrites parts of the front the block is still taken from.
    ma57UpdateContribution(st_, front);
    if (!st_.discarding && p_.npiv >= 1) ma57PackFactors(front);
    if (p_.istep == nsteps_) {
      // Formed on the stack, assembled by nobody.
      st_.rtop += size;
      return;
    }
    st_.liveReals += size;
    st_.keptReals += size;
    st_.realStack += size;
    if (m == 0) return;
  }

  // The peaks count the record about to be pushed (block order m), so that
  // a reported length passes the stacking test.
  void updateIntPeaks(bool last, int64_t m = 0) {
    int64_t extra = last ? st_.iwpos + p_.nfront - 1
                         : st_.iwpos + p_.nfront + st_.n - st_.npivt + 1 + m + 1;
    st_.intPeakLive = std::max(st_.intPeakLive, st_.liveInts + extra);
    st_.intPeakKept = std::max(st_.intPeakKept, st_.keptInts + extra);
  }

  // Pushes the record of the contribution block; false when the kernel must
  // return.
  bool stackRecord(bool resumed) {
    (void)resumed;
    int64_t m = p_.nfront - p_.npiv - zeroCols_;
    updateIntPeaks(false, m);
    // Beyond the m+1 entries of the record, this leaves room after the current list for a
    // two-entry header and n - npivt indices. The next front can't hold more variables than are
    // unpivoted, so buildIndexList needs no check of its own.
    int64_t need = st_.iwpos + p_.nfront + (st_.n - st_.npivt) + 1 + m + 1;
    if (st_.itop < need) {
      compressInts();
      if (st_.itop < need) {
        if (st_.icntl8 != 0) {
          save(2);
          st_.info(1) = 11;
          return false;
        }
        st_.info(1) = -4;
        st_.info(2) = st_.lifact;
        st_.info(18) = st_.intPeakLive;
        st_.stop = true;
        return false;
      }
    }
    // A front that passes nothing up still stacks an empty record: its
    // parent pops one record per child of the assembly tree.
    auto list = idx();
    // Columns set aside as zero go into no record, so no later front sees them; complete gives
    // them unit pivots.
    int64_t b0 = p_.npiv + zeroCols_ + 1;
    // The stack grows downwards, so the indices go in last to first and the length on top of them;
    // read upwards, the record is in front order again, matching the packed block.
    for (int64_t k = p_.nfront; k >= b0; --k) st_.ifact(st_.itop--) = std::llabs(list(k));
    st_.ifact(st_.itop--) = m;
    st_.liveInts += m + 1;
    st_.keptInts += m + 1;
    st_.intStack += m + 1;
    return true;
  }

  // Closes the integer record of the front and moves apos past its packed factors. A front without
  // pivots leaves iwpos unchanged, so the next index list overwrites its own.
  void storeFactors() {
    const int64_t nf = p_.nfront, np = p_.npiv;
    if (np >= 1) {
      ++st_.nblk;
      st_.ifact(st_.iwpos - 2) = nf;
      st_.ifact(st_.iwpos - 1) = np;
      st_.iwpos += nf + 2;
      int64_t values = np * (np + 1) / 2 + np * (nf - np);
      if (st_.discarding) {
        // This equals values: nf = 5 and np = 2 give (10 - 2 + 1) * 2 / 2 = 9, the same as 3 + 6.
        st_.info(40) += (2 * nf - np + 1) * np / 2;
      } else {
        const double *tri = st_.fact.ptr(st_.apos);
        const double *offd = tri + np * (np + 1) / 2;
        int64_t zerosTri = 0, zerosOff = 0, zeroRows = 0;
        for (int64_t k = 0; k < np * (np + 1) / 2; ++k) zerosTri += tri[k] == 0.0;
        for (int64_t k = 0; k < np * (nf - np); ++k) zerosOff += offd[k] == 0.0;
        for (int64_t i = 0; i < nf - np; ++i) {
          bool zero = true;
          for (int64_t k = 0; k < np && zero; ++k) zero = offd[k * (nf - np) + i] == 0.0;
          zeroRows += zero;
        }
        st_.info(32) += zerosTri;
        st_.info(33) += zerosOff;
        st_.info(34) += zeroRows;
        st_.apos += values;
      }
    }
    st_.ifact(st_.iwpos - 2) = 0;
    st_.ifact(st_.iwpos - 1) = 0;
  }

  // Gives every variable without a pivot a 1x1 block of value 1, so that the factors cover all n
  // variables, then writes the header of IFACT and the statistics. Room is checked before anything
  // is written, so a call suspended here can resume with this step alone.
  void complete() {
    auto info = st_.info;
    if (st_.discarding) {
      reportRealShortage();
      info(1) = -3;
      return;
    }
    const int64_t n = st_.n, missing = n - st_.npivt;
    // The last entry used is iwpos - 3, because iwpos already allows for the next two-entry
    // header. Each missing variable adds three integers (two counts and its index) and one real.
    bool intShort = st_.iwpos - 3 + 3 * missing > st_.lifact;
    bool realShort = (st_.apos - 1) + st_.ntwo + missing > st_.la;
    if (intShort || realShort) {
      if (st_.icntl8 != 0) {
        save(3);
        info(1) = realShort ? 10 : 11;
        return;
      }
      if (intShort) {
        info(1) = -4;
        info(2) = st_.lifact;
        info(18) = std::max(st_.iwpos - 3 + 3 * missing, st_.intPeakLive);
        return;
      }
      info(1) = -3;
      info(2) = st_.la;
      int64_t need = std::max(st_.realPeakLive, (st_.apos - 1) + st_.ntwo + missing);
      if (st_.strategy == 4) need = std::max(need, st_.realPeakLive + n);
      info(17) = std::max(info(17), need);
      return;
    }
    if (missing > 0) info(1) = 4;
    // The front positions are no longer needed, so PPOS serves as a flag for "has a pivot".
    for (int64_t v = 1; v <= n; ++v) st_.ppos(v) = 0;
    int64_t rec = 4;
    for (int64_t b = 0; b < st_.nblk; ++b) {
      int64_t ncols = st_.ifact(rec), nrows = st_.ifact(rec + 1);
      for (int64_t k = 1; k <= nrows; ++k) st_.ppos(std::llabs(st_.ifact(rec + 1 + k))) = 1;
      rec += ncols + 2;
    }
    int64_t last = st_.apos - 1;
    for (int64_t v = 1; v <= n; ++v) {
      if (st_.ppos(v) != 0) continue;
      st_.ifact(rec) = 1;
      st_.ifact(rec + 1) = 1;
      st_.ifact(rec + 2) = v;
      rec += 3;
      st_.fact(++last) = 1.0;
      ++st_.nblk;
    }
    // The header names the first place after the diagonal blocks and the last place of the 2x2
    // off-diagonals. It must be complete before ma57FinishFactors, which takes the block count
    // from IFACT(3) and then advances last.
    st_.ifact(1) = last + 1;
    st_.ifact(2) = last + st_.ntwo;
    st_.ifact(3) = st_.nblk;
    info(14) = last;
    ma57FinishFactors(st_.fact.base, &st_.la, st_.ifact.base, &st_.lifact, &last);
    info(15) = info(14) + st_.ntwo;
    info(16) = rec - 1;
    info(17) = st_.realPeakLive;
    info(18) = st_.intPeakLive;
    info(19) = st_.realPeakKept;
    info(20) = st_.intPeakKept;
    info(21) = st_.maxfrt;
    info(22) = st_.ntwo;
    info(24) = st_.neig;
    info(25) = st_.npivt;
    info(28) = st_.ncmpbr;
    info(29) = st_.ncmpbi;
    info(31) = st_.nblk;
    if (st_.strategy == 4 && info(27) >= 1) {
      double biggest = 0;
      for (int64_t v = 1; v <= n; ++v) biggest = std::max(biggest, st_.diag(v));
      st_.rinfo(14) = biggest;
    }
  }

  // The saved state (HOLD) of an interrupted call.
  void save(int64_t kind) {
    auto h = hold_;
    auto info = st_.info;
    h(H_KIND) = kind;
    h(H_NBLK) = st_.nblk;
    h(H_NTWO) = st_.ntwo;
    h(H_DELAYS) = info(23);
    h(H_NCMPBI) = st_.ncmpbi;
    h(H_NEIG) = st_.neig;
    h(H_MAXFRT) = st_.maxfrt;
    h(H_IWPOS) = st_.iwpos;
    h(H_FPOS) = st_.fpos;
    h(H_APOS) = st_.apos;
    h(H_LIVE_REALS) = st_.liveReals;
    h(H_LIVE_INTS) = st_.liveInts;
    h(H_RSTART) = st_.rstart;
    h(H_ISTART) = st_.istart;
    h(H_ITOP) = st_.itop;
    h(H_RTOP) = st_.rtop;
    h(H_IPEAK) = st_.intPeakLive;
    h(H_RPEAK) = st_.realPeakLive;
    h(H_INEXT) = st_.inext;
    h(H_RNEXT) = st_.rnext;
    h(H_NPIVT) = st_.npivt;
    h(H_POSITIONS) = p_.positions;
    h(H_OWN) = p_.own;
    h(H_NFRONT) = p_.nfront;
    h(H_NASS) = p_.nass;
    // One slot serves two counts: kind 1 stops before the children are assembled and needs their
    // number, while kinds 2 and 3 come after the elimination and need the pivots taken.
    h(H_NODE_COUNT) = kind == 1 ? p_.nstk : p_.npiv;
    h(H_ISTEP) = p_.istep;
    h(H_IPEAK_KEPT) = st_.intPeakKept;
    h(H_RPEAK_KEPT) = st_.realPeakKept;
    h(H_KEPT_REALS) = st_.keptReals;
    h(H_KEPT_INTS) = st_.keptInts;
    h(H_REAL_STACK) = st_.realStack;
    h(H_INT_STACK) = st_.intStack;
    h(H_SIGN) = st_.pivotSign;
    h(H_PHASE) = st_.phase;
    h(H_ZEROS_TRI) = info(32);
    h(H_ZEROS_OFF) = info(33);
    h(H_ZERO_ROWS) = info(34);
    h(H_STATIC) = info(35);
    h(H_SPARE) = zeroCols_;
  }

  void restore() {
    auto h = hold_;
    auto info = st_.info;
    int64_t kind = h(H_KIND);
    info(1) = 0;
    st_.ncmpbr = st_.ncmpbi = 0;
    st_.nblk = h(H_NBLK);
    st_.ntwo = h(H_NTWO);
    info(23) = h(H_DELAYS);
    st_.neig = h(H_NEIG);
    st_.maxfrt = h(H_MAXFRT);
    st_.iwpos = h(H_IWPOS);
    st_.fpos = h(H_FPOS);
    st_.apos = h(H_APOS);
    st_.liveReals = h(H_LIVE_REALS);
    st_.liveInts = h(H_LIVE_INTS);
    st_.rstart = h(H_RSTART);
    st_.istart = h(H_ISTART);
    st_.itop = h(H_ITOP);
    st_.rtop = h(H_RTOP);
    st_.intPeakLive = h(H_IPEAK);
    st_.realPeakLive = h(H_RPEAK);
    st_.inext = h(H_INEXT);
    st_.rnext = h(H_RNEXT);
    st_.npivt = h(H_NPIVT);
    p_.positions = h(H_POSITIONS);
    p_.own = h(H_OWN);
    p_.nfront = h(H_NFRONT);
    p_.nass = h(H_NASS);
    if (kind == 1)
      p_.nstk = h(H_NODE_COUNT);
    else
      p_.npiv = h(H_NODE_COUNT);
    p_.istep = h(H_ISTEP);
    st_.intPeakKept = h(H_IPEAK_KEPT);
    st_.realPeakKept = h(H_RPEAK_KEPT);
    st_.keptReals = h(H_KEPT_REALS);
    st_.keptInts = h(H_KEPT_INTS);
    st_.realStack = h(H_REAL_STACK);
    st_.intStack = h(H_INT_STACK);
    st_.pivotSign = h(H_SIGN);
    st_.phase = h(H_PHASE);
    info(32) = h(H_ZEROS_TRI);
    info(33) = h(H_ZEROS_OFF);
    info(34) = h(H_ZERO_ROWS);
    info(35) = h(H_STATIC);
    zeroCols_ = h(H_SPARE);
    // Clearing the kind makes a later call with the same HOLD start afresh, unless this one is
    // suspended again.
    h(H_KIND) = 0;
  }

  Ma57KernelState &st_;
  int64_t expne_;
  OneBased<int64_t> lrow_, perm_, nstk_, node_;
  int64_t nsteps_;
  OneBased<int64_t> hold_;
  double biga_;
  OneBased<double> cntl_;
  OneBased<int64_t> icntl_;
  NodeProgress p_;
  // Zero columns set aside in the current front. They sit right after its pivots, so the
  // contribution block starts at npiv + zeroCols_ + 1.
  int64_t zeroCols_ = 0;
};

}  // namespace

int ma57od_(const int64_t *N, const int64_t *EXPNE, double *FACT, const int64_t *LA,
            int64_t *IFACT, const int64_t *LIFACT, const int64_t *LROW, const int64_t *PERM,
            const int64_t *NSTEPS, const int64_t *NSTK, const int64_t *NODE, double *DIAG,
            double *SCHNAB, int64_t *PPOS, const double *CNTL, const int64_t *ICNTL,
            int64_t *INFO, double *RINFO, int64_t *HOLD, const double *BIGA,
            ZV_context *context) {
  auto icntl = oneBased(ICNTL);
  Ma57KernelState st;
  st.zc = context;
  st.n = *N;
  st.la = *LA;
  st.lifact = *LIFACT;
  st.strategy = icntl(7);
  st.icntl8 = icntl(8);
  // At least 1, because ma57UpdateContribution divides by the block size.
  st.blockSize = std::max<int64_t>(1, icntl(11));
  st.dropZeroColumns = icntl(16);
  // Without a context the negative pivot test is in effect off.
  st.negLimit = context ? context->negPivotLimit : INT32_MAX;
  st.fact = oneBased(FACT);
  st.ifact = oneBased(IFACT);
  st.ppos = oneBased(PPOS);
  st.info = oneBased(INFO);
  st.rinfo = oneBased(RINFO);
  st.diag = oneBased(DIAG);
  st.schnab = oneBased(SCHNAB);
  Kernel kernel(st, *EXPNE, LROW, PERM, *NSTEPS, NSTK, NODE, oneBased(HOLD), *BIGA, CNTL, ICNTL);
  kernel.run();
  return 0;
}
