/*
 * Checks how an option row is looked up by id and by name, including retired ids and names that
 * print a notice and may forward to a successor row. Hand-written cases pin the exact results and
 * texts; loops over the two tables of retired entries then hold each entry to the same rule. A
 * lookup with a context may print into the active OutputCapture, while one with a null context
 * prints nothing, so the tests use the latter to fetch expected rows.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

#include "options/param_table.h"
#include "support/test_support.h"

namespace {

std::string upper(const char *text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Builds the expected notice from the retired id and its successor row, so the loop over the table
// needs no literal texts. newRow is dereferenced and must not be null.
std::string retiredIdWarning(int32_t oldId, const ParamDef *newRow, int32_t newId) {
  return "WARNING:  Option id '" + std::to_string(oldId) + "' is deprecated, please use '" +
         newRow->apiName + "' (value " + std::to_string(newId) + ").\n";
}

// Gives a missing row a printable name, so a wrong result shows up readably in the failure
// message.
const char *nameOf(const ParamDef *r) { return r == nullptr ? "(none)" : r->name; }

TEST(ParamLookup, ById) {
  const struct {
    // The notice and the result are independent: 3001 warns and yields a row, 1018 warns and
    // yields none. Ids such as 0, -1 and 999 yield none silently.
    int32_t id;
    const char *expected;  // null: no row
    const char *warning;
  } cases[] = {
      {1003, "nlp_algorithm", ""},
      {2018, "mip_root_nlpalg", ""},
      {2032, "mip_node_nlpalg", ""},
      {0, nullptr, ""},
      {-1, nullptr, ""},
      {999, nullptr, ""},
      {4018, nullptr, ""},
      {INT_MIN, nullptr, ""},
      {INT_MAX, nullptr, ""},
      {3001, "numthreads",
       "WARNING:  Option id '3001' is deprecated, please use 'ZV_PARAM_NUMTHREADS' (value 1133).\n"},
      {1018, nullptr,
       "WARNING:  Option id '1018' is deprecated, please use 'ZV_PARAM_HONORBNDS' (value 1002).\n"},
      {1036, "maxtime",
       "WARNING:  Option id '1036' is deprecated, please use 'ZV_PARAM_MAXTIME' (value 1163).\n"},
  };
  zvtest::ContextFixture zc;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    zvtest::OutputCapture out(zc.get());
    const ParamDef *found = paramRowById(zc.get(), c.id);
    EXPECT_STREQ(nameOf(found), c.expected == nullptr ? "(none)" : c.expected);
    EXPECT_EQ(out.text(), c.warning);
    // Without a context the answer is the same and nothing can be printed.
    EXPECT_EQ(paramRowById(nullptr, c.id), found);
  }
}

TEST(ParamLookup, EveryRetiredIdMapsAsItsEntrySays) {
  zvtest::ContextFixture zc;
  for (const DeprecatedParamId &retired : deprecatedParamIds) {
    SCOPED_TRACE(retired.oldId);
    // A map entry of 0 means that no row has this id, so a retired id can't shadow a live one.
    EXPECT_EQ(paramIdMap()[retired.oldId], 0) << "a retired id that still has a row";
    zvtest::OutputCapture out(zc.get());
    // The null context keeps this helper lookup from printing into the capture that is already
    // open.
    const ParamDef *newRow = paramRowById(nullptr, retired.newId);
    ASSERT_NE(newRow, nullptr);
    // Only useNew equal to 1 hands back the successor; the notice is expected in either case.
    EXPECT_EQ(paramRowById(zc.get(), retired.oldId), retired.useNew == 1 ? newRow : nullptr);
    EXPECT_EQ(out.text(), retiredIdWarning(retired.oldId, newRow, retired.newId));
  }
}

TEST(ParamLookup, ByNameFindsEveryRowExactly) {
  for (const ParamDef &r : paramTable) {
    EXPECT_EQ(findParamRowByName(nullptr, r.name), &r) << r.name;
  }
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  // Near misses of live names: wrong case, a trailing space, a cut-off name, one with extra
  // letters. Live names match exactly, and a miss prints nothing.
  for (const char *missing : {"", "NUMTHREADS", "Outlev", "numthreads ", "act_lpal", "a", "zzz",
                              "xtol_iters_x", "mip_cut"}) {
    EXPECT_EQ(findParamRowByName(zc.get(), missing), nullptr) << missing;
  }
  EXPECT_EQ(findParamRowByName(zc.get(), nullptr), nullptr);
  EXPECT_EQ(out.text(), "");
}

TEST(ParamLookup, RetiredNamesIgnoreCaseAndWarn) {
  const struct {
    const char *name;
    const char *expected;
    const char *warning;
  } cases[] = {
      {"THREADS", "numthreads",
       "WARNING:  Option 'THREADS' is deprecated, please use 'numthreads'.\n"},
      {"direct", nullptr, "WARNING:  Option 'direct' is deprecated, please use 'nlp_algorithm'.\n"},
      {"Mu", "bar_initmu", "WARNING:  Option 'Mu' is deprecated, please use 'bar_initmu'.\n"},
  };
  zvtest::ContextFixture zc;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::OutputCapture out(zc.get());
    EXPECT_STREQ(nameOf(findParamRowByName(zc.get(), c.name)),
                 c.expected == nullptr ? "(none)" : c.expected);
    EXPECT_EQ(out.text(), c.warning);
  }

  for (const DeprecatedParamName &retired : deprecatedParamNames) {
    SCOPED_TRACE(retired.name);
    const ParamDef *newRow = paramRowById(nullptr, retired.newId);
    ASSERT_NE(newRow, nullptr);
    // Upper case proves that case is ignored for retired names. The notice must then echo the
    // caller's spelling, not the table's.
    const std::string shouted = upper(retired.name);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(findParamRowByName(zc.get(), shouted.c_str()),
              retired.useNew == 1 ? newRow : nullptr);
    EXPECT_EQ(out.text(), "WARNING:  Option '" + shouted + "' is deprecated, please use '" +
                              newRow->name + "'.\n");
  }
}

TEST(ParamLookup, WarningsFollowTheOutputLevel) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  // Level 0 silences the notice but must not stop the forwarding to the new row.
  zc->options.outlev = 0;
  EXPECT_EQ(paramRowById(zc.get(), 3002), findParamRowByName(nullptr, "concurrent_evals"));
  EXPECT_EQ(findParamRowByName(zc.get(), "threads"), findParamRowByName(nullptr, "numthreads"));
  EXPECT_EQ(out.text(), "");
}

}  // namespace
