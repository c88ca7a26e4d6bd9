// The index set and the index map: their edge cases and random operation
// sequences against the standard containers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "minlp/heuristics/localsearch/index_map.h"
#include "minlp/heuristics/localsearch/index_set.h"
#include "minlp/heuristics/localsearch/local_search_moves.h"

namespace {

using zorvan::CoupledVariableCoeff;
using zorvan::IndexMap;
using zorvan::IndexSet;

// list and positions are inverse permutations; the members are the first count.
template <typename Container, typename Key>
testing::AssertionResult consistent(const Container &list, const std::vector<std::int64_t> &positions, Key key) {
  // One direction is enough: if the entry at positions[i] has key i for every i, no two indices
  // share a position, so with a list as long as positions the two are inverse to each other. The
  // member count is not looked at here.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (key(list[positions[i]]) != static_cast<std::int64_t>(i)) {
      return testing::AssertionFailure() << "index " << i << " is not at its position " << positions[i];
    }
  }
  return testing::AssertionSuccess();
}

// In a set the list entry is itself the index, so the key is the identity.
testing::AssertionResult consistent(const IndexSet &s) {
  return consistent(s.list, s.positions, [](std::int64_t v) { return v; });
}

// Compares keys only; the stored values are left to the tests.
template <typename V>
testing::AssertionResult consistent(const IndexMap<V> &m) {
  return consistent(m.entries, m.positions, [](const typename IndexMap<V>::Entry &e) { return e.key; });
}

TEST(IndexSet, InsertingAMemberAgainChangesNothing) {
  IndexSet s(6);
  // insert returns 1 for a new member and 0 for one already there, so the results can be summed as
  // a change in count.
  EXPECT_EQ(s.insert(4), 1);
  EXPECT_EQ(s.insert(1), 1);
  const IndexSet before = s;
  EXPECT_EQ(s.insert(4), 0);
  EXPECT_EQ(s.insert(1), 0);
  EXPECT_EQ(s.list, before.list);
  EXPECT_EQ(s.positions, before.positions);
  EXPECT_EQ(s.count, 2);
}

TEST(IndexSet, RemovingTheLastMemberMovesNothingElse) {
  IndexSet s(6);
  // Inserted in the order 3, 0, 5, the members fill places 0 to 2, so 5 is last and its removal
  // needs no exchange with another entry.
  for (std::int64_t i : {3, 0, 5}) s.insert(i);
  const std::vector<std::int64_t> list = s.list;
  s.remove(5);
  EXPECT_EQ(s.list, list);
  EXPECT_EQ(s.count, 2);
  s.remove(5);  // no member: nothing
  EXPECT_EQ(s.count, 2);
  EXPECT_TRUE(consistent(s));
}

TEST(IndexSet, EmptyingLeavesEveryIndexAbsentAndTheSetReusable) {
  IndexSet s(5);
  for (std::int64_t i : {2, 4, 0}) s.insert(i);
  s.clear();
  for (std::int64_t i = 0; i < 5; ++i) EXPECT_FALSE(s.contains(i)) << i;
  EXPECT_EQ(s.begin(), s.end());
  // The first insertion after clear has to land at the front again, which shows that the count
  // went back to 0.
  EXPECT_EQ(s.insert(4), 1);
  EXPECT_EQ(*s.begin(), 4);
  EXPECT_TRUE(consistent(s));
}

TEST(IndexMap, EmptyingMakesEveryKeyReadTheDefault) {
  // A default of 7 rather than 0 tells a real default read from a merely zeroed value.
  IndexMap<std::int64_t> m(5, 7);
  m.set(1, 3);
  m.set(4, -2);
  m.clear();
  for (std::int64_t k = 0; k < 5; ++k) {
    EXPECT_FALSE(m.contains(k)) << k;
    EXPECT_EQ(m.get(k), 7) << k;
  }
  EXPECT_EQ(m.begin(), m.end());
}

