// Codes shared by the cut code: the family of a cut (what produced it), its
// scope of validity, and the per-family statistics record the separators of
// every node keep in the mixed-integer context. Plain data only: the context
// record embeds the statistics.
#pragma once

#include <cstdint>

// What produced a cut; 0 until a separator sets it.
enum CUTSfamily : int32_t {
  CUTS_FAMILY_NONE = 0,
  CUTS_FAMILY_KNAPSACK = 2,  // knapsack cover
  CUTS_FAMILY_ZERO_HALF = 3,
  CUTS_FAMILY_GOMORY = 4,
  CUTS_FAMILY_CLIQUE = 5,
  CUTS_FAMILY_MIR = 6,  // mixed-integer rounding
  CUTS_FAMILY_LIFT_PROJECT = 7,
};

// Where a cut is valid; 0 until set.
enum CUTSscope : int32_t {
  CUTS_SCOPE_NONE = 0,
  CUTS_SCOPE_LOCAL = 1,   // in the subtree of the node where it was found
  CUTS_SCOPE_GLOBAL = 2,  // everywhere
};

// The statistics records of a context, in their fixed order.
enum CUTSstatsRecord : int32_t {
  CUTS_STATS_KNAPSACK = 0,
  CUTS_STATS_ZERO_HALF = 1,
  CUTS_STATS_CLIQUE = 2,
  CUTS_STATS_MIR = 3,
  CUTS_STATS_LIFT_PROJECT = 4,
  CUTS_STATS_GOMORY = 5,
  CUTS_STATS_RECORDS = 6,
};

// One family's counts and its node-skipping state. Node tasks on several
// threads share these records: update them only through cuts/family_stats.h.
struct CUTSfamilyStats {
  int32_t cutsAtRoot;   // rows derived at the root
  int32_t cutsAdded;    // cuts added to pools
  int32_t calls;        // tree separation calls
  double spare;         // carried and reset with the record; nothing writes it
  int32_t skipCounter;  // nodes skipped since the last separation
  int32_t skipPeriod;   // nodes to skip between separations
};

// The record index of a family code, -1 for a code without a record.
inline int32_t CUTSfamilyRecord(int32_t family) {
  switch (family) {
    case CUTS_FAMILY_KNAPSACK: return CUTS_STATS_KNAPSACK;
    case CUTS_FAMILY_ZERO_HALF: return CUTS_STATS_ZERO_HALF;
    case CUTS_FAMILY_CLIQUE: return CUTS_STATS_CLIQUE;
    case CUTS_FAMILY_MIR: return CUTS_STATS_MIR;
    case CUTS_FAMILY_LIFT_PROJECT: return CUTS_STATS_LIFT_PROJECT;
    case CUTS_FAMILY_GOMORY: return CUTS_STATS_GOMORY;
    default: return -1;
  }
}
