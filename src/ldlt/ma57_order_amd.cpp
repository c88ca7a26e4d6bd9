// Minimum-degree ordering on the quotient graph: elements absorb their
// predecessors (aggressively when all their variables lie in the new
// element), degrees are approximate external degrees (or exact ones for the
// fixed-ratio dense rule), indistinguishable variables are merged into
// supervariables found by hashing, and dense rows are set aside.
#include <algorithm>
#include <cmath>

#include "ldlt/ma57_ordering.h"

namespace {

// Upper end for the marks in w_. The run and the re-examination restart the marks before wflg_
// comes within the weight still to be processed of this value.
constexpr int64_t MARK_LIMIT = 2139062143;
// A live variable keeps its count of adjacent elements in elen, which is 0 or more, so the
// negative values are free to encode the other states.
constexpr int64_t ELEMENT = -1;   // elen of an element (alive or absorbed)
constexpr int64_t DEAD_VAR = -2;  // elen of a merged or mass-eliminated variable

}  // namespace

// Takes the mean mu and standard deviation sigma of the row lengths. Returns 0, meaning no dense
// rows, unless sigma exceeds mu; that test also keeps sigma + c positive. For mu = 2 and sigma = 4
// the terms are 19, about 5.61 and about 2.00, and the sum is truncated to 26.
int64_t ma57DenseThreshold(double mu, double sigma) {
  if (mu >= sigma) return 0;
  const double c = static_cast<double>(0.01f);
  double t = 9.0 * mu + 1.0 + 0.5 * sigma * std::pow(sigma / (mu + c), 1.5) +
             2.0 * mu * mu / (sigma + c);
  return static_cast<int64_t>(t);
}

namespace {

// Works in place on the caller's arrays. A list in iw_ starts at pe_ and holds elen_ elements
// first, then variables. A negative pe_ names the node that absorbed this one, and nv_ is a
// supervariable's weight, 0 once absorbed. While an element is being formed, a negative nv_ marks
// its members; the order of steps in eliminate depends on that sign.
class QuotientGraphOrdering {
 public:
  QuotientGraphOrdering(int64_t n, int64_t liw, I64View pe, int64_t iwfr, I64View len,
                        I64View iw, I64View nv, const Ma57DegreeWork &wk, Ma57DenseRule rule)
      : n_(n), liw_(liw), pfree_(iwfr), pe_(pe), len_(len), iw_(iw), nv_(nv),
        elen_(wk.elen), last_(wk.last), degree_(wk.degree), head_(wk.head), next_(wk.next),
        w_(wk.w), rule_(rule) {}

  Ma57OrderingStats run() {
    initialise();
    while (nel_ < n_) {
      // Marks grow with the counter, so it is restarted while there is still room for n_ more.
      if (wflg_ > MARK_LIMIT - n_) resetMarks();
      int64_t me = 0;
      // mindeg_ is a lower bound on the degrees in the lists: insertions lower it and only a
      // successful search raises it, so lists below it need no visit.
      for (int64_t d = mindeg_; d < n_; ++d) {
        if (head_(d + 1) != 0) {
          me = head_(d + 1);
          mindeg_ = d;
          break;
        }
      }
      if (me == 0) {
        if (denseHead_ == 0) break;
        // After a re-examination the head carries n_ + 1 only if no variable rejoined the lists or
        // the rejoined ones are used up, so the remaining block can be closed as one root.
        // Otherwise the recount supplies new pivots.
        if (degree_(denseHead_) == n_ + 1) {
          finalRoot();
          break;
        }
        reexamine();
        continue;
      }
      eliminate(me);
    }
    redirectAbsorbed();
    return stats_;
  }

 private:
  // Ordinary degrees stay below n_, so a degree above n_ doubles as the set-aside flag.
  bool isAside(int64_t i) const { return degree_(i) > n_; }
  // An element dies when w_ becomes 0. Marks of live elements must therefore stay nonzero, which
  // is why resetMarks writes 1 and skips zeros.
  bool elementAlive(int64_t e) const { return elen_(e) == ELEMENT && w_(e) != 0 && pe_(e) > 0; }
  bool variableAlive(int64_t i) const { return elen_(i) >= 0 && nv_(i) != 0; }

