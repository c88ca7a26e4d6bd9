// Fill-reducing orderings of a symmetric sparsity pattern for the sparse
// solver stand-ins: approximate minimum degree (SuiteSparse AMD) or nested
// dissection (METIS_NodeND), both computed on the symmetrised graph of the
// pattern (entries of either triangle, diagonal, repeats and entries out of
// range ignored). Outcome: a FillStatus code; on any failure the position
// array holds the identity, so a caller always has a valid order.
#pragma once

#include <cstdint>
#include <vector>

enum class FillOrdering { MinimumDegree, NestedDissection };

enum class FillStatus { Ok = 0, OutOfMemory = -1, LibraryFailure = -2 };

// Adjacency of the symmetrised graph: the neighbours of v (0-based) are
// adj[start[v] .. start[v+1]), ascending, without v itself or repeats.
struct SymmetricGraph {
  int32_t n = 0;
  std::vector<int32_t> start, adj;
};

// Graph of a pattern held as compressed rows or columns: the entries of line
// v are index[ptr[v] - base .. ptr[v+1] - base), every index counted from
// base. Lines with a broken pointer range contribute nothing.
FillStatus buildSymmetricGraph(int32_t n, const int64_t *ptr, const int64_t *index, int base,
                               SymmetricGraph *graph);
FillStatus buildSymmetricGraph(int32_t n, const int32_t *ptr, const int32_t *index, int base,
                               SymmetricGraph *graph);

// position[v] = 0-based elimination position of variable v.
FillStatus orderGraph(const SymmetricGraph &graph, FillOrdering kind, int32_t *position);
