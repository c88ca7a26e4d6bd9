/*
 * These tests check the two ways the option table is described to users: the JSON file from
 * ZV_write_param_desc_file and the plain listing from printParamRow and printParamList. For the
 * file, a fixture writes and parses it once per test, and the tests compare its objects with the
 * rows of paramTable. For the listing, standard output is captured and compared as text. Both
 * leave out internal options and hidden values, unless the listing is asked for them. The last
 * test covers the helpers that map between slots and rows on any options block.
 */
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "options/param_description.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

std::vector<const ParamDef *> publicRows() {
  std::vector<const ParamDef *> rows;
  for (const ParamDef &row : paramTable) {
    if ((row.flags & PARAM_INTERNAL) == 0) rows.push_back(&row);
  }
  return rows;
}

// Keeps the order of the members in the file, so comparing the result also fixes that order.
std::vector<std::string> keysOf(const cJSON *object) {
  std::vector<std::string> keys;
  for (const cJSON *item = object->child; item != nullptr; item = item->next) keys.emplace_back(item->string);
  return keys;
}

// Returns null for an unknown name, and the helpers below pass the result on unchecked, so the
// names given must exist in the table.
const ParamDef *rowNamed(const char *name) {
  for (const ParamDef &row : paramTable) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

// Writes the description to a scratch directory, parses it and indexes the objects by option name.
// The map holds pointers into the parsed tree, so they are valid only until TearDown deletes it.
class DescriptionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::OutputCapture out(zc.get());
    const std::string path = dir.path("options.json");
    ASSERT_EQ(ZV_write_param_desc_file(zc.get(), path.c_str()), 0);
    EXPECT_EQ(out.text(), "Writing options description JSON to " + path + "\n");
    document = cJSON_Parse(zvtest::readAll(path).c_str());
    // Also catches a missing or malformed file, since parsing then gives null, which is not an
    // array. A fatal failure here skips the test body, while TearDown still runs and cJSON_Delete
    // accepts null.
    ASSERT_TRUE(cJSON_IsArray(document));
    for (const cJSON *object = document->child; object != nullptr; object = object->next) {
      byName[cJSON_GetObjectItem(object, "name")->valuestring] = object;
    }
  }
  void TearDown() override { cJSON_Delete(document); }

  zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  cJSON *document = nullptr;
  std::map<std::string, const cJSON *> byName;
};

TEST_F(DescriptionFile, OneObjectPerPublicOptionInTableOrder) {
  const std::vector<const ParamDef *> rows = publicRows();
  // Both sizes are asserted before the loop because it steps through rows and objects together,
  // and a shorter array would end in a null object.
  ASSERT_EQ(cJSON_GetArraySize(document), 208);
  ASSERT_EQ(rows.size(), 208u);
  const cJSON *object = document->child;
  for (const ParamDef *row : rows) {
    SCOPED_TRACE(row->name);
    EXPECT_EQ(cJSON_GetObjectItem(object, "apiId")->valueint, row->id);
    EXPECT_STREQ(cJSON_GetObjectItem(object, "name")->valuestring, row->name);
    EXPECT_STREQ(cJSON_GetObjectItem(object, "apiName")->valuestring, row->apiName);
    EXPECT_STREQ(cJSON_GetObjectItem(object, "type")->valuestring, paramTypeName(row->type));
    object = object->next;
  }
}