  // Degree lists: head_(d+1) for d < n; the set-aside variables in one list.
  void insert(int64_t i, int64_t d) {
    // The list is chosen by degree here and again in remove, so degree_(i) must hold the matching
    // value while i is linked. Change it only after remove or before the next insert.
    int64_t &h = d >= n_ ? denseHead_ : head_(d + 1);
    next_(i) = h;
    last_(i) = 0;
    if (h != 0) last_(h) = i;
    h = i;
  }
  void remove(int64_t i) {
    int64_t d = degree_(i);
    int64_t &h = d >= n_ ? denseHead_ : head_(d + 1);
    int64_t nx = next_(i), pv = last_(i);
    if (nx != 0) last_(nx) = pv;
    if (pv != 0)
      next_(pv) = nx;
    else
      h = nx;
  }
  void setAside(int64_t i, int64_t mark) {
    degree_(i) = mark;
    insert(i, n_);
    aside_ += nv_(i) > 0 ? nv_(i) : -nv_(i);
    // The mark n_ + 1 is reserved for variables taken as adjacent to everything left; any other
    // mark clears this flag.
    if (mark != n_ + 1) allAsideFull_ = false;
  }

  void initialise() {
    for (int64_t i = 1; i <= n_; ++i) {
      nv_(i) = 1;
      degree_(i) = len_(i);
      elen_(i) = 0;
      w_(i) = 1;
      next_(i) = last_(i) = 0;
      head_(i) = 0;
    }
    int64_t empty = 0;
    double sum = 0, sumsq = 0;
    for (int64_t i = 1; i <= n_; ++i) {
      if (len_(i) == 0) {
        // A row without entries is ordered at once as a root of its own, and its zero mark keeps
        // it from counting as a live element.
        elen_(i) = ELEMENT;
        pe_(i) = 0;
        w_(i) = 0;
        ++nel_;
        ++empty;
      } else {
        sum += static_cast<double>(len_(i));
        sumsq += static_cast<double>(len_(i)) * static_cast<double>(len_(i));
      }
    }
    int64_t nonEmpty = n_ - empty;
    if (rule_ == Ma57DenseRule::Statistical && nonEmpty > 0) {
      double mu = sum / nonEmpty;
      double sigma = std::sqrt(std::fabs(sumsq / nonEmpty - mu * mu));
      threshold_ = ma57DenseThreshold(mu, sigma);
      if (threshold_ >= n_) threshold_ = 0;
      else if (threshold_ == 0 && mu < sigma) threshold_ = n_;
    }
    bool anyDense = false;
    for (int64_t i = 1; i <= n_; ++i) {
      if (len_(i) == 0) continue;
      if (threshold_ > 0 && (len_(i) + 1 >= threshold_ || len_(i) + 1 >= nonEmpty)) {
        anyDense = true;
        // Ordinary dense rows get at least n_ + 2, since len is at least 1 here, so they cannot be
        // mistaken for full ones. With n_ = 100, a row of length 40 gets 141 and a full row gets
        // 101.
        setAside(i, len_(i) + 1 == nonEmpty ? n_ + 1 : n_ + len_(i) + 1);
      } else {
        insert(i, degree_(i));
        if (degree_(i) < mindeg_) mindeg_ = degree_(i);
      }
    }
    // With nothing set aside at the start, the dense test stays off for the whole run.
    if (!anyDense) threshold_ = 0;
    wflg_ = 2;
  }

  void resetMarks() {
    for (int64_t x = 1; x <= n_; ++x)
      if (w_(x) != 0) w_(x) = 1;
    wflg_ = 2;
  }

  // Moves every live list to the front of IW.
  void compress() {
    // The first entry of a list is parked in pe_ and its place in IW takes -j, so the sweep below
    // can recognise where a live list starts. If list 3 starts at 10 with 7, 8, then pe_(3) = 7
    // and IW(10) = -3.
    for (int64_t j = 1; j <= n_; ++j) {
      bool live = variableAlive(j) || elementAlive(j);
      if (!live || len_(j) == 0 || pe_(j) <= 0) continue;
      int64_t p = pe_(j);
      pe_(j) = iw_(p);
      iw_(p) = -j;
    }
    int64_t src = 1, dst = 1;
    while (src < pfree_) {
      int64_t j = -iw_(src);
      if (j <= 0) {
        ++src;
        continue;
      }
      // dst does not overtake src, so lists can be copied downwards in place. Positive entries
      // found outside a live list are leftovers and are skipped.
      iw_(dst) = pe_(j);
      pe_(j) = dst;
      ++dst;
      ++src;
      for (int64_t k = 1; k < len_(j); ++k) iw_(dst++) = iw_(src++);
    }
    pfree_ = dst;
    ++stats_.compressions;
  }

