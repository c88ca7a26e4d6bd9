/*
 * Checks how a JSON debug document is loaded into a context, looked up by path and released. The
 * fixture writes each text to a scratch file, stores its path in the debugoptionsname option and
 * runs the loader; the typed getters then follow a list of names from the context. A lookup finds
 * something only after a successful load, and otherwise falls back to the default passed by the
 * caller.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "options/debug_options.h"
#include "options/param_access.h"
#include "solve/solve_release.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

const char *const kDocument = R"({
  "MIP": {"SolutionPathMiplib": 5, "solutionpathzorvan": "ref.sol", "SolutionPathZorvan": "second.sol"},
  "eval": {"Inner": {"Depth": 3e10, "Ratio": 0.5, "Neg": -4e12, "Name": "deep"}},
  "Top": 7
})";

// A context with the debug-options document `text` loaded, as a solve loads it.
class DebugOptions : public ::testing::Test {
 protected:
  // The path goes through the option slot because loadDebugOptions takes only the context, so the
  // option must be stored first.
  void load(const std::string &text) {
    storeStringOption(zc.get(), &zc->options.debugoptionsname, dir.file("debug.json", text).c_str());
    loadDebugOptions(zc.get());
  }
  zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
};

TEST_F(DebugOptions, AccessorsFollowThePathWithoutRegardToCase) {
  load(kDocument);
  ASSERT_NE(zc->debugOptions, nullptr);
  const ZV_context *c = zc.get();
  EXPECT_STREQ(getDebugOptionString(c, {"mip", "SolutionPathZorvan"}, ""), "ref.sol");  // the first of equal names
  EXPECT_STREQ(getDebugOptionString(c, {"MIP", "SolutionPathMiplib"}, ""), "");         // a number, not a string
  EXPECT_STREQ(getDebugOptionString(c, {"EVAL", "inner", "NAME"}, "x"), "deep");
  EXPECT_STREQ(getDebugOptionString(c, {"MIP", "Missing"}, "x"), "x");
  EXPECT_EQ(getDebugOptionInt(c, {"Top"}, -1), 7);
  EXPECT_EQ(getDebugOptionInt(c, {"mip", "solutionpathmiplib"}, -1), 5);
  // Numbers beyond the int range are clamped: 3e10 reads as INT_MAX and -4e12 as INT_MIN.
  EXPECT_EQ(getDebugOptionInt(c, {"eval", "Inner", "Depth"}, -1), INT_MAX);
  EXPECT_EQ(getDebugOptionInt(c, {"eval", "Inner", "Neg"}, -1), INT_MIN);
  // An item that exists but has the wrong type gives 0, while a path that breaks off gives the
  // caller's default, here -1.
  EXPECT_EQ(getDebugOptionInt(c, {"eval", "Inner", "Name"}, -1), 0);  // not a number
  EXPECT_EQ(getDebugOptionInt(c, {"eval", "Missing", "Depth"}, -1), -1);
  EXPECT_EQ(getDebugOptionDouble(c, {"eval", "Inner", "Ratio"}, -1.0), 0.5);
  EXPECT_EQ(getDebugOptionDouble(c, {"MIP", "SolutionPathZorvan"}, -1.0), 0.0);
  EXPECT_EQ(getDebugOptionDouble(c, {"Top", "Below"}, -1.0), -1.0);  // a number has no members
  EXPECT_NE(debugOptionItem(c, {"eval", "inner"}), nullptr);
  EXPECT_EQ(debugOptionItem(c, {"eval", "inner", "depth", "more"}), nullptr);
  releaseDebugOptions(zc.get());
  EXPECT_EQ(zc->debugOptions, nullptr);
  EXPECT_STREQ(getDebugOptionString(c, {"mip", "SolutionPathZorvan"}, "none"), "none");
}

TEST_F(DebugOptions, NoDocumentGivesTheDefaults) {
  const ZV_context *c = zc.get();
  loadDebugOptions(zc.get());  // debugoptionsname unset
  EXPECT_EQ(zc->debugOptions, nullptr);
  EXPECT_STREQ(getDebugOptionString(c, {"MIP", "SolutionPathMiplib"}, ""), "");
  EXPECT_EQ(getDebugOptionInt(c, {"Top"}, 3), 3);
  // The first text makes MIP a string, so the path cannot go one step further; the second does not
  // parse. Both must end in the default.
  for (const char *text : {"{\"MIP\": \"a string\"}", "not json {", ""}) {
    SCOPED_TRACE(text);
    load(text);
    EXPECT_STREQ(getDebugOptionString(c, {"MIP", "SolutionPathMiplib"}, "dflt"), "dflt");
    EXPECT_EQ(getDebugOptionDouble(c, {"MIP", "SolutionPathMiplib"}, 2.5), 2.5);
  }
  storeStringOption(zc.get(), &zc->options.debugoptionsname, dir.path("missing.json").c_str());
  loadDebugOptions(zc.get());
  EXPECT_EQ(zc->debugOptions, nullptr);
}

TEST_F(DebugOptions, ReleasedWithTheSolveWork) {
  load(kDocument);
  // Freeing the solve work must also clear the pointer, or a later getter would follow it into
  // freed memory.
  freeSolveWork(zc.get());
  EXPECT_EQ(zc->debugOptions, nullptr);
  load(kDocument);  // the context release frees a document left behind
}

}  // namespace
