// The odd-cycle search: separation graph edges, the double cover, shortest
// paths against a binary-heap Dijkstra, cycles and their cuts.
#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <random>

#include "cuts/zerohalf_odd_cycles.h"
#include "support/test_support.h"
#include "zerohalf_test_support.h"

namespace {

using zhtest::Row;
using zhtest::System;

// The graph is built in the constructor body because it needs the parity system that the base
// class provides. The loop over the cases asserts graphStatus before it runs a check.
struct Searched : zhtest::Prepared {
  Searched(ZV_context *zc, const System &s) : Prepared(zc, s) {
    graphStatus = ZEROHALFbuildSepGraph(zc, parity, flat.ilp(), &graph);
  }
  ZEROHALFsepGraph graph;
  int graphStatus = 0;
};

// The cycles through node a of a searched system's graph.
struct CyclesThrough {
  // The cover and the work space both derive from the finished graph, so they come before the
  // search. The cover is passed by pointer because the search keeps its distances and predecessors
  // in it.
  CyclesThrough(ZV_context *zc, Searched &s, int32_t a) {
    ZEROHALFbuildDoubleCover(zc, s.graph, &cover);
    ZEROHALFcycleWorkInit(zc, s.graph, s.parity, &work);
    ZEROHALFshortestOddCycles(zc, a, s.graph, &cover, &work, &cycles);
  }
  ZEROHALFdoubleCover cover;
  ZEROHALFcycleWork work;
  ZEROHALFcycleList cycles;
};

// x0 + 2 x1 <= 2 at (0.7, 0.55): one odd column with slack 0.2, and x0's
// odd bound 1 lies 0.3 away. Copies of it side by side for `copies` > 1.
System oddColumnRow(int32_t copies) {
  // Copy k owns columns 2k and 2k + 1 and shares none with another copy, so each contributes a
  // separate cut x_2k + x_2k+1 <= 1.
  System s;
  for (int32_t k = 0; k < copies; ++k) {
    s.lower.insert(s.lower.end(), {0, 0});
    s.upper.insert(s.upper.end(), {1, 3});
    s.point.insert(s.point.end(), {0.7, 0.55});
    s.rows.push_back(Row{{2 * k, 2 * k + 1}, {1, 2}, 'L', 2});
  }
  return s;
}

struct CycleCase {
  const char *name;
  System system;
  std::function<void(ZV_context *, Searched &)> check;
};

TEST(ZeroHalfOddCycles, CasesOfTheGraphAndTheSearch) {
  zvtest::ContextFixture ctx;
  // x0 + x1 <= 2, x0 + x1 - x2 <= 1 and -x0 + x1 + x3 <= 1 at
  // (0.75, 0.5, 0.875, 0.875) all give an even edge x0-x1: 0.75, 0.75, 0.5.
  const Row pairA{{0, 1}, {1, 1}, 'L', 2};
  // The slack is 1 - 0.375 = 0.625, and weakening x2 with its odd bound 1 adds 0.125 and turns the
  // odd right-hand side even. That makes 0.75, the same as the plain slack of pairA.
  const Row pairB{{0, 1, 2}, {1, 1, -1}, 'L', 1};
  // Here the slack is 0.375, and x3 <= 1 adds 0.125, which gives the lighter 0.5.
  const Row pairC{{0, 1, 3}, {-1, 1, 1}, 'L', 1};
  const std::vector<int32_t> lo4{0, 0, 0, 0}, up4{1, 1, 1, 1};
  // All these values are multiples of 1/8 and exact in binary, so the ties are real ties and the
  // weights can be compared with ==.
  const std::vector<double> x4{0.75, 0.5, 0.875, 0.875};
  // The row and weight are captured by value because the returned check runs after this call has
  // ended.
  auto evenPairEdge = [](int32_t row, double weight) {
    return [row, weight](ZV_context *, Searched &s) {
      // The nodes are given larger first here and smaller first elsewhere; the last argument
      // selects the even edge. A result of -1 means that there is no such edge.
      const int32_t e = ZEROHALFfindEdge(s.graph, 1, 0, 0);
      ASSERT_GE(e, 0);
      EXPECT_EQ(s.graph.edgeList[e].row, row);
      EXPECT_EQ(s.graph.edgeList[e].weight, weight);
    };
  };
  const std::vector<CycleCase> cases = {
      {"one odd column and its other-parity bound: a cycle of weight 0.5, cut violation 0.25", oddColumnRow(1),
       [](ZV_context *zc, Searched &s) {
         const CyclesThrough through(zc, s, 0);
         ASSERT_EQ(through.cycles.count, 1);
         // The cycle leaves x0 by the row (0.2) and returns by x0 <= 1 (0.3). Arc lengths are
         // weights scaled and truncated to integers, hence the wide tolerance.
         EXPECT_NEAR(through.cycles.weight[0], 0.5, 2e-4);
         ZEROHALFcutList list;
         ZEROHALFoddCycleSearch(zc, s.parity, s.flat.ilp(), &list);
         const std::vector<zhtest::Cut> cuts = zhtest::cutsOf(list);
         ASSERT_EQ(cuts.size(), 1u);
         EXPECT_EQ(cuts[0].cols, (std::vector<int32_t>{0, 1}));  // x0 + x1 <= 1
         EXPECT_EQ(cuts[0].coefs, (std::vector<int32_t>{1, 1}));
         EXPECT_EQ(cuts[0].rhs, 1);
         // The activity at the point is 0.7 + 0.55 = 1.25 against 1, which equals (1 - 0.5) / 2
         // from the cycle weight.
         EXPECT_NEAR(cuts[0].violation, 0.25, 1e-12);
         // Only model rows are listed; the bound x0 <= 1 used in the cycle is not.
         EXPECT_EQ(cuts[0].rows, (std::vector<int32_t>{0}));
       }},
      {"three odd columns with one of class -1: no edge for the pair that needs it",
       {{0, 0, -3}, {1, 1, 4}, {{{0, 1, 2}, {1, 1, 1}, 'L', 3}}, {0.9, 0.9, 0.5}},
       [](ZV_context *, Searched &s) {
         // To leave just x0 and x1, the row would have to be weakened at x2, whose bounds are both
         // 3.5 away, so neither parity has an edge.
         EXPECT_EQ(ZEROHALFfindEdge(s.graph, 0, 1, 0), -1);
         EXPECT_EQ(ZEROHALFfindEdge(s.graph, 0, 1, 1), -1);
         const int32_t e = ZEROHALFfindEdge(s.graph, 0, 2, 0);  // x1 weakened with its odd bound
         ASSERT_GE(e, 0);
         EXPECT_EQ(s.graph.edgeList[e].row, 0);
         // The slack is 3 - 2.3 = 0.7, and x1 <= 1 adds 0.1.
         EXPECT_NEAR(s.graph.edgeList[e].weight, 0.8, 1e-12);
       }},
      {"two edges on a pair and parity with equal weights: the first stays", {lo4, up4, {pairA, pairB}, x4},
       evenPairEdge(0, 0.75)},
      {"... and in the other order", {lo4, up4, {pairB, pairA}, x4}, evenPairEdge(0, 0.75)},
      {"a lighter edge replaces the stored one", {lo4, up4, {pairA, pairB, pairC}, x4}, evenPairEdge(2, 0.5)},
      {"a cycle of weight exactly 1.0 is formed but keeps no cut",
       {{0, 0}, {1, 3}, {{{0, 1}, {1, 2}, 'L', 2}}, {0.5, 0.5}},
       [](ZV_context *zc, Searched &s) {
         const CyclesThrough through(zc, s, 0);
         ASSERT_GE(through.cycles.count, 1);
         // The slack 0.5 and the distance 0.5 to x0 <= 1 add up to 1.0, where the violation (1 -
         // 1) / 2 vanishes.
         EXPECT_EQ(through.cycles.weight[0], 1.0);
         ZEROHALFcutList list;
         ZEROHALFoddCycleSearch(zc, s.parity, s.flat.ilp(), &list);
         EXPECT_EQ(list.count, 0);
       }},
      {"at 100 cuts no further node is searched", oddColumnRow(150),
       [](ZV_context *zc, Searched &s) {
         ZEROHALFcutList list;
         // Nodes x_k, y_k per copy: the 100th cut comes from x_99, node 198.
         EXPECT_EQ(ZEROHALFoddCycleSearch(zc, s.parity, s.flat.ilp(), &list), 199);
         // Two nodes for each of the 150 copies and one more that all bounds share. The second
         // column of a copy has only an even edge of weight 0.55, so a cycle through it weighs
         // more than 1 and gives no cut.
         EXPECT_EQ(s.graph.nodes, 301);
         const std::vector<zhtest::Cut> cuts = zhtest::cutsOf(list);
         ASSERT_EQ(cuts.size(), 100u);
         for (int32_t k = 0; k < 100; ++k) EXPECT_EQ(cuts[k].cols, (std::vector<int32_t>{2 * k, 2 * k + 1}));
       }},
  };
  for (const CycleCase &c : cases) {
    SCOPED_TRACE(c.name);
    Searched searched(ctx.get(), c.system);
    ASSERT_EQ(searched.graphStatus, 0);
    c.check(ctx.get(), searched);
  }
}

// Record 2k's arcs first, then 2k+1's; by other node, even edge before odd;
// an odd edge crosses between the copies.
TEST(ZeroHalfOddCycles, DoubleCoverArcOrder) {
  zvtest::ContextFixture ctx;
  Searched s(ctx.get(), oddColumnRow(1));
  // Edges: x0-B even (the row, 0.2), x0-B odd (x0 <= 1, 0.3), x1-B even (x1 >= 0, 0.55).
  ASSERT_EQ(s.graph.edges, 3);
  ZEROHALFdoubleCover cover;
  ZEROHALFbuildDoubleCover(ctx.get(), s.graph, &cover);
  ASSERT_EQ(cover.records, 6);
  // Node i has the records 2i and 2i + 1, so x0 has 0 and 1, x1 has 2 and 3, and B has 4 and 5. An
  // even edge keeps the copy, as in 0 to 4 and 1 to 5, and an odd one switches it, as in 0 to 5
  // and 1 to 4. Each of the three edges yields four arcs, twelve in total.
  const std::vector<std::vector<int32_t>> heads = {{4, 5}, {5, 4}, {4}, {5}, {0, 1, 2}, {1, 0, 3}};
  for (int32_t r = 0; r < 6; ++r) {
    std::vector<int32_t> got;
    for (int64_t p = cover.firstArc[r]; p < cover.firstArc[r + 1]; ++p) got.push_back(cover.arcs[p].head);
    EXPECT_EQ(got, heads[r]) << "record " << r;
  }
  const int32_t rowEdge = ZEROHALFfindEdge(s.graph, 0, 2, 0);
  ASSERT_GE(rowEdge, 0);
  EXPECT_EQ(s.graph.edgeList[rowEdge].row, 0);  // lighter than x0 >= 0 (0.7)
  EXPECT_EQ(cover.arcs[cover.firstArc[0]].length,
            static_cast<int32_t>(s.graph.edgeList[rowEdge].weight * kZhLengthScale));
}

// Distances of the bucket queue equal those of a binary-heap Dijkstra on
// random double covers (zero and longest arcs included), with and without a
// distance limit; every predecessor lies on a shortest path.
TEST(ZeroHalfOddCycles, ShortestPathsMatchABinaryHeapDijkstra) {
  zvtest::ContextFixture ctx;
  std::mt19937 gen(77);
  for (int trial = 0; trial < 60; ++trial) {
    const int32_t records = 2 * std::uniform_int_distribution<int>(1, 60)(gen);
    ZEROHALFdoubleCover cover;
    cover.records = records;
    // The extra entry closes the arc range of the last record, which is read as firstArc[r] up to
    // firstArc[r + 1].
    cover.firstArc.resize(ctx.get(), records + 1);
    cover.distance.resize(ctx.get(), records);
    cover.shortestArc.resize(ctx.get(), records);
    cover.predecessor.resize(ctx.get(), records);
    cover.predecessorEdge.resize(ctx.get(), records);
    std::vector<ZEROHALFarc> arcs;
    for (int32_t r = 0; r < records; ++r) {
      cover.firstArc[r] = static_cast<int64_t>(arcs.size());
      const int degree = std::uniform_int_distribution<int>(0, 6)(gen);
      // Starts at the longest length an arc can have, so the minimum below is right and a record
      // without arcs still has a valid value.
      cover.shortestArc[r] = kZhLengthScale;
      for (int k = 0; k < degree; ++k) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(gen);
        // One draw in ten is forced to zero and one in ten to the maximum, the two ends of the
        // range that a bucket queue has to handle.
        const int32_t length = kind == 0 ? 0 : kind == 1 ? kZhLengthScale
                                                         : std::uniform_int_distribution<int>(0, kZhLengthScale)(gen);
        arcs.push_back(ZEROHALFarc{length, std::uniform_int_distribution<int>(0, records - 1)(gen)});
        cover.shortestArc[r] = std::min(cover.shortestArc[r], length);
      }
    }
    cover.firstArc[records] = static_cast<int64_t>(arcs.size());
    cover.arcs.resize(ctx.get(), static_cast<int64_t>(arcs.size()));
    cover.arcEdge.resize(ctx.get(), static_cast<int64_t>(arcs.size()));
    std::copy(arcs.begin(), arcs.end(), cover.arcs.data());
    const int32_t source = std::uniform_int_distribution<int>(0, records - 1)(gen);

    std::vector<int64_t> dist(records, INT64_MAX);
    using Item = std::pair<int64_t, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    dist[source] = 0;
    heap.push({0, source});
    while (!heap.empty()) {
      const auto [d, r] = heap.top();
      heap.pop();
      // An improved record is pushed again instead of being updated in the heap, so outdated
      // entries are skipped here.
      if (d > dist[r]) continue;
      for (int64_t p = cover.firstArc[r]; p < cover.firstArc[r + 1]; ++p) {
        const int64_t nd = d + arcs[p].length;
        if (nd < dist[arcs[p].head]) {
          dist[arcs[p].head] = nd;
          heap.push({nd, arcs[p].head});
        }
      }
    }
    // Several shortest paths can tie, so any predecessor that reaches the exact distance is
    // accepted. The source must be its own predecessor.
    auto checkRecord = [&](int32_t r) {
      const int32_t q = cover.predecessor[r];
      ASSERT_EQ(cover.distance[r], dist[r]) << "trial " << trial << " record " << r;
      if (r == source) {
        EXPECT_EQ(q, source);
        return;
      }
      bool onShortestPath = false;
      ASSERT_GE(q, 0);
      for (int64_t p = cover.firstArc[q]; p < cover.firstArc[q + 1]; ++p) {
        onShortestPath = onShortestPath || (arcs[p].head == r && dist[q] + arcs[p].length == dist[r]);
      }
      EXPECT_TRUE(onShortestPath);
    };
    // The first limit amounts to none. The same cover serves every run, so each call has to start
    // from fresh distances and predecessors.
    for (const int32_t limit : {kZhUnreachedDistance, 10001}) {
      ZEROHALFshortestPaths(ctx.get(), &cover, source, kZhLengthScale, limit, false);
      for (int32_t r = 0; r < records; ++r) {
        if (dist[r] < limit) {
          checkRecord(r);
          continue;
        }
        // At or beyond the limit the search may stop early. A distance left there need not be
        // exact, but it must not fall below the limit.
        EXPECT_GE(cover.distance[r], limit);  // tentative or unreached
        if (cover.distance[r] == kZhUnreachedDistance) {
          EXPECT_EQ(cover.predecessor[r], -1);
        }
      }
    }
    // Pairs only: every pair of copies (but the source's) below the limit is
    // exact, every other pair adds up to at least the limit.
    constexpr int64_t kLimit = 10001;
    ZEROHALFshortestPaths(ctx.get(), &cover, source, kZhLengthScale, kLimit, true);
    for (int32_t r = 0; r < records; r += 2) {
      // As r is even, the xor is 0 or 1 exactly when r and the source belong to the same pair: for
      // source 7, r = 6 gives 1 and is skipped, while r = 4 gives 3.
      if ((r ^ source) <= 1) continue;
      // The single comparisons come first because an unreached record holds INT64_MAX, and adding
      // two of those would overflow.
      if (dist[r] < kLimit && dist[r + 1] < kLimit && dist[r] + dist[r + 1] < kLimit) {
        checkRecord(r);
        checkRecord(r + 1);
      } else {
        // Widened before adding, since the sum of two large 32-bit distances might not fit.
        EXPECT_GE(int64_t{cover.distance[r]} + cover.distance[r + 1], kLimit);
      }
    }
  }
}

}  // namespace