  void addToElement(int64_t i, int64_t *degme) {
    // The sign flip admits a variable once even if several absorbed elements contain it. Zero
    // weights are absorbed variables, and the pivot itself is already negative.
    int64_t nvi = nv_(i);
    if (nvi <= 0) return;
    *degme += nvi;
    nv_(i) = -nvi;
    iw_(pfree_++) = i;
    if (!isAside(i)) remove(i);
  }

  void eliminate(int64_t me) {
    remove(me);
    int64_t elenme = elen_(me);
    int64_t nvpiv = nv_(me);
    nel_ += nvpiv;
    nv_(me) = -nvpiv;
    int64_t degme = 0;
    int64_t pme1, pme2;
    // With no adjacent elements, the new element is just the filtered variable list of me. It can
    // overwrite that list because the write position does not pass the read position, so no free
    // space is needed.
    if (elenme == 0) {
      pme1 = pe_(me);
      pme2 = pme1 - 1;
      for (int64_t p = pe_(me); p < pe_(me) + len_(me); ++p) {
        int64_t i = iw_(p);
        int64_t nvi = nv_(i);
        if (nvi <= 0) continue;
        degme += nvi;
        nv_(i) = -nvi;
        iw_(++pme2) = i;
        if (!isAside(i)) remove(i);
      }
    } else {
      // Upper bound on the new list, capped at n_ because a variable enters once. The test below
      // asks whether the last position, pfree_ + bound - 1, would pass liw_.
      int64_t bound = len_(me) - elenme;
      for (int64_t k = 0; k < elenme; ++k) {
        int64_t e = iw_(pe_(me) + k);
        if (elementAlive(e)) bound += len_(e);
      }
      bound = std::min(bound, n_);
      // Must come before pme1 and pe_(me) are read, since compression moves lists and changes
      // pfree_. The pivot's list moves too, because a negative nv_ still counts as alive.
      if (pfree_ + bound > liw_ + 1) compress();
      pme1 = pfree_;
      int64_t p = pe_(me);
      for (int64_t k = 0; k < elenme; ++k) {
        int64_t e = iw_(p++);
        if (!elementAlive(e)) continue;
        for (int64_t q = pe_(e); q < pe_(e) + len_(e); ++q) addToElement(iw_(q), &degme);
        pe_(e) = -me;
        w_(e) = 0;
      }
      for (int64_t q = p; q < pe_(me) + len_(me); ++q) addToElement(iw_(q), &degme);
      pme2 = pfree_ - 1;
    }
    degree_(me) = degme;
    pe_(me) = pme1;
    len_(me) = pme2 - pme1 + 1;
    elen_(me) = ELEMENT;
    w_(me) = 1;

    scanElements(pme1, pme2);
    updateDegrees(me, pme1, pme2, &degme, &nvpiv);
    // The scan left marks of at most wflg_ + lemax_, so this step makes them all old before the
    // supervariable search sets new ones.
    wflg_ += lemax_ + 1;
    detectSupervariables(pme1, pme2);
    finishElement(me, pme1, pme2, degme, nvpiv);
  }

  // w(e) - wflg = |Le \ Lme| for every element adjacent to the new one.
  void scanElements(int64_t pme1, int64_t pme2) {
    for (int64_t p = pme1; p <= pme2; ++p) {
      int64_t i = iw_(p);
      if (isAside(i) || nv_(i) >= 0) continue;
      int64_t nvi = -nv_(i);
      // The first member met sets the mark from the element's degree, later ones subtract their
      // weight. With wflg_ = 10, degree 7 and members of weight 2 and 3, the mark goes 15, then
      // 12, leaving 2 outside.
      int64_t wnvi = wflg_ - nvi;
      for (int64_t q = pe_(i); q < pe_(i) + elen_(i); ++q) {
        int64_t e = iw_(q);
        int64_t we = w_(e);
        if (we >= wflg_)
          we -= nvi;
        else if (we != 0)
          we = degree_(e) + wnvi;
        w_(e) = we;
      }
    }
  }

