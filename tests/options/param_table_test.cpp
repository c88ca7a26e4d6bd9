/*
 * Guards the static option table: its order and counts, the consistency of every row, the constant
 * names and the lookup maps built over it. Most tests walk the whole table and check rules that
 * hold for each row, while short lists pin chosen rows to exact values. A row added, removed or
 * retyped therefore needs the fixed counts here changed along with it. The type of a row decides
 * which member of its part is read, so the checks branch on the type first.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cstring>
#include <set>
#include <string>

#include "options/param_table.h"

namespace {

// Searches linearly by exact name, so it depends neither on the sort order nor on the lookup
// functions. An unknown name records a failure and returns the first row, which keeps the
// reference valid and lets the test go on.
const ParamDef &row(const char *name) {
  for (const ParamDef &r : paramTable) {
    if (std::strcmp(r.name, name) == 0) return r;
  }
  ADD_FAILURE() << "no row " << name;
  return paramTable[0];
}

std::string upper(const char *text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A null text counts as length 0 and fails at n > 1, before text[n - 1] or text[0] is read. The
// text must start with a capital, end in a full stop and hold no line break.
bool isOneSentence(const char *text) {
  const size_t n = text == nullptr ? 0 : std::strlen(text);
  return n > 1 && text[n - 1] == '.' && std::strchr(text, '\n') == nullptr &&
         std::isupper(static_cast<unsigned char>(text[0]));
}

TEST(ParamTable, RowsAreSortedAndCounted) {
  ASSERT_EQ(paramCount, 233);
  EXPECT_STREQ(paramTable[0].name, "act_lpalg");
  EXPECT_EQ(paramTable[0].id, 1109);
  EXPECT_STREQ(paramTable[paramCount - 1].name, "xtol_iters");
  EXPECT_EQ(paramTable[paramCount - 1].id, 1094);
  // The comparison is strict, so two rows with the same name fail as well as two in the wrong
  // order.
  for (int32_t r = 1; r < paramCount; ++r) {
    EXPECT_LT(std::strcmp(paramTable[r - 1].name, paramTable[r].name), 0) << paramTable[r].name;
  }
  // Byte order puts '_' (0x5f) before lower-case letters.
  EXPECT_LT(&row("blas_numthreads"), &row("blasoption"));
  // row returns references into paramTable, so comparing addresses compares positions in the
  // table.
  EXPECT_LT(&row("mip_cut_strategy"), &row("mip_cutfactor"));

  int byType[5] = {};
  int internal = 0;
  int noImportance = 0;
  for (const ParamDef &r : paramTable) {
    // These two checks must stop the test on failure, since the type is used as an index into
    // byType on the next step.
    ASSERT_GE(r.type, PARAM_INTEGER);
    ASSERT_LE(r.type, PARAM_BITSET);
    ++byType[r.type];
    internal += (r.flags & PARAM_INTERNAL) != 0;
    noImportance +=
        (r.flags & (PARAM_IMPORTANCE_1 | PARAM_IMPORTANCE_2 | PARAM_IMPORTANCE_3)) == 0;
  }
  // The five type counts add up to the row count: 41 + 54 + 11 + 124 + 3 = 233.
  EXPECT_EQ(byType[PARAM_INTEGER], 41);
  EXPECT_EQ(byType[PARAM_FLOAT], 54);
  EXPECT_EQ(byType[PARAM_STRING], 11);
  EXPECT_EQ(byType[PARAM_ENUM], 124);
  EXPECT_EQ(byType[PARAM_BITSET], 3);
  EXPECT_EQ(internal, 25);
  EXPECT_EQ(paramCount - internal, 208);
  EXPECT_EQ(noImportance, 22);
}

// Integer and float rows: no bounds, a minimum, or both; the default inside them.
template <typename Part>
void expectDefaultWithinBounds(const Part &p) {
  // A maximum without a minimum is not an accepted combination. Bounds are compared only when
  // their flag is set, so minValue and maxValue carry no meaning without it.
  EXPECT_TRUE(p.boundFlags == 0 || p.boundFlags == PARAM_HAS_MIN ||
              p.boundFlags == (PARAM_HAS_MIN | PARAM_HAS_MAX));
  if (p.boundFlags & PARAM_HAS_MIN) {
    EXPECT_GE(p.defaultValue, p.minValue);
  }
  if (p.boundFlags & PARAM_HAS_MAX) {
    EXPECT_LE(p.defaultValue, p.maxValue);
  }
}

TEST(ParamTable, DefaultsLieWithinBoundsAndValueLists) {
  for (const ParamDef &r : paramTable) {
    SCOPED_TRACE(r.name);
    switch (r.type) {
      case PARAM_INTEGER:
        expectDefaultWithinBounds(r.part.i);
        break;
      case PARAM_FLOAT:
        expectDefaultWithinBounds(r.part.f);
        break;
      case PARAM_STRING:
        EXPECT_EQ(r.part.s.defaultText, nullptr);
        break;
      case PARAM_ENUM:
      case PARAM_BITSET: {
        const ParamListPart &p = r.part.list;
        // An empty value list ends the test here, because the checks below need at least one
        // entry.
        ASSERT_GT(p.numValues, 0);
        std::set<std::string> names;
        std::set<int32_t> values;
        int32_t allBits = 0;
        for (int32_t v = 0; v < p.numValues; ++v) {
          const ParamValueDef &e = p.values[v];
          // insert reports false for a repeat, so names and values must each be unique within one
          // list; other lists may reuse them.
          EXPECT_TRUE(names.insert(e.name).second) << e.name;
          EXPECT_TRUE(values.insert(e.value).second) << e.name;
          EXPECT_TRUE(e.hidden == 0 || e.hidden == 1);
          EXPECT_TRUE(isOneSentence(e.description)) << e.name;
          EXPECT_EQ(std::strncmp(e.apiName, "ZV_", 3), 0) << e.apiName;
          if (r.type == PARAM_BITSET) {
            EXPECT_GT(e.value, 0);
            // Clearing the lowest set bit must leave nothing: 4 & 3 is 0, while 6 & 5 is 4 and
            // fails. Zero would pass this test, which is why the value is first required to be
            // positive.
            EXPECT_EQ(e.value & (e.value - 1), 0) << "one bit per entry: " << e.name;
            allBits |= e.value;
          }
        }
        // defaultItem has two meanings: for an enum it is an index into values, for a bitset it is
        // a mask of entry values.
        if (r.type == PARAM_ENUM) {
          EXPECT_GE(p.defaultItem, 0);
          EXPECT_LT(p.defaultItem, p.numValues);
          // The EXPECT checks above don't stop the test, so the range is tested again before it is
          // used as an index.
          if (p.defaultItem >= 0 && p.defaultItem < p.numValues) {
            EXPECT_EQ(p.values[p.defaultItem].hidden, 0) << "a hidden default";
          }
        } else {
          // With entries 1, 2 and 4, allBits is 7: a default of 5 passes and 8 fails. A default of
          // 0, no bit set, is allowed.
          EXPECT_EQ(p.defaultItem & ~allBits, 0) << "default mask has unknown bits";
        }
        break;
      }
    }
  }
}

TEST(ParamTable, RowsAreWellFormed) {
  const uint32_t importance = PARAM_IMPORTANCE_1 | PARAM_IMPORTANCE_2 | PARAM_IMPORTANCE_3;
  std::set<int32_t> slots;
  for (const ParamDef &r : paramTable) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(isOneSentence(r.description));
    EXPECT_EQ(std::strncmp(r.apiName, "ZV_PARAM_", 9), 0);
    // Flags may use only the lowest 17 bits; a new flag above them needs this mask widened.
    EXPECT_EQ(r.flags & ~0x1ffffu, 0u);
    const uint32_t imp = r.flags & importance;
    // Zero passes too, since a row may have no importance bit at all.
    EXPECT_EQ(imp & (imp - 1), 0u) << "at most one importance bit";
    // Slots must not repeat. Together with the size check after the loop, this gives as many
    // distinct slots as OPTION_SLOT_COUNT, so a slot left without a row is noticed.
    EXPECT_TRUE(slots.insert(r.slot).second);
    EXPECT_STREQ(optionSlotName[r.slot], r.name);
  }
  EXPECT_EQ(slots.size(), static_cast<size_t>(OPTION_SLOT_COUNT));
}

TEST(ParamTable, ConstantNamesFollowTheRuleWithTheirExceptions) {
  int exceptions = 0;
  // The rule is the prefix plus the option name in upper case; each row that differs adds one. A
  // new row that breaks the rule changes the count, so exceptions have to be entered deliberately.
  for (const ParamDef &r : paramTable) exceptions += ("ZV_PARAM_" + upper(r.name)) != r.apiName;
  EXPECT_EQ(exceptions, 39);

  // Samples of the exceptions, with numthreads as one that follows the rule.
  const struct {
    const char *option;
    const char *apiName;
  } options[] = {
      {"ms_enable", "ZV_PARAM_MULTISTART"},
      {"mip_heuristic_maxit", "ZV_PARAM_MIP_HEUR_MAXIT"},
      {"mip_heuristic_diving", "ZV_PARAM_MIP_HEUR_DIVING"},
      {"presolveop_substitution_relfeasincr", "ZV_PARAM_PRESOLVEOP_SUBSTITUION_REL_FEAS_INCR"},
      {"presolve_dbg", "ZV_PARAM_PRESOLVEDEBUG"},
      {"mip_maxsepcons", "ZV_PARAM_MIP_MAX_SEPCONS"},
      {"numthreads", "ZV_PARAM_NUMTHREADS"},
  };
  for (const auto &c : options) EXPECT_STREQ(row(c.option).apiName, c.apiName);

  const struct {
    const char *option;
    const char *value;
    const char *apiName;
  } values[] = {
      {"nlp_algorithm", "auto", "ZV_ALG_AUTOMATIC"},
      {"nlp_algorithm", "sqp", "ZV_ALG_ACT_SQP"},
      {"nlp_algorithm", "initpt", "ZV_ALG_INITPT"},
      {"mip_knapsack", "none", "ZV_MIP_KNAPSACK_NO"},
      {"presolve_level", "level2", "ZV_PRESOLVE_LEVEL_2"},
      {"presolveop_bigm", "no", "ZV_PRESOLVEOP_BIGM_OFF"},
      {"mip_reduced_cost_fix", "hardcheck", "ZV_REDUCED_COST_FIX_HARD_CHECK"},
      {"derivcheck_type", "central", "ZV_DERIVCHECK_CENTRAL"},
      {"derivcheck_terminate", "error", "ZV_DERIVCHECK_STOPERROR"},
      {"mip_heuristic_strategy", "basic", "ZV_MIP_HEUR_STRATEGY_BASIC"},
      {"mip_node_nlpalg", "multi", "ZV_MIP_NODEALG_MULTI"},
      {"mip_method", "BB", "ZV_MIP_METHOD_BB"},
      {"outlev_internal", "clp_lp", "ZV_OUTLEV_INTERNAL_CLP_PROB"},
      {"outlev", "iter_10", "ZV_OUTLEV_ITER_10"},
      {"scale", "no", "ZV_SCALE_NEVER"},
  };
  for (const auto &c : values) {
    const ParamListPart &list = row(c.option).part.list;
    const ParamValueDef *found = nullptr;
    for (int32_t v = 0; v < list.numValues; ++v) {
      if (std::strcmp(list.values[v].name, c.value) == 0) found = &list.values[v];
    }
    // Stops before the null pointer would be read, and names the option and value that were not
    // found.
    ASSERT_NE(found, nullptr) << c.option << " " << c.value;
    EXPECT_STREQ(found->apiName, c.apiName);
  }
}

TEST(ParamTable, HiddenEntriesAndFlags) {
  // Entries are checked by position, so reordering this list breaks the test even if its contents
  // stay the same.
  const ParamListPart &alg = row("nlp_algorithm").part.list;
  ASSERT_EQ(alg.numValues, 9);
  EXPECT_EQ(alg.values[0].value, -2);
  EXPECT_EQ(alg.values[0].hidden, 1);
  EXPECT_EQ(alg.values[1].hidden, 1);
  EXPECT_EQ(alg.values[2].hidden, 0);
  EXPECT_EQ(row("mip_branchrule").part.list.values[4].hidden, 1);  // less_frac

  EXPECT_EQ(row("mip_numthreads").flags,
            PARAM_TAG_MIP | PARAM_TAG_PARALLELISM | PARAM_IMPORTANCE_1);
  EXPECT_EQ(row("al_method").flags, PARAM_TAG_AUGLAG | PARAM_IMPORTANCE_1 | PARAM_INTERNAL);
  EXPECT_EQ(row("simplex_maxit").flags, PARAM_INTERNAL);
  EXPECT_EQ(row("act_lpdumpmps").flags, 0u);
  EXPECT_EQ(row("outlev").flags, PARAM_TAG_OUTPUT | PARAM_IMPORTANCE_1);

  // Strictly rising bits mean that no flag bit has two words.
  for (int32_t w = 1; w < paramFlagWordCount; ++w) {
    EXPECT_LT(paramFlagWords[w - 1].bit, paramFlagWords[w].bit);
  }
  EXPECT_STREQ(paramTypeName(PARAM_BITSET), "bitset");
  // A number past the last type gives null rather than a placeholder text.
  EXPECT_EQ(paramTypeName(5), nullptr);
}

TEST(ParamTable, DefaultsAsIntAndDouble) {
  // Each reader answers only for its own kind of row and gives 0 otherwise: outlev reads as 2 and
  // 0.0, bar_maxmu as 0 and 1e16, and the string option outdir as zero from both.
  const struct {
    const char *option;
    int32_t asInt;
    double asDouble;
  } cases[] = {
      {"outlev", 2, 0.0},
      {"act_lppenalty", 1, 0.0},  // the value of the default entry, not its index 0
      {"ms_terminate", 4, 0.0},
      {"act_qppenalty", -1, 0.0},
      {"mip_reduced_cost_fix", 1, 0.0},
      {"outlev_internal", 0, 0.0},
      {"numthreads", -1, 0.0},
      {"mip_strong_candlim", 128, 0.0},
      {"fstopval", 0, DBL_MAX},
      {"bar_maxmu", 0, 1e16},
      {"act_lpfeastol", 0, 1e-8},
      {"outdir", 0, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(paramDefaultInt(&row(c.option)), c.asInt);
    EXPECT_EQ(paramDefaultDouble(&row(c.option)), c.asDouble);
  }

  // A default flagged "auto" reads as zero.
  const ParamDef autoInt(1, "ZV_PARAM_X", "x", "X.",
                         {PARAM_INTEGER, ParamIntPart{7, PARAM_AUTO_DEFAULT, 0, 0}}, 0, 0);
  const ParamDef autoFloat(1, "ZV_PARAM_X", "x", "X.",
                           {PARAM_FLOAT, ParamFloatPart{7.5, PARAM_AUTO_DEFAULT, 0, 0}}, 0, 0);
  // The stored defaults 7 and 7.5 are nonzero on purpose, so a reader that ignored the flag would
  // be caught.
  EXPECT_EQ(paramDefaultInt(&autoInt), 0);
  EXPECT_EQ(paramDefaultDouble(&autoFloat), 0.0);
}

TEST(ParamTable, IdAndSlotMapsPointAtTheirRows) {
  const int32_t *byId = paramIdMap();
  const int32_t *bySlot = paramSlotMap();
  int filled = 0;
  // The maps hold the row index plus one, so row 0 is stored as 1 and 0 is left to mean "no row".
  // The id map is valid up to and including paramMaxId.
  for (int32_t id = 0; id <= paramMaxId; ++id) filled += byId[id] != 0;
  // Equal counts mean that the map has no entries beyond those the next loop checks, and that no
  // two rows share an id.
  EXPECT_EQ(filled, paramCount);
  for (int32_t r = 0; r < paramCount; ++r) {
    EXPECT_EQ(byId[paramTable[r].id], r + 1);
    EXPECT_EQ(bySlot[paramTable[r].slot], r + 1);
  }
}

}  // namespace