TEST_F(DescriptionFile, MembersFollowTheRowType) {
  // The members common to each object, in file order. The cases add what their type needs; a
  // string option adds nothing.
  const std::vector<std::string> head{"apiId", "name", "apiName", "description", "tags", "type"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> keys = head;
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
  };
  const struct {
    const char *name;
    std::vector<std::string> keys;
  } cases[] = {
      {"bar_initmu", with({"defaultValue"})},                            // float without bounds
      {"bar_maxmu", with({"defaultValue", "minValue", "maxValue"})},     // float with both bounds
      {"maxit", with({"defaultValue", "minValue"})},                     // integer with a minimum
      {"outname", head},                                                 // string without default
      {"outmode", with({"defaultItem", "items"})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Checked first because operator[] would insert a null pointer for a missing name, and keysOf
    // would then dereference it.
    ASSERT_EQ(byName.count(c.name), 1u);
    EXPECT_EQ(keysOf(byName[c.name]), c.keys);
  }
  const cJSON *maxmu = byName["bar_maxmu"];
  // Exact equality means that numbers are written with enough digits to come back unchanged, even
  // 3e-16.
  EXPECT_EQ(cJSON_GetObjectItem(maxmu, "defaultValue")->valuedouble, 1e16);
  EXPECT_EQ(cJSON_GetObjectItem(maxmu, "minValue")->valuedouble, 3e-16);
  const cJSON *tags = cJSON_GetObjectItem(byName["outmode"], "tags");
  ASSERT_EQ(cJSON_GetArraySize(tags), 2);
  EXPECT_STREQ(cJSON_GetArrayItem(tags, 0)->valuestring, "Output");
  EXPECT_STREQ(cJSON_GetArrayItem(tags, 1)->valuestring, "Importance 1");
  EXPECT_EQ(byName.count("outlev_internal"), 0u);
}

TEST_F(DescriptionFile, ItemsLeaveOutHiddenValues) {
  const cJSON *algorithm = byName["nlp_algorithm"];
  // The default value is 0, which stands first in items, yet defaultItem is 2. It is therefore
  // neither the value nor the position in this shortened list, and a reader must not use it as an
  // index here.
  EXPECT_EQ(cJSON_GetObjectItem(algorithm, "defaultItem")->valueint, 2);
  const cJSON *items = cJSON_GetObjectItem(algorithm, "items");
  ASSERT_EQ(cJSON_GetArraySize(items), 7);
  const cJSON *first = cJSON_GetArrayItem(items, 0);
  EXPECT_EQ(keysOf(first), (std::vector<std::string>{"name", "value", "apiName", "description"}));
  EXPECT_STREQ(cJSON_GetObjectItem(first, "name")->valuestring, "auto");
  EXPECT_EQ(cJSON_GetObjectItem(first, "value")->valueint, 0);
  // Every enum and bitset row lists exactly its values that are not hidden.
  for (const ParamDef *row : publicRows()) {
    if (row->type != PARAM_ENUM && row->type != PARAM_BITSET) continue;
    int shown = 0;
    for (int32_t k = 0; k < row->part.list.numValues; ++k) shown += row->part.list.values[k].hidden == 0 ? 1 : 0;
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(byName[row->name], "items")), shown) << row->name;
  }
}

// Each cause has its own code: -505 when the file cannot be created, here because its parent
// directories are missing, -516 for a null context and -517 for a null path.
TEST(DescriptionFileErrors, RefusedCalls) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  const std::string path = dir.path("no/such/dir.json");
  EXPECT_EQ(ZV_write_param_desc_file(zc.get(), path.c_str()), -505);
  EXPECT_TRUE(zvtest::readAll(path).empty());
  EXPECT_EQ(ZV_write_param_desc_file(nullptr, path.c_str()), -516);
  EXPECT_EQ(ZV_write_param_desc_file(zc.get(), nullptr), -517);
}

// printParamRow takes no context and writes to the process's standard output, so GoogleTest's
// capture is used in place of OutputCapture.
std::string listingOf(const char *name, int withInternal) {
  testing::internal::CaptureStdout();
  printParamRow(rowNamed(name), withInternal);
  return testing::internal::GetCapturedStdout();
}