  void updateDegrees(int64_t me, int64_t pme1, int64_t pme2, int64_t *degme, int64_t *nvpiv) {
    const int64_t hashMod = std::max<int64_t>(1, n_ - 1);
    for (int64_t p = pme1; p <= pme2; ++p) {
      int64_t i = iw_(p);
      if (isAside(i) || nv_(i) >= 0) continue;
      int64_t p1 = pe_(i), p2 = p1 + elen_(i) - 1, pn = p1;
      int64_t deg = 0, hash = 0;
      for (int64_t q = p1; q <= p2; ++q) {
        int64_t e = iw_(q);
        int64_t we = w_(e);
        if (we == 0) continue;
        int64_t dext = we - wflg_;
        // Elements with weight outside the new one stay in the list. One with nothing outside is
        // absorbed into me even though it was not adjacent to the pivot.
        if (dext > 0) {
          deg += dext;
          iw_(pn++) = e;
          hash += e;
        } else {
          pe_(e) = -me;
          w_(e) = 0;
        }
      }
      // The extra one counts me, which is put at the head of the list below.
      elen_(i) = pn - p1 + 1;
      int64_t p3 = pn;
      for (int64_t q = p2 + 1; q < p1 + len_(i); ++q) {
        int64_t j = iw_(q);
        int64_t nvj = nv_(j);
        if (nvj <= 0) continue;
        deg += nvj;
        iw_(pn++) = j;
        hash += j;
      }
      // Adjacent to nothing but me, so i can be eliminated together with the pivot: its weight
      // moves from the border to the pivot block.
      if (elen_(i) == 1 && p3 == pn) {
        int64_t nvi = -nv_(i);
        pe_(i) = -me;
        *degme -= nvi;
        *nvpiv += nvi;
        nel_ += nvi;
        nv_(i) = 0;
        elen_(i) = DEAD_VAR;
      } else {
        // Only the part outside the new element is stored here. finishElement adds the rest,
        // because degme may still shrink through later mass eliminations in this loop.
        degree_(i) = std::min(degree_(i), deg);
        // Makes room for me at the head: e1 e2 v1 v2 becomes me e2 e1 v2 v1. The extra slot exists
        // because i's old list held me or an element just absorbed into it, and that entry was
        // dropped.
        iw_(pn) = iw_(p3);
        iw_(p3) = iw_(p1);
        iw_(p1) = me;
        len_(i) = pn - p1 + 1;
        // last_ is free to hold the hash while i is out of the degree lists; insert overwrites it
        // later.
        last_(i) = hash % hashMod;
      }
    }
  }

  void detectSupervariables(int64_t pme1, int64_t pme2) {
    // Candidates first, sorted by hash and index.
    int64_t cnt = 0;
    for (int64_t p = pme1; p <= pme2; ++p) {
      int64_t i = iw_(p);
      if (nv_(i) < 0 && !isAside(i)) {
        // A swap, so set-aside and absorbed members move behind the candidates without being lost
        // from the element's list.
        iw_(p) = iw_(pme1 + cnt);
        iw_(pme1 + cnt) = i;
        ++cnt;
      }
    }
    int64_t *base = iw_.ptr(pme1);
    std::sort(base, base + cnt, [this](int64_t a, int64_t b) {
      return last_(a) != last_(b) ? last_(a) < last_(b) : a < b;
    });
    for (int64_t a = 0; a < cnt; ++a) {
      int64_t i = base[a];
      if (nv_(i) == 0) continue;
      int64_t ln = len_(i), eln = elen_(i);
      bool marked = false;
      for (int64_t b = a + 1; b < cnt && last_(base[b]) == last_(i); ++b) {
        int64_t j = base[b];
        if (nv_(j) == 0 || len_(j) != ln || elen_(j) != eln) continue;
        if (!marked) {
          // Comparison skips the first entry, which is me in both lists. Entries are distinct, so
          // equal lengths and elen_ with all of j's entries marked mean identical lists.
          for (int64_t q = pe_(i) + 1; q < pe_(i) + ln; ++q) w_(iw_(q)) = wflg_;
          marked = true;
        }
        bool same = true;
        for (int64_t q = pe_(j) + 1; q < pe_(j) + ln && same; ++q) same = w_(iw_(q)) == wflg_;
        if (!same) continue;
        pe_(j) = -i;
        // Both weights are still negative here, so -2 and -3 combine to -5.
        nv_(i) += nv_(j);
        nv_(j) = 0;
        elen_(j) = DEAD_VAR;
      }
      if (marked) ++wflg_;
    }
  }

