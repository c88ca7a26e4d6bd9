/*
 * These tests drive the option setters, getters and documentation calls through both the ZV_ and
 * ZVL_ entry points and check return codes, stored values and message texts exactly. Most work on
 * a zvtest::ContextFixture, with a zvtest::OutputCapture attached where printed text matters, and
 * read the result from the context's options block or through a getter. The larger tests are
 * tables of calls run in a loop, often with a new context for each row so that one row's settings
 * cannot leak into the next. Tests that need a solving or failed context write its state fields
 * directly instead of running a solve. The last ones check who owns option strings once a block is
 * copied, and that messages reach a host callback.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "options/options_copy.h"
#include "options/param_access.h"
#include "options/param_table.h"
#include "support/test_support.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// First half of the warning for a replaced value. The tables below hold only the second half,
// which names the option and both values, and the loops join the two before comparing.
const char *const kIllegal = "WARNING:  Detected an illegal value for a user option.\n";

// Values are mostly written through one family and read through the other, by id or by name, so
// the test fails if the two families did not work on the same stored options.
TEST(ParamAccess, ValuesRoundTripInBothFamilies) {
  zvtest::ContextFixture zc;
  int i = 0;
  double d = 0.0;
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 50), 0);
  EXPECT_EQ(ZVL_get_int_param(zc.get(), ZV_PARAM_MAXIT, &i), 0);
  EXPECT_EQ(i, 50);
  EXPECT_EQ(ZVL_set_int_param(zc.get(), ZV_PARAM_HESSOPT, 6), 0);
  EXPECT_EQ(ZV_get_int_param_by_name(zc.get(), "hessopt", &i), 0);
  EXPECT_EQ(i, 6);
  EXPECT_EQ(ZVL_set_double_param(zc.get(), ZV_PARAM_FEASTOL, 1e-7), 0);
  EXPECT_EQ(ZV_get_double_param(zc.get(), ZV_PARAM_FEASTOL, &d), 0);
  // Exact comparison is right here: the value is stored and handed back without arithmetic, so the
  // bits must match.
  EXPECT_EQ(d, 1e-7);
  EXPECT_EQ(ZV_set_double_param_by_name(zc.get(), "opttol", 2e-6), 0);
  EXPECT_EQ(ZVL_get_double_param_by_name(zc.get(), "opttol", &d), 0);
  EXPECT_EQ(d, 2e-6);
  // The string is checked in the options block itself. The caller's text is a literal, so only its
  // content is compared, not the pointer.
  EXPECT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_INITPTFILE, "start.txt"), 0);
  EXPECT_STREQ(zc->options.initptfile, "start.txt");
  EXPECT_EQ(ZVL_set_char_param(zc.get(), ZV_PARAM_INITPTFILE, "other.txt"), 0);  // old copy freed
  EXPECT_STREQ(zc->options.initptfile, "other.txt");
}

// Integers and floats are checked at different moments. An illegal integer is replaced inside the
// setter, which still returns 0, while an illegal float stays in its slot until validateAllParams
// runs.
TEST(ParamAccess, IllegalValuesAreResetToTheDefaultWithAWarning) {
  const struct {
    int id;
    int value;
    // An empty text marks a legal value: the loop then expects no output and the value kept.
    // Otherwise it expects the warning and the table default.
    const char *change;
  } intCases[] = {
      {ZV_PARAM_MAXIT, -5, "          Changing 'maxit' from -5 to 0.\n"},
      {ZV_PARAM_LMSIZE, 101, "          Changing 'lmsize' from 101 to 8.\n"},
      {ZV_PARAM_HESSOPT, 9, "          Changing 'hessopt' from 9 to 0.\n"},
      // A hidden entry is a legal value; a bit outside every entry is not.
      {ZV_PARAM_BAR_MURULE, 7, ""},
      {ZV_PARAM_OUTLEV_INTERNAL, 1 | 128, "          Changing 'outlev_internal' from 129 to 0.\n"},
  };
  for (const auto &c : intCases) {
    SCOPED_TRACE(c.id);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    // The table row supplies the slot, so the loop can read any of these integer-like options
    // without naming the member.
    const ParamDef *row = paramRowById(nullptr, c.id);
    EXPECT_EQ(ZV_set_int_param(zc.get(), c.id, c.value), 0);
    EXPECT_EQ(out.text(), *c.change == '\0' ? "" : std::string(kIllegal) + c.change);
    // Traced for two rows: maxit set to -5 must read back as the default 0, while bar_murule set
    // to 7 must still read 7 because its change text is empty.
    EXPECT_EQ(*optionSlotAs<int32_t>(&zc->options, row->slot), *c.change == '\0' ? c.value : paramDefaultInt(row));
  }
  // Floats are stored as given and checked once per solve.
  const struct {
    int id;
    double value;
    // NaN and minus infinity are both tried on bar_initmu, which has no bounds: NaN is replaced by
    // -1 all the same, while the infinity is kept without a warning.
    const char *change;
  } floatCases[] = {
      {ZV_PARAM_FEASTOL, -5.0, "          Changing 'feastol' from -5 to -1.\n"},
      {ZV_PARAM_LINSOLVER_PIVOTTOL, 0.75, "          Changing 'linsolver_pivottol' from 0.75 to 1e-08.\n"},
      {ZV_PARAM_BAR_INITMU, NAN, "          Changing 'bar_initmu' from nan to -1.\n"},
      {ZV_PARAM_BAR_INITMU, -HUGE_VAL, ""},
  };
  for (const auto &c : floatCases) {
    // The trace uses the text rather than the id because two rows share the id of bar_initmu.
    SCOPED_TRACE(c.change);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_set_double_param(zc.get(), c.id, c.value), 0);
    // Silence here shows that the setter did not judge the value. The capture is not cleared
    // afterwards, so the later comparison covers the output of both calls.
    EXPECT_EQ(out.text(), "");
    validateAllParams(zc.get());
    EXPECT_EQ(out.text(), *c.change == '\0' ? "" : std::string(kIllegal) + c.change);
  }
}

// The failure code depends on the kind of setter or getter, so callers cannot test for one value.
// By id, a bad parameter gives -521 from the int setter, -516 from the double setter, and -2 from
// the string setter when the option is not a string. An empty or null string gives -1. By name,
// the double calls again give -516 and the int calls -521.
TEST(ParamAccess, UnknownIdsAndWrongTypesFailWithTheirCodes) {
  zvtest::ContextFixture zc;
  int i = 0;
  double d = 0.0;
  const struct {
    // The getter rows capture i and d by reference. Both are declared before the table and outlive
    // it.
    std::function<int(ZV_context *)> call;
    int rc;
    // The by-id messages carry the ZVL_ name even when the ZV_ form was called. An empty text
    // means that the call must fail silently, as the by-name rows do.
    const char *message;
  } cases[] = {
      {[](ZV_context *c) { return ZV_set_int_param(c, ZV_PARAM_FEASTOL, 1); }, -521,
       "ZVL_set_int_param() Unknown parameter 1022\n"},
      {[](ZV_context *c) { return ZVL_set_int_param(c, 12345, 1); }, -521,
       "ZVL_set_int_param() Unknown parameter 12345\n"},
      {[](ZV_context *c) { return ZV_set_double_param(c, ZV_PARAM_MAXIT, 1.0); }, -516,
       "ZVL_set_double_param() Unknown parameter 1014\n"},
      {[&](ZV_context *c) { return ZV_get_int_param(c, ZV_PARAM_OUTNAME, &i); }, -521,
       "ZVL_get_int_param() Unknown parameter 1105\n"},
      {[&](ZV_context *c) { return ZV_get_double_param(c, -1, &d); }, -521,
       "ZVL_get_double_param() Unknown parameter -1\n"},
      {[](ZV_context *c) { return ZV_set_char_param(c, ZV_PARAM_MAXIT, "5"); }, -2, ""},
      {[](ZV_context *c) { return ZV_set_char_param(c, ZV_PARAM_OUTNAME, ""); }, -1, ""},
      {[](ZV_context *c) { return ZV_set_char_param(c, ZV_PARAM_OUTNAME, nullptr); }, -1, ""},
      {[](ZV_context *c) { return ZV_set_double_param_by_name(c, "maxit", 1.0); }, -516, ""},
      {[&](ZV_context *c) { return ZV_get_int_param_by_name(c, "feastol", &i); }, -521, ""},
      {[&](ZV_context *c) { return ZV_get_double_param_by_name(c, "nosuch", &d); }, -516, ""},
      {[](ZV_context *c) { return ZV_set_param_by_name(c, "outname", 1.0); }, -521, ""},
      {[](ZV_context *c) { return ZV_set_param_by_name(c, "nosuch", 1.0); }, -521, ""},
      {[](ZV_context *c) { return ZV_set_param_by_name(c, "maxit", NAN); }, -521, ""},
      {[](ZV_context *c) { return ZV_get_int_param(c, ZV_PARAM_MAXIT, nullptr); }, -521, ""},
  };
  // One context serves the whole table, so the checks after the loop can show that none of the
  // refused calls stored anything. The capture is made anew for each row and starts empty.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(c.call(zc.get()), c.rc);
    EXPECT_EQ(out.text(), c.message);
  }
  // Among the calls aimed at maxit was a NaN passed as a double. C++ leaves the conversion of NaN
  // to an integer undefined, so it has to be refused before it is converted.
  EXPECT_EQ(zc->options.maxit, 0);
  EXPECT_EQ(zc->options.outname, nullptr);
  EXPECT_EQ(zc->stickyError, 0);  // option errors block nothing
}

// Two kinds of retired entry are covered. Some stand for their replacement, so the call warns and
// then acts on the new option; others only name the replacement and the call fails with -521.
TEST(ParamAccess, RetiredIdsAndNamesActOnTheNewOption) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(ZV_set_int_param(zc.get(), 3001, 4), 0);
  EXPECT_EQ(out.text(),
            "WARNING:  Option id '3001' is deprecated, please use 'ZV_PARAM_NUMTHREADS' (value 1133).\n");
  EXPECT_EQ(zc->options.numthreads, 4);
  // Cleared between calls so that each comparison sees the text of a single call.
  out.clear();
  EXPECT_EQ(ZV_set_int_param_by_name(zc.get(), "THREADS", 6), 0);
  // The message repeats the name as the caller spelled it, here in capitals.
  EXPECT_EQ(out.text(), "WARNING:  Option 'THREADS' is deprecated, please use 'numthreads'.\n");
  EXPECT_EQ(zc->options.numthreads, 6);
  out.clear();
  EXPECT_EQ(ZV_set_double_param_by_name(zc.get(), "mu", 0.5), 0);
  EXPECT_EQ(out.text(), "WARNING:  Option 'mu' is deprecated, please use 'bar_initmu'.\n");
  EXPECT_EQ(zc->options.bar_initmu, 0.5);
  out.clear();
  int value = 0;
  // Getters follow a retired id as well: 3001 reads numthreads, which the call by name had just
  // set to 6.
  EXPECT_EQ(ZV_get_int_param(zc.get(), 3001, &value), 0);
  EXPECT_EQ(value, 6);
  // Retired entries that do not stand for their replacement are refused.
  out.clear();
  // By id, the deprecation warning is followed by the usual unknown-parameter message. By name,
  // only the warning is printed, though both calls return -521.
  EXPECT_EQ(ZV_set_int_param(zc.get(), 1018, 1), -521);
  EXPECT_EQ(out.text(),
            "WARNING:  Option id '1018' is deprecated, please use 'ZV_PARAM_HONORBNDS' (value 1002).\n"
            "ZVL_set_int_param() Unknown parameter 1018\n");
  out.clear();
  EXPECT_EQ(ZV_set_int_param_by_name(zc.get(), "direct", 1), -521);
  EXPECT_EQ(out.text(), "WARNING:  Option 'direct' is deprecated, please use 'nlp_algorithm'.\n");
  // Both named replacements still hold their defaults, so the refused calls did not reach them.
  EXPECT_EQ(zc->options.honorbnds, -1);
  EXPECT_EQ(zc->options.nlp_algorithm, 0);
}

// A by-name call converts the given value to the option's own type: the int 1 becomes 1.0 for
// opttol, and 3.9 becomes 3 for outlev. Option names and value names match without regard to case,
// as "HessOpt" with "BFGS" shows. An out-of-range number is not treated alike everywhere:
// ZV_set_param_by_name resets it with a warning and returns 0, while the int and char setters
// refuse it with -521.
TEST(ParamAccess, ByNameSettersReadTheValueAsTheOptionsFileDoes) {
  const struct {
    std::function<int(ZV_context *)> call;
    int rc;
    // Judges the options after the call. For a failed call it checks that the default is still
    // there; rows with no particular slot to check just return true.
    std::function<bool(const SolverOptions &)> holds;
    // In the maxit row with -7.9 the text says "from -7", which shows that the fraction is dropped
    // toward zero before the range check.
    const char *message;
  } cases[] = {
      {[](ZV_context *c) { return ZV_set_int_param_by_name(c, "opttol", 1); }, 0,
       [](const SolverOptions &o) { return o.opttol == 1.0; }, ""},
      {[](ZV_context *c) { return ZV_set_param_by_name(c, "outlev", 3.9); }, 0,
       [](const SolverOptions &o) { return o.outlev == 3; }, ""},
      {[](ZV_context *c) { return ZV_set_param_by_name(c, "maxit", -7.9); }, 0,
       [](const SolverOptions &o) { return o.maxit == 0; },
       "WARNING:  Detected an illegal value for a user option.\n"
       "          Changing 'maxit' from -7 to 0.\n"},
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "HessOpt", "BFGS"); }, 0,
       [](const SolverOptions &o) { return o.hessopt == 2; }, ""},
      {[](ZV_context *c) { return ZVL_set_char_param_by_name(c, "outname", "run.log"); }, 0,
       [](const SolverOptions &o) { return o.outname != nullptr && std::strcmp(o.outname, "run.log") == 0; }, ""},
      // Every failure returns -521, like the by-id setters for a bad parameter.
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "nosuch", "1"); }, -521,
       [](const SolverOptions &) { return true; }, "ZV_set_param found unknown token 'nosuch'\n"},
      {[](ZV_context *c) { return ZVL_set_int_param_by_name(c, "maxit", -5); }, -521,
       [](const SolverOptions &o) { return o.maxit == 0; },
       "ZVL_set_param finds value -5 for 'maxit' out of range (minimum is 0)\n"},
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "maxit", "many"); }, -521,
       [](const SolverOptions &o) { return o.maxit == 0; },
       "ZVL_set_param detects bad option value 'many' for option 'maxit'.\n"
       "The value for this option setting should be a simple number.\n"},
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "hessopt", "9"); }, -521,
       [](const SolverOptions &o) { return o.hessopt == 0; },
       "ZVL_set_param detects syntax error for 'hessopt': 9 is not a valid value\n"},
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "hessopt", "newton"); }, -521,
       [](const SolverOptions &o) { return o.hessopt == 0; }, "ZVL_set_param detects syntax error for 'hessopt'\n"},
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "maxit", nullptr); }, -521,
       [](const SolverOptions &) { return true; }, "ZVL_set_param missing argument for 'maxit'\n"},
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "feastol", "tight"); }, -521,
       [](const SolverOptions &o) { return o.feastol == -1.0; },
       "Required numerical parameter not understood for feastol, line -1\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    // A new context for each row lets the predicates compare against defaults, such as 0 for maxit
    // and hessopt and -1 for feastol.
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(c.call(zc.get()), c.rc);
    EXPECT_TRUE(c.holds(zc->options));
    EXPECT_EQ(out.text(), c.message);
  }
}

// Two states make setters return -515: a sticky error, which refuses silently, and a running
// solve, which prints a warning. The test raises one state at a time so that each refusal has a
// single cause.
TEST(ParamAccess, StickyErrorAndRunningSolveRefuseTheSetters) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  // The state is written by hand; no failing call is needed to reach it.
  zc->stickyError = 1;
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 3), -515);
  EXPECT_EQ(ZV_set_int_param_by_name(zc.get(), "maxit", 3), -515);
  EXPECT_EQ(ZV_set_param_by_name(zc.get(), "maxit", 3), -515);
  EXPECT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_INITPTFILE, "x0.txt"), 0);  // not refused
  EXPECT_EQ(out.text(), "");
  // Must be cleared before inSolve is raised, or the refusals below could come from the sticky
  // error and their warnings would be missing.
  zc->stickyError = 0;
  zc->inSolve = 1;
  const struct {
    std::function<int(ZV_context *)> call;
    // The name in the warning is fixed for each kind of setter and need not match the call: the
    // by-id setters report the ZV_ name when called as ZVL_, and the by-name setters report the
    // ZVL_ name when called as ZV_.
    const char *warning;
  } cases[] = {
      {[](ZV_context *c) { return ZVL_set_int_param(c, ZV_PARAM_MAXIT, 3); },
       "WARNING: Cannot call ZV_set_int_param while solving.\n"},
      {[](ZV_context *c) { return ZVL_set_double_param(c, ZV_PARAM_FEASTOL, 1e-3); },
       "WARNING: Cannot call ZV_set_double_param while solving.\n"},
      {[](ZV_context *c) { return ZV_set_int_param_by_name(c, "maxit", 3); },
       "WARNING: Cannot call ZVL_set_int_param_by_name while solving.\n"},
      {[](ZV_context *c) { return ZV_set_char_param_by_name(c, "maxit", "3"); },
       "WARNING: Cannot call ZVL_set_char_param_by_name while solving.\n"},
      {[](ZV_context *c) { return ZV_set_double_param_by_name(c, "feastol", 1e-3); },
       "WARNING: Cannot call ZVL_set_double_param_by_name while solving.\n"},
  };
  for (const auto &c : cases) {
    out.clear();
    EXPECT_EQ(c.call(zc.get()), -515);
    EXPECT_EQ(out.text(), c.warning);
  }
  // Several of the refused calls tried to store 3, so the default 0 shows that refusal comes
  // before storing.
  EXPECT_EQ(zc->options.maxit, 0);
  // A multistart clone may change its options while it solves.
  zc->isMultistartRun = 1;
  // inSolve is still 1 here; the multistart flag alone lifts the refusal.
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 3), 0);
  EXPECT_EQ(zc->options.maxit, 3);
  // Ends the pretended solve before the fixture goes out of scope.
  zc->inSolve = 0;
}

// A null context gives -516 from each call in the table, with the name of the function that was
// really called, ZV_ or ZVL_. There is no context to attach an OutputCapture to, so the text is
// taken from the process's stderr.
TEST(ParamAccess, BadContextIsRefusedWithItsOwnName) {
  const struct {
    std::function<int()> call;
    const char *fn;
  } cases[] = {
      {[] { return ZV_set_int_param(nullptr, ZV_PARAM_MAXIT, 1); }, "ZV_set_int_param"},
      {[] { return ZVL_set_char_param(nullptr, ZV_PARAM_OUTNAME, "a"); }, "ZVL_set_char_param"},
      {[] { return ZV_set_param_by_name(nullptr, "maxit", 1); }, "ZV_set_param_by_name"},
      {[] { int v; return ZVL_get_int_param_by_name(nullptr, "maxit", &v); }, "ZVL_get_int_param_by_name"},
      {[] { return ZV_reset_params_to_defaults(nullptr); }, "ZV_reset_params_to_defaults"},
      {[] { int id; return ZV_get_param_id(nullptr, "maxit", &id); }, "ZV_get_param_id"},
      {[] { return ZV_load_param_file(nullptr, "x.opt"); }, "ZV_load_param_file"},
      {[] { return ZVL_save_param_file(nullptr, "x.opt"); }, "ZVL_save_param_file"},
      {[] { return ZV_set_puts_callback(nullptr, nullptr, nullptr); }, "ZV_set_puts_callback"},
  };
  for (const auto &c : cases) {
    // GoogleTest allows one stderr capture at a time, so each round must fetch its text before the
    // next one starts.
    CaptureStderr();
    EXPECT_EQ(c.call(), -516);
    EXPECT_EQ(GetCapturedStderr(), std::string("Fatal: ") + c.fn + "() passed NULL for zorvan context pointer.\n");
  }
}

// Some options have effects beyond their slot: outlev, outmode and outname act on the log file,
// outdir is checked and completed, and the BLAS options clear blasSetUp. The order of the calls
// matters, since each step relies on the state left by the one before.
TEST(ParamAccess, SettingOptionsActsOnLogFileAndBlasSetUp) {
  zvtest::ContextFixture zc;
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char dir[] = "/tmp/zv_params_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  EXPECT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir), 0);
  // The stored directory ends in a slash, which lets a file name be appended directly.
  EXPECT_EQ(std::string(zc->options.outdir), std::string(dir) + "/");
  // The level goes to 0 before file output is chosen. With the default level of 2 the check for a
  // null logFile below would not hold.
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 0), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTMODE, 1), 0);
  EXPECT_EQ(zc->logFile, nullptr);  // nothing is written at outlev 0
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 2), 0);  // raised from 0: the log file opens
  ASSERT_NE(zc->logFile, nullptr);
  EXPECT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "run.log"), 0);
  const std::string logPath = std::string(dir) + "/run.log";
  // The file exists as soon as the name is set, before anything is solved.
  EXPECT_EQ(access(logPath.c_str(), F_OK), 0);
  // Set by hand so that the drop back to 0 can be seen. It is raised again below because each of
  // the two options must clear it by itself.
  zc->blasSetUp = 1;
  EXPECT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_BLASOPTIONLIB, "libblas.so.3"), 0);
  EXPECT_EQ(zc->blasSetUp, 0);
  zc->blasSetUp = 1;
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_BLASOPTION, 2), 0);
  EXPECT_EQ(zc->blasSetUp, 0);
  // A directory that cannot be used is not an error for the caller: the call returns 0 and the
  // slot becomes null, so the earlier directory is dropped too.
  EXPECT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, "/nonexistent/zv"), 0);
  EXPECT_EQ(zc->options.outdir, nullptr);
  EXPECT_EQ(ZV_set_int_param(zc.get(), 999, 1), 0);  // the older multistart's flag
  EXPECT_EQ(zc->oldMultistartFlag, 1);
  // Output is sent back to the screen before the log files are deleted.
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTMODE, 0), 0);
  // rmdir works only on an empty directory, so both possible log files go first. Removing one that
  // does not exist just returns an error, which is ignored.
  std::remove(logPath.c_str());
  std::remove((std::string(dir) + "/zorvan.log").c_str());
  rmdir(dir);
}

// The listing holds only options that differ from their defaults. Its order is not that of the
// calls: maxit is set first here but printed after feastol.
TEST(ParamAccess, ResetAndChangedListing) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 5);
  ZV_set_double_param(zc.get(), ZV_PARAM_FEASTOL, 1e-3);
  // The step from -1 toward zero is 2^-53, half the tolerance, so opttol counts as unchanged and
  // must be absent from the listing although its bits differ.
  ZV_set_double_param(zc.get(), ZV_PARAM_OPTTOL, std::nextafter(-1.0, 0.0));  // equal within 2^-52
  ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "x.log");
  printChangedParams(zc.get(), &zc->options);
  EXPECT_EQ(out.text(),
            "feastol                  0.001\n"
            "maxit                    5\n"
            "outname                  x.log\n");
  EXPECT_EQ(ZV_reset_params_to_defaults(zc.get()), 0);
  // Drops the first listing, so the empty text below speaks for the state after the reset alone.
  out.clear();
  printChangedParams(zc.get(), &zc->options);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->options.outname, nullptr);
}

// Covers the calls that describe options instead of changing them. Those that fill a text buffer
// return -521 when the given size is too small, and the sizes here are chosen right at the limits.
TEST(ParamAccess, DocumentationCalls) {
  zvtest::ContextFixture zc;
  // Starts at a value that none of these calls should deliver, so an output left unwritten would
  // show.
  int n = -9;
  EXPECT_EQ(ZV_get_param_type(zc.get(), ZV_PARAM_HESSOPT, &n), 0);
  // An option with a list of named values reports type 0, the integer type; floats report 1 and
  // strings 2.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(ZVL_get_param_type(zc.get(), ZV_PARAM_FEASTOL, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ZV_get_param_type(zc.get(), ZV_PARAM_OUTDIR, &n), 0);
  EXPECT_EQ(n, 2);
  const struct {
    int id;
    // Zero is expected in two cases: maxit is a plain integer without a value list, and al_method
    // is internal, so its values are not disclosed.
    int count;
  } counts[] = {{ZV_PARAM_BAR_MURULE, 7}, {ZV_PARAM_AL_METHOD, 0}, {ZV_PARAM_MAXIT, 0}, {ZV_PARAM_HESSOPT, 7}};
  for (const auto &c : counts) {
    EXPECT_EQ(ZV_get_num_param_values(zc.get(), c.id, &n), 0);
    EXPECT_EQ(n, c.count) << c.id;
  }
  char text[200];
  // The index call counts positions in the list of visible values, while the call without an index
  // takes the value itself.
  EXPECT_EQ(ZV_get_param_value_doc_from_index(zc.get(), ZV_PARAM_NLP_ALGORITHM, 0, text, sizeof text), 0);
  EXPECT_STREQ(text, "0 (auto): Let the solver choose.");
  EXPECT_EQ(ZV_get_param_value_doc(zc.get(), ZV_PARAM_NLP_ALGORITHM, 3, text, sizeof text), 0);
  EXPECT_STREQ(text, "3 (active): Active-set method.");
  EXPECT_EQ(ZV_get_param_value_doc(zc.get(), ZV_PARAM_NLP_ALGORITHM, -2, text, sizeof text), -521);  // hidden
  // Seven values are visible, so the valid indexes are 0 to 6.
  EXPECT_EQ(ZV_get_param_value_doc_from_index(zc.get(), ZV_PARAM_NLP_ALGORITHM, 7, text, sizeof text), -521);
  // "auto" + "Let the solver choose." + 7 must stay below the size.
  EXPECT_EQ(ZVL_get_param_value_doc(zc.get(), ZV_PARAM_NLP_ALGORITHM, 0, text, 34), 0);
  // The lengths are 4 and 22, and with 7 added they give 33. A size of 34 is therefore the
  // smallest accepted, and 33 is refused.
  EXPECT_EQ(ZVL_get_param_value_doc(zc.get(), ZV_PARAM_NLP_ALGORITHM, 0, text, 33), -521);
  EXPECT_EQ(ZV_get_param_doc(zc.get(), ZV_PARAM_AL_METHOD, text, sizeof text), 0);
  EXPECT_STREQ(text, "Internal parameter\n");
  EXPECT_EQ(ZV_get_param_doc(zc.get(), ZV_PARAM_MAXIT, text, sizeof text), 0);
  EXPECT_STREQ(text, "Largest number of iterations.\n");
  // The returned text has a newline added, so this size has room for the newline or the terminator
  // but not for both.
  EXPECT_EQ(ZV_get_param_doc(zc.get(), ZV_PARAM_MAXIT, text, std::strlen("Largest number of iterations.") + 1), -521);
  EXPECT_EQ(ZV_get_param_name(zc.get(), ZV_PARAM_MAXIT, text, 6), 0);
  EXPECT_STREQ(text, "maxit");
  // The name has 5 characters and needs a sixth byte for the terminator.
  EXPECT_EQ(ZV_get_param_name(zc.get(), ZV_PARAM_MAXIT, text, 5), -521);
  EXPECT_EQ(ZV_get_param_name(zc.get(), 12345, text, sizeof text), -521);
  EXPECT_EQ(ZV_get_param_id(zc.get(), "maxit", &n), 0);
  EXPECT_EQ(n, ZV_PARAM_MAXIT);
  EXPECT_EQ(ZV_get_param_id(zc.get(), "nosuch", &n), -521);
  EXPECT_EQ(ZV_get_param_id_from_index(zc.get(), &n, 0), 0);
  EXPECT_EQ(n, 1109);
  EXPECT_EQ(ZVL_get_param_id_from_index(zc.get(), &n, 233), -521);
  // A refused index overwrites the output with -1; it does not leave the 1109 from the call
  // before.
  EXPECT_EQ(n, -1);
  EXPECT_EQ(ZVL_get_param_id_from_index(zc.get(), nullptr, 0), -521);
  char release[8];
  // Filled with a visible character so that a missing terminator would make the comparison fail.
  std::memset(release, 'x', sizeof release);
  // The length counts characters without the terminator: 5 writes six bytes, so a buffer must be
  // one larger than the length passed. Length 0 writes only the terminator.
  EXPECT_EQ(ZVL_get_release(5, release), 0);
  EXPECT_STREQ(release, "Zorva");
  ZVL_get_release(0, release);
  EXPECT_STREQ(release, "");
}

// A copied block has its own strings, so changing or resetting the context cannot invalidate them.
// The second half checks OptionsSnapshot, which saves the options when it is built and puts them
// back when it is destroyed.
TEST(OptionsCopy, CopiesOwnTheirStrings) {
  zvtest::ContextFixture zc;
  ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "a.log");
  ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 12);
  // Must start zeroed: copyOptionsBlock frees the strings that the target already holds, and an
  // uninitialized pointer there would be passed to free.
  SolverOptions copy{};
  copyOptionsBlock(zc.get(), &copy, &zc->options);
  ASSERT_NE(copy.outname, zc->options.outname);
  ZV_reset_params_to_defaults(zc.get());  // frees the context's texts
  EXPECT_STREQ(copy.outname, "a.log");
  EXPECT_EQ(copy.maxit, 12);
  copyOptionsBlock(zc.get(), &copy, &zc->options);  // the old copy's texts are freed
  EXPECT_EQ(copy.outname, nullptr);
  // The copy belongs to the test, not to the context, so its strings must be released here.
  freeOptionStrings(&copy);

  ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "kept.log");
  {
    // The inner braces set the lifetime: the restore happens at the closing brace, before the
    // checks that follow.
    const OptionsSnapshot saved(zc.get());
    ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "changed.log");
    ZV_set_char_param(zc.get(), ZV_PARAM_INITPTFILE, "x0.txt");
    ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 99);
  }
  EXPECT_STREQ(zc->options.outname, "kept.log");
  // The string was set only while the snapshot lived, so restoring means going back to null, not
  // just to an earlier text.
  EXPECT_EQ(zc->options.initptfile, nullptr);
  EXPECT_EQ(zc->options.maxit, 0);
}

TEST(HostOutput, RoutineReceivesTheMessages) {
  zvtest::ContextFixture zc;
  std::string seen;
  // The lambda captures nothing, so it can be passed as a plain function pointer; the target
  // string travels through the user pointer instead.
  auto collect = [](const char *text, void *user) {
    *static_cast<std::string *>(user) += text;
    return 0;
  };
  EXPECT_EQ(ZV_set_puts_callback(zc.get(), collect, &seen), 0);
  // An unknown id is a simple way to make the context print exactly one message.
  ZV_set_int_param(zc.get(), 12345, 0);
  EXPECT_EQ(seen, "ZVL_set_int_param() Unknown parameter 12345\n");
  zc->stickyError = 1;
  // A sticky error refuses even the removal of a callback, so the flag has to be cleared before it
  // can be taken out.
  EXPECT_EQ(ZV_set_puts_callback(zc.get(), nullptr, nullptr), -515);
  zc->stickyError = 0;
  EXPECT_EQ(ZV_set_puts_callback(zc.get(), nullptr, nullptr), 0);
  EXPECT_EQ(zc->putsCallback, nullptr);
}

}  // namespace