TEST(IndexMap, AKeySetToTheDefaultAndBackSitsAtTheEnd) {
  IndexMap<std::pair<std::int64_t, std::int64_t>> m(6, {-1, -1});
  m.set(1, {5, -1});
  m.set(3, {6, 7});
  m.set(4, {8, -1});
  // Setting the default removes the key: the size falls from 3 to 2. Key 1 had the first place;
  // set again it has to come back at entry 2, behind keys 3 and 4, whose values must survive the
  // move.
  m.set(1, {-1, -1});
  EXPECT_FALSE(m.contains(1));
  EXPECT_EQ(m.size, 2);
  m.set(1, {9, 10});
  ASSERT_EQ(m.size, 3);
  EXPECT_EQ(m.entries[2].key, 1);
  EXPECT_EQ(m.get(1), std::make_pair(std::int64_t{9}, std::int64_t{10}));
  EXPECT_EQ(m.get(3), std::make_pair(std::int64_t{6}, std::int64_t{7}));
  EXPECT_EQ(m.get(4), std::make_pair(std::int64_t{8}, std::int64_t{-1}));
  EXPECT_TRUE(consistent(m));
}

TEST(IndexMap, ANaNComponentIsStoredNeverTakenForTheDefault) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  IndexMap<CoupledVariableCoeff> m(4, CoupledVariableCoeff{});
  // NaN compares unequal to everything, so this value differs from the default and has to be
  // stored. The next set moves the NaN to another component, so that one component alone is not
  // what keeps the entry.
  m.set(2, CoupledVariableCoeff{0.0, nan, 0.0});
  EXPECT_TRUE(m.contains(2));
  EXPECT_TRUE(std::isnan(m.get(2).square));
  m.set(2, CoupledVariableCoeff{nan, 0.0, 0.0});  // still no default: stays, updated
  EXPECT_EQ(m.size, 1);
  EXPECT_TRUE(std::isnan(m.get(2).linear));
  m.set(2, CoupledVariableCoeff{});
  EXPECT_FALSE(m.contains(2));
}

// Random insertions, removals, updates and emptyings against std::set and std::map.
TEST(IndexContainers, RandomOperationsAgreeWithStandardContainers) {
  // With just 12 indices and 400 steps, repeated insertions and removals of absent indices come up
  // often.
  constexpr std::int64_t kSize = 12;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    IndexSet s(kSize);
    IndexMap<std::int64_t> m(kSize, 0);
    std::set<std::int64_t> reference_set;
    std::map<std::int64_t, std::int64_t> reference_map;
    for (int step = 0; step < 400; ++step) {
      const auto k = static_cast<std::int64_t>(rng() % kSize);
      // Of the 20 values, 0 empties, 1 to 9 insert and set, and 10 to 19 remove, so the containers
      // both grow and shrink between emptyings.
      const auto op = rng() % 20;
      if (op == 0) {
        s.clear();
        m.clear();
        reference_set.clear();
        reference_map.clear();
      } else if (op < 10) {
        EXPECT_EQ(s.insert(k), reference_set.insert(k).second ? 1 : 0);
        const auto v = static_cast<std::int64_t>(rng() % 4);  // 0 is the default
        m.set(k, v);
        // Setting the default is a removal in the map, so the reference erases the key instead of
        // storing 0.
        if (v == 0) {
          reference_map.erase(k);
        } else {
          reference_map[k] = v;
        }
      } else {
        s.remove(k);
        reference_set.erase(k);
        m.set(k, 0);
        reference_map.erase(k);
      }
      // ASSERT ends the test at the first divergence; later steps would only repeat it.
      ASSERT_TRUE(consistent(s));
      ASSERT_TRUE(consistent(m));
      // Compared as sets, because removals may change the order of the members in the list.
      ASSERT_EQ(std::set<std::int64_t>(s.begin(), s.end()), reference_set);
      std::map<std::int64_t, std::int64_t> present;
      for (const auto &e : m) present[e.key] = e.value;
      ASSERT_EQ(present, reference_map);
      for (std::int64_t i = 0; i < kSize; ++i) {
        // The count test comes first because operator[] would insert a missing key into the
        // reference.
        ASSERT_EQ(m.get(i), reference_map.count(i) != 0 ? reference_map[i] : 0);
      }
    }
  }
}

}  // namespace