  void finishElement(int64_t me, int64_t pme1, int64_t pme2, int64_t degme, int64_t nvpiv) {
    int64_t nleft = n_ - nel_;
    int64_t p = pme1;
    for (int64_t q = pme1; q <= pme2; ++q) {
      int64_t i = iw_(q);
      int64_t nvi = -nv_(i);
      if (nvi <= 0) continue;
      // Restores the positive weight and closes the gaps left by absorbed members. The degree is
      // capped by what is left outside i: with stored part 3, degme 6, weight 2 and nleft 8 it is
      // min(7, 6) = 6.
      nv_(i) = nvi;
      iw_(p++) = i;
      if (isAside(i)) continue;
      int64_t deg = std::min(degree_(i) + degme - nvi, nleft - nvi);
      if (asideByThreshold(i, deg, nvi, nleft)) continue;
      degree_(i) = deg;
      insert(i, deg);
      if (deg < mindeg_) mindeg_ = deg;
    }
    // Only a list ending at the free pointer can return its unused tail; one built in place
    // usually lies elsewhere.
    if (pme1 == pfree_ - (pme2 - pme1 + 1)) pfree_ = p;
    len_(me) = p - pme1;
    degree_(me) = degme;
    // For an eliminated pivot nv_ becomes the front order, pivots plus border, and no longer the
    // supervariable weight.
    nv_(me) = nvpiv + degme;
    if (len_(me) == 0) {
      pe_(me) = 0;
      w_(me) = 0;
    }
    lemax_ = std::max(lemax_, degme);
  }

  // Dense-row test for a member of the new element with external degree deg.
  bool asideByThreshold(int64_t i, int64_t deg, int64_t nvi, int64_t nleft) {
    if (threshold_ <= 0) return false;
    // Counts i's own weight, so dp == nleft means that i reaches everything not yet eliminated.
    int64_t dp = deg + nvi;
    bool full = dp == nleft && elen_(i) <= 2 && allAsideFull_;
    if (threshold_ == n_) {
      if (!full) return false;
      setAside(i, n_ + 1);
      return true;
    }
    if (dp < threshold_ && dp != nleft) return false;
    setAside(i, full ? n_ + 1 : n_ + dp + 1);
    return true;
  }

  // The live representative of a list entry (0 when none).
  int64_t resolve(int64_t x) const {
    while (x > 0) {
      if (variableAlive(x) || elementAlive(x)) return x;
      // A dead node that was not absorbed is a finished root, so the entry leads nowhere.
      // Otherwise the chain is followed: a variable merged into 3, with 3 absorbed by element 9,
      // resolves to 9.
      if (pe_(x) >= 0) return 0;
      x = -pe_(x);
    }
    return 0;
  }

  // Only set-aside variables remain: recompute their degrees; those not
  // adjacent to all the others rejoin the degree lists.
  void reexamine() {
    ++stats_.passes;
    // No ordinary variable is left at this point, so the set-aside weight is the whole remaining
    // problem.
    int64_t f = aside_;
    if (wflg_ >= MARK_LIMIT - f) resetMarks();
    double sum = 0, sumsq = 0;
    int64_t rejoined = 0;
    int64_t v = denseHead_;
    while (v != 0) {
      // Read before v is relinked. Reinsertion puts v at the head of a list, so the walk does not
      // meet it again.
      int64_t nextV = next_(v);
      int64_t deg = rebuildAndCount(v);
      double wt = static_cast<double>(nv_(v));
      if (deg + nv_(v) < f) {
        remove(v);
        degree_(v) = deg;
        insert(v, deg);
        if (deg < mindeg_) mindeg_ = deg;
        rejoined += nv_(v);
        sum += wt * deg;
        sumsq += wt * deg * deg;
      } else {
        remove(v);
        degree_(v) = n_ + 1;
        insert(v, n_);
        sum += wt * f;
        sumsq += wt * f * f;
      }
      v = nextV;
    }
    double mu = sum / f;
    double sigma = std::sqrt(std::fabs(sumsq / f - mu * mu));
    threshold_ = ma57DenseThreshold(mu, sigma);
    if (threshold_ >= f) threshold_ = 0;
    aside_ = f - rejoined;
    allAsideFull_ = true;
    // The recount marked with the current counter; the next step must see
    // those marks as old.
    ++wflg_;
  }