TEST(OptionsListing, RowsByType) {
  EXPECT_EQ(listingOf("outmode", 0),
            "\tZV_PARAM_OUTMODE - 1016 - outmode:\n"
            "\t\tWhere the solver output goes.\n"
            "\t\ttags: Output Importance 1\n"
            "\t\tDefault value: screen (0) (enum)\n"
            "\t\tPossible values:\n"
            "\t\t\tscreen\t(0): Standard output.\n"
            "\t\t\tfile\t(1): Log file.\n"
            "\t\t\tboth\t(2): Standard output and log file.\n");
  EXPECT_EQ(listingOf("maxit", 0),
            "\tZV_PARAM_MAXIT - 1014 - maxit:\n\t\tLargest number of iterations.\n"
            "\t\ttags: Termination Importance 1\n\t\tDefault value: 0 (integer)\n");
  // The part before the default is cut off; this row is here only for the float format.
  EXPECT_EQ(listingOf("bar_maxmu", 0).substr(listingOf("bar_maxmu", 0).find("Default")),
            "Default value: 1e+16 (float)\n");
  // A bitset whose default mask matches no value; internal marks on request.
  const std::string internal = listingOf("outlev_internal", 1);
  // With internal marks the heading shows the slot offset. It is built from the slot constant so
  // that a changed options layout does not break the test.
  const std::string head = "\tZV_PARAM_OUTLEV_INTERNAL - 4016 - outlev_internal (internal=1, offset=" +
                           std::to_string(SLOT_outlev_internal) + "):\n";
  EXPECT_EQ(internal.substr(0, head.size()), head);
  // The default mask 0 matches none of the listed bits and is printed as "none". The row has no
  // printable tags, so nothing follows the colon.
  EXPECT_NE(internal.find("\t\ttags:\n\t\tDefault value: none (0) (bitset)\n\t\tPossible values:\n"
                          "\t\t\tapp_table\t(1): "),
            std::string::npos);
  EXPECT_NE(internal.find(" (internal=0)\n"), std::string::npos);
  // The nlp_algorithm listing shows hidden values only with the internal marks.
  EXPECT_EQ(listingOf("nlp_algorithm", 0).find("initpt"), std::string::npos);
  EXPECT_NE(listingOf("nlp_algorithm", 1).find("\t\t\tinitpt\t(-2): Compute an initial point only. (internal=1)\n"),
            std::string::npos);
}

// Rows are counted by their "Default value: " text, which has to appear exactly once per row for
// the totals to agree.
TEST(OptionsListing, ListsPublicRowsUnlessAskedForAll) {
  auto rowsListed = [](int withInternal) {
    testing::internal::CaptureStdout();
    printParamList(withInternal);
    const std::string text = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Zorvan options:\n", 0), 0u);
    int count = 0;
    for (size_t at = text.find("Default value: "); at != std::string::npos; at = text.find("Default value: ", at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(rowsListed(0), 208);
  EXPECT_EQ(rowsListed(1), paramCount);
}

// A row can be found from a slot's address and the other way round, and the slot helpers work on
// whichever block they are given, not just the context's own.
TEST(ParamRowAccess, SlotsOfAnyBlock) {
  zvtest::ContextFixture zc;
  SolverOptions *o = &zc->options;
  const ParamDef *outlev = paramRowOfSlot(o, &o->outlev);
  ASSERT_NE(outlev, nullptr);
  EXPECT_STREQ(outlev->name, "outlev");
  EXPECT_EQ(paramSlotAddress(o, outlev), &o->outlev);
  // Only the first byte of a slot identifies its row; an address one byte further in gives null.
  EXPECT_EQ(paramRowOfSlot(o, reinterpret_cast<char *>(&o->opttol) + 1), nullptr);
  EXPECT_STREQ(paramRowOfSlot(o, &o->outname)->name, "outname");

  // A copy of the options block is handled like the context's own.
  SolverOptions copy = *o;
  const ParamDef *outname = rowNamed("outname");
  // The copy was made by plain assignment, which duplicates string pointers without their texts.
  // That works here because the new context's strings are still null, so the two blocks share
  // nothing.
  setParamStringSlot(zc.get(), &copy, outname, "run.log");
  EXPECT_STREQ(copy.outname, "run.log");
  EXPECT_EQ(o->outname, nullptr);
  // Resetting also releases the string. The copy is a local block that no context frees, so
  // without this the text would leak.
  resetParamSlot(zc.get(), &copy, outname);
  EXPECT_EQ(copy.outname, nullptr);
  // Values away from the defaults, one each for an integer, an enum and a float, so that the reset
  // has something to undo.
  copy.maxit = 77;
  copy.outmode = 2;
  copy.bar_maxmu = 1.0;
  for (const char *name : {"maxit", "outmode", "bar_maxmu"}) resetParamSlot(zc.get(), &copy, rowNamed(name));
  EXPECT_EQ(copy.maxit, 0);
  EXPECT_EQ(copy.outmode, 0);
  EXPECT_EQ(copy.bar_maxmu, 1e16);
  EXPECT_STREQ(paramTagName(PARAM_TAG_BARRIER), "Barrier");
  // A tag without a printable name gives an empty string, not null, and so does the internal flag,
  // which is no tag.
  EXPECT_STREQ(paramTagName(PARAM_TAG_AUGLAG), "");
  EXPECT_STREQ(paramTagName(PARAM_INTERNAL), "");
}

}  // namespace
