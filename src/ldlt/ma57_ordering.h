// Pivot orderings of the MA57 analysis. Each ends with the two tree vectors
// PE (0 for a root, -(parent principal) for a principal variable,
// -(principal) for an absorbed variable) and NV (0 for an absorbed variable,
// the front size for a principal one). Positions are 1-based.
#pragma once

#include <cstdint>

#include "ldlt/one_based.h"

using I64View = OneBased<int64_t>;

// Adjacency lists of the off-diagonal pattern: list of v at
// IW(IPE(v) .. IPE(v)+LEN(v)-1), laid out from IW(1), IWFR the first free
// position. Out-of-range entries are counted in INFO(3) (INFO(1) = 1);
// repeated neighbours are dropped and counted in INFO(4) (INFO(1) += 2).
void ma57BuildAdjacency(int64_t n, int64_t ne, const int32_t *irn, const int32_t *jcn,
                        I64View iw, I64View ipe, I64View len, I64View flag, int64_t *iwfr,
                        I64View info);

// How the minimum-degree core treats dense rows.
enum class Ma57DenseRule {
  None,        // approximate degrees, nothing set aside
  Statistical, // approximate degrees, dense rows found from the mean and deviation
};

// Dense-row threshold from the mean mu and deviation sigma of the row
// lengths; 0 when mu >= sigma (no dense rows).
int64_t ma57DenseThreshold(double mu, double sigma);

// Work vectors of the minimum-degree core, N entries each (HEAD holds the
// lists of degrees 0..N-1).
struct Ma57DegreeWork {
  I64View elen, last, degree, head, next, w;
};

struct Ma57OrderingStats {
  int64_t compressions = 0;
  int64_t passes = 0;  // re-examinations of the set-aside variables
};

// Minimum-degree ordering on the quotient graph held in IW (length liw) with
// list starts PE and lengths LEN from ma57BuildAdjacency; PE and NV are the
// tree vectors on exit.
Ma57OrderingStats ma57ApproxMinDegree(int64_t n, int64_t liw, I64View pe, int64_t iwfr,
                                      I64View len, I64View iw, I64View nv,
                                      const Ma57DegreeWork &work, Ma57DenseRule rule);

// Ordering 3: the adjacency lists of the MA27 minimum degree, each behind a
// length word (IPE(v) = 0 for an empty list) in IW of length liw; entries
// out of range are counted in INFO(2) (INFO(1) = 1), repeated neighbours
// dropped. count, fill and flag are work vectors of N.
void ma57BuildGraphForMinDegree(int64_t n, int64_t ne, const int32_t *irn, const int32_t *jcn, I64View iw,
                                int64_t liw, I64View ipe, I64View count, I64View fill, I64View flag,
                                int64_t *iwfr, I64View info);

// Work vectors of ordering 3, N entries each (HEAD holds the lists of
// degrees 1..N).
struct Ma57MinDegreeWork {
  I64View flag, next, prev, head, degree;
};

// Ordering 3: the MA27 exact minimum degree on those lists, its dense set
// taken at the nearest integer to (N - eliminated) x denseRatio. IPE becomes
// the link vector (0 root, -j under j) and NV the front sizes; returns the
// number of compressions of IW.
int64_t ma57MinDegree(int64_t n, I64View iw, int64_t liw, I64View ipe, int64_t iwfr, I64View nv,
                      const Ma57MinDegreeWork &work, double denseRatio);

// Given-order path: lists of each variable's entries (a length word in front,
// IPE(v) = 0 for an empty list) built from the positions pos(i); entries out
// of range are zeroed in the caller's arrays (INFO(3), INFO(1) = 1) and
// repeated entries counted in INFO(4) (INFO(1) += 2).
void ma57StructFromOrder(int64_t n, int64_t ne, int32_t *irn, int32_t *jcn, I64View pos,
                         I64View iw, I64View ipe, I64View count, I64View flag, int64_t *iwfr,
                         I64View info);
// Symbolic elimination in the order pos: IPE becomes PE and NV the front
// sizes; work needs 4N entries. Returns the number of compressions of IW.
int64_t ma57TreeFromOrder(int64_t n, I64View ipe, I64View iw, int64_t liw, int64_t iwfr,
                          I64View pos, I64View work, I64View nv, I64View flag);