  // Rewrites the list of v with live, distinct entries (elements first) and
  // returns its degree in the current quotient graph (at least 1).
  int64_t rebuildAndCount(int64_t v) {
    // The lists of set-aside variables were skipped by the degree updates and may name dead nodes.
    // Several old entries can resolve to the same live one, which the marks reduce to one.
    ++wflg_;
    w_(v) = wflg_;
    int64_t p1 = pe_(v), stop = p1 + len_(v);
    int64_t pn = p1;
    for (int64_t q = p1; q < stop; ++q) {
      int64_t x = resolve(iw_(q));
      if (x == 0 || x == v || w_(x) == wflg_) continue;
      w_(x) = wflg_;
      iw_(pn++) = x;
    }
    int64_t ne = p1;
    for (int64_t q = p1; q < pn; ++q) {
      if (elen_(iw_(q)) == ELEMENT) std::swap(iw_(q), iw_(ne++));
    }
    len_(v) = pn - p1;
    elen_(v) = ne - p1;
    int64_t deg = 0;
    for (int64_t q = ne; q < pn; ++q) deg += nv_(iw_(q));
    for (int64_t q = p1; q < ne; ++q) {
      int64_t e = iw_(q);
      // Variables counted directly above already carry the mark, so overlaps between elements and
      // the variable list add their weight once.
      for (int64_t r = pe_(e); r < pe_(e) + len_(e); ++r) {
        int64_t y = iw_(r);
        if (!variableAlive(y) || w_(y) == wflg_) continue;
        w_(y) = wflg_;
        deg += nv_(y);
      }
    }
    return std::max<int64_t>(deg, 1);
  }

  // All remaining set-aside variables become one root; every live element its child.
  void finalRoot() {
    const int64_t principal = denseHead_;
    int64_t f = 0;
    for (int64_t i = 1; i <= n_; ++i) {
      if (variableAlive(i) && isAside(i)) f += nv_(i);
    }
    for (int64_t e = 1; e <= n_; ++e)
      if (elementAlive(e)) pe_(e) = -principal;
    for (int64_t i = 1; i <= n_; ++i) {
      if (!variableAlive(i) || i == principal || !isAside(i)) continue;
      pe_(i) = -principal;
      nv_(i) = 0;
      elen_(i) = DEAD_VAR;
    }
    pe_(principal) = 0;
    // The root has no border, so its front order is the total weight of the block. Setting nel_ to
    // n_ below ends the main loop.
    nv_(principal) = f;
    elen_(principal) = ELEMENT;
    w_(principal) = 0;
    nel_ = n_;
  }

  // Absorbed variables point straight at their principal variable.
  void redirectAbsorbed() {
    for (int64_t i = 1; i <= n_; ++i) {
      if (nv_(i) != 0) continue;
      // First finds the principal r, the first node with nonzero nv_, then rewrites the path. For
      // 7 -> 4 -> 2 with nv_(2) nonzero, both pe_(7) and pe_(4) become -2.
      int64_t r = -pe_(i);
      while (nv_(r) == 0) r = -pe_(r);
      int64_t x = i;
      while (nv_(x) == 0 && x != r) {
        int64_t nx = -pe_(x);
        pe_(x) = -r;
        x = nx;
      }
    }
  }

  int64_t n_, liw_, pfree_;
  I64View pe_, len_, iw_, nv_, elen_, last_, degree_, head_, next_, w_;
  Ma57DenseRule rule_;
  // nel_ is the eliminated weight, wflg_ the current mark and lemax_ the largest element degree so
  // far, which bounds how far scan marks rise above wflg_.
  int64_t nel_ = 0, wflg_ = 2, mindeg_ = INT64_MAX, lemax_ = 0;
  int64_t denseHead_ = 0, aside_ = 0, threshold_ = 0;
  bool allAsideFull_ = true;
  Ma57OrderingStats stats_;
};

}  // namespace

// Overwrites its inputs. On return nv is 0 for absorbed variables and the front order for pivots,
// while pe holds the negated parent or principal, or 0 at a root.
Ma57OrderingStats ma57ApproxMinDegree(int64_t n, int64_t liw, I64View pe, int64_t iwfr,
                                      I64View len, I64View iw, I64View nv,
                                      const Ma57DegreeWork &work, Ma57DenseRule rule) {
  QuotientGraphOrdering ordering(n, liw, pe, iwfr, len, iw, nv, work, rule);
  return ordering.run();
}
