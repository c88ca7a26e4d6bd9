/*
 * Checks reading and writing of options files: the rules for one line, the messages and return
 * codes, the saved layout, and the tuner file an options file can name. Most tests write a small
 * file into a scratch directory, load it into a context and compare option slots, return code and
 * captured output. A bad line does not stop the reading; it makes the final result -521 while the
 * good lines still take effect. The round-trip test goes through the parameter table, so an option
 * added there is covered without a new case.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "options/options_file.h"
#include "options/param_table.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

using zvtest::readAll;
using zvtest::ScratchDir;

// Second line of the message that follows each rejected option, after the specific reason.
const char *const kNotSet =
    "       This option will be ignored if the optimization continues.\n";

// The name is repeated as the file spelled it, so an unknown token such as outlev#3 appears here
// unchanged.
std::string notSet(const std::string &name) {
  return "ERROR: Zorvan option '" + name + "', was not set correctly.\n" + kNotSet;
}

// Integer values follow C notation: 010 is 8, 0x10 is 16, and 12abc stops at 12. Extra tokens only
// draw a message for outlev but reject the line for feastol, and a string value takes all its
// words joined by single blanks. OUTLEV is accepted in capitals while FEASTOL is an unknown token.
TEST(OptionsFile, LinesAreReadByTheFileRules) {
  const std::string longValue(1100, 'x');
  const struct {
    std::string content;
    int rc;
    // Tested after failed loads too, because a rejected line must leave its option at the value it
    // had before.
    std::function<bool(const SolverOptions &)> holds;
    std::string output;
  } cases[] = {
      {"", 0, [](const SolverOptions &o) { return o.outlev == 2; }, ""},
      {"# only a comment\n\n   \t\n", 0, [](const SolverOptions &o) { return o.outlev == 2; }, ""},
      {"outlev 3 # three\n", 0, [](const SolverOptions &o) { return o.outlev == 3; }, ""},
      {"OUTLEV 4\nHessOpt BFGS\n", 0, [](const SolverOptions &o) { return o.outlev == 4 && o.hessopt == 2; }, ""},
      {"maxit 010\n", 0, [](const SolverOptions &o) { return o.maxit == 8; }, ""},
      {"maxit 0x10\n", 0, [](const SolverOptions &o) { return o.maxit == 16; }, ""},
      {"maxit 12abc\n", 0, [](const SolverOptions &o) { return o.maxit == 12; }, ""},
      {"feastol 1.5e-4\nbar_initmu .25\n", 0,
       [](const SolverOptions &o) { return o.feastol == 1.5e-4 && o.bar_initmu == 0.25; }, ""},
      {"outlev 3 4\n", 0, [](const SolverOptions &o) { return o.outlev == 3; },
       "ZVL_load_param_file found extra tokens for 'outlev', line 1\n"},
      {"outlev_internal app_t+PRE\n", 0, [](const SolverOptions &o) { return o.outlev_internal == 5; }, ""},
      {"initptfile  my   start\tfile\n", 0,
       [](const SolverOptions &o) { return std::strcmp(o.initptfile, "my start file") == 0; }, ""},
      // Ten tokens at most: the last keeps the rest of the line.
      {"initptfile a b c d e f g h i  j\n", 0,
       [](const SolverOptions &o) { return std::strcmp(o.initptfile, "a b c d e f g h i  j\n") == 0; }, ""},
      {"threads 4\n", 0, [](const SolverOptions &o) { return o.numthreads == 4; },
       "WARNING:  Option 'threads' is deprecated, please use 'numthreads'.\n"},
      {"outlev#3\n", -521, [](const SolverOptions &o) { return o.outlev == 2; },
       "ZV_load_param_file found unknown token 'outlev#3', line 1\n" + notSet("outlev#3")},
      {"FEASTOL 1e-3\n", -521, [](const SolverOptions &o) { return o.feastol == -1.0; },
       "ZV_load_param_file found unknown token 'FEASTOL', line 1\n" + notSet("FEASTOL")},
      {"feastol 1e-3 2\n", -521, [](const SolverOptions &o) { return o.feastol == -1.0; },
       "Extra tokens for feastol, line 1\n" + notSet("feastol")},
      {"feastol\n", -521, [](const SolverOptions &) { return true; },
       "Argument for feastol missing, line 1\n" + notSet("feastol")},
      {"feastol inf\n", -521, [](const SolverOptions &o) { return o.feastol == -1.0; },
       "Required numerical parameter not understood for feastol, line 1\n" + notSet("feastol")},
      {"hessopt 9\n", -521, [](const SolverOptions &o) { return o.hessopt == 0; },
       "ZVL_load_param_file detects syntax error for 'hessopt', line 1: 9 is not a valid value\n" +
           notSet("hessopt")},
      {"hessopt newton\n", -521, [](const SolverOptions &o) { return o.hessopt == 0; },
       "ZVL_load_param_file detects syntax error for 'hessopt', line 1\n" + notSet("hessopt")},
      {"outlev_internal app+nothing\n", -521, [](const SolverOptions &o) { return o.outlev_internal == 0; },
       "ZVL_load_param_file detects syntax error for 'outlev_internal', line 1\n" + notSet("outlev_internal")},
      {"maxit\n", -521, [](const SolverOptions &) { return true; },
       "ZVL_load_param_file missing argument for 'maxit', line 1\n" + notSet("maxit")},
      {"maxit -5\n", -521, [](const SolverOptions &o) { return o.maxit == 0; },
       "ZVL_load_param_file finds value -5 for 'maxit' out of range (minimum is 0), line 1\n" + notSet("maxit")},
      {"lmsize 101\n", -521, [](const SolverOptions &o) { return o.lmsize == 8; },
       "ZVL_load_param_file finds value 101 for 'lmsize' out of range (maximum is 100), line 1\n" +
           notSet("lmsize")},
      {"maxit many\n", -521, [](const SolverOptions &o) { return o.maxit == 0; },
       "ZVL_load_param_file detects bad option value 'many' for option 'maxit'.\n"
       "The value for this option setting should be a simple number.\n" +
           notSet("maxit")},
      {"initptfile\n", -521, [](const SolverOptions &o) { return o.initptfile == nullptr; },
       "Argument for initptfile missing, line 1\n" + notSet("initptfile")},
      {"direct 1\n", -521, [](const SolverOptions &o) { return o.nlp_algorithm == 0; },
       "WARNING:  Option 'direct' is deprecated, please use 'nlp_algorithm'.\n" + notSet("direct")},
      // A physical line longer than one read continues as a line of its own.
      {"initptfile " + longValue + "\n", -521,
       [](const SolverOptions &o) { return o.initptfile != nullptr && std::strlen(o.initptfile) == 1012; },
       "ZV_load_param_file found unknown token '" + std::string(88, 'x') + "', line 2\n" +
           notSet(std::string(88, 'x'))},
      // Good lines around a bad one are applied; a later line for an option wins.
      {"maxit 7\nnosuch 1\nfeastol 1e-4\nmaxit 9\n", -521,
       [](const SolverOptions &o) { return o.maxit == 9 && o.feastol == 1e-4; },
       "ZV_load_param_file found unknown token 'nosuch', line 2\n" + notSet("nosuch")},
  };
  const ScratchDir dir;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.content.substr(0, 40));
    // A fresh context for each row keeps the options at their defaults, which the failing rows
    // rely on, such as outlev 2 and lmsize 8.
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_load_param_file(zc.get(), dir.file("case.opt", c.content).c_str()), c.rc);
    EXPECT_TRUE(c.holds(zc->options));
    EXPECT_EQ(out.text(), c.output);
  }
}

// A file that cannot be opened gives -505 for loading and saving alike, reported as an error in
// one case and as a warning in the other. A context that is solving or carries a sticky error
// gives -515.
TEST(OptionsFile, RefusalsBeforeReading) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const ScratchDir dir;
  const std::string missing = dir.path() + "/missing.opt";
  EXPECT_EQ(ZVL_load_param_file(zc.get(), missing.c_str()), -505);
  EXPECT_EQ(out.text(), "ERROR: Zorvan could not open file '" + missing + "' for input.\n");
  out.clear();
  // The directory in this path does not exist, so opening the file for writing has to fail.
  EXPECT_EQ(ZV_save_param_file(zc.get(), (dir.path() + "/no/such/dir.opt").c_str()), -505);
  EXPECT_EQ(out.text(), "WARNING: Zorvan could not open file '" + dir.path() + "/no/such/dir.opt' for output.\n");
  const std::string file = dir.file("set.opt", "maxit 5\n");
  out.clear();
  // The flag is set by hand to stand for a running solve; the file itself is readable and valid,
  // so only the flag can cause the refusal.
  zc->inSolve = 1;
  EXPECT_EQ(ZV_load_param_file(zc.get(), file.c_str()), -515);
  EXPECT_EQ(out.text(), "ERROR: Cannot call ZVL_load_param_file while solving.\n");
  zc->inSolve = 0;
  // With inSolve back at 0, the same code now comes from stickyError alone. The file holds maxit
  // 5, so maxit still being 0 shows that nothing was applied.
  zc->stickyError = 1;
  EXPECT_EQ(ZV_load_param_file(zc.get(), file.c_str()), -515);
  EXPECT_EQ(zc->options.maxit, 0);
  zc->stickyError = 0;
}

// A legal value other than the default for every public option.
void setEveryPublicOption(ZV_context *zc, const std::string &outdir) {
  for (const ParamDef &row : paramTable) {
    // Internal options keep their defaults here, which the reload test later expects of them.
    if ((row.flags & PARAM_INTERNAL) != 0) continue;
    SolverOptions *o = &zc->options;
    switch (row.type) {
      case PARAM_INTEGER: {
        const ParamIntPart &p = row.part.i;
        // One above the default, or one below it when that would pass the maximum. For lmsize,
        // with default 8 and maximum 100, this gives 9.
        const int32_t next = p.defaultValue + 1;
        *optionSlotAs<int32_t>(o, row.slot) =
            (p.boundFlags & PARAM_HAS_MAX) != 0 && next > p.maxValue ? p.defaultValue - 1 : next;
        break;
      }
      case PARAM_FLOAT: {
        const ParamFloatPart &p = row.part.f;
        // A third is used because it has no short decimal form, which makes the rounding in the
        // saved file matter. A range from 0 to 1 gives 0.333..., and an option without a maximum
        // gets 2.333...
        const bool bounded = (p.boundFlags & PARAM_HAS_MAX) != 0;
        *optionSlotAs<double>(o, row.slot) = bounded ? (p.minValue + p.maxValue) / 3.0 : 1.0 / 3.0 + 2.0;
        break;
      }
      case PARAM_STRING: {
        // The slot owns its string, so the old one is freed before strdup puts a new one in its
        // place. Except for outdir, the text contains a blank, so the value is split into two
        // tokens and joined again on loading.
        char **text = optionSlotAs<char *>(o, row.slot);
        std::free(*text);
        *text = strdup(row.slot == SLOT_outdir ? outdir.c_str() : (std::string(row.name) + " value").c_str());
        break;
      }
      default: {
        const ParamListPart &list = row.part.list;
        const int32_t current = *optionSlotAs<int32_t>(o, row.slot);
        // Takes the first listed value that is not hidden and differs from the current one; if
        // there is none, the slot keeps its value.
        for (int32_t k = 0; k < list.numValues; ++k) {
          if (list.values[k].value != current && list.values[k].hidden == 0) {
            *optionSlotAs<int32_t>(o, row.slot) = list.values[k].value;
            break;
          }
        }
        break;
      }
    }
  }
  // Has to come after the loop, which has already given both options other values. With the tuner
  // on, loading would try to open the made-up tuner file name and return -521.
  zc->options.tuner = 0;  // a named tuner file is then only stored
  zc->options.outlev = 4;  // keeps the messages of the reload visible
}

// Saves a context full of changed options and loads the file into a second, untouched one. An
// option that is not written, or is written in a form the reader rejects, shows up as a default
// left in the target or as a message.
TEST(OptionsFile, SaveThenLoadReproducesEveryPublicOption) {
  const ScratchDir dir;
  zvtest::ContextFixture source;
  zvtest::OutputCapture sourceOut(source.get());
  setEveryPublicOption(source.get(), dir.path() + "/");
  const std::string path = dir.path() + "/saved.opt";
  ASSERT_EQ(ZV_save_param_file(source.get(), path.c_str()), 0);

  zvtest::ContextFixture target;
  zvtest::OutputCapture targetOut(target.get());
  ASSERT_EQ(ZV_load_param_file(target.get(), path.c_str()), 0);
  EXPECT_EQ(targetOut.text(), "");
  for (const ParamDef &row : paramTable) {
    SCOPED_TRACE(row.name);
    // Internal options are left out of the file, so the target must still have their defaults.
    const bool internal = (row.flags & PARAM_INTERNAL) != 0;
    switch (row.type) {
      case PARAM_FLOAT: {
        // Doubles are saved with %g, which keeps six significant digits: 2.333... is written as
        // 2.33333. The expected value is therefore the source value after the same rounding, as an
        // exact comparison with the source would fail.
        char written[32];
        std::snprintf(written, sizeof written, "%g", *optionSlotAs<double>(&source->options, row.slot));
        const double expected = internal ? paramDefaultDouble(&row) : std::strtod(written, nullptr);
        EXPECT_EQ(*optionSlotAs<double>(&target->options, row.slot), expected);
        break;
      }
      case PARAM_STRING: {
        const char *loaded = *optionSlotAs<char *>(&target->options, row.slot);
        if (internal) {
          EXPECT_EQ(loaded, nullptr);
        } else {
          // Asserted first because comparing against a null string would hide that the option was
          // not loaded.
          ASSERT_NE(loaded, nullptr);
          EXPECT_STREQ(loaded, *optionSlotAs<char *>(&source->options, row.slot));
        }
        break;
      }
      // Integer options and options with a list of values both sit in 32-bit slots, so one
      // comparison serves them.
      default:
        EXPECT_EQ(*optionSlotAs<int32_t>(&target->options, row.slot),
                  internal ? paramDefaultInt(&row) : *optionSlotAs<int32_t>(&source->options, row.slot));
        break;
    }
  }
}

TEST(OptionsFile, SavedFileLayout) {
  const ScratchDir dir;
  zvtest::ContextFixture zc;
  // A value other than the default proves that the file shows the current setting.
  ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 25);
  const std::string path = dir.path() + "/layout.opt";
  ASSERT_EQ(ZV_save_param_file(zc.get(), path.c_str()), 0);
  const std::string text = readAll(path);
  // Searching backwards from position 0 can match only at the start, so this tests that the text
  // begins with the header.
  EXPECT_EQ(text.rfind("\n# Quenmar Zorvan 15.0.1 Options file\n#", 0), 0u);
  EXPECT_NE(text.find("# Largest number of iterations.\nmaxit                     25\n\n"), std::string::npos);
  EXPECT_NE(text.find("# Algorithm that solves continuous problems.\n"
                      "#     0 (auto): Let the solver choose.\n"
                      "#     1 (direct): Barrier method with direct steps.\n"),
            std::string::npos);
  // An unset string is written as a comment with a dot for its value; a bare name would be
  // rejected on loading for its missing argument.
  EXPECT_NE(text.find("\n# outname                   .\n"), std::string::npos);
  // The stored -1 is written, not a tolerance resolved from it.
  EXPECT_NE(text.find("\nfeastol                   -1\n"), std::string::npos);
  EXPECT_EQ(text.find("al_method"), std::string::npos);  // internal options are not written
  // Unset strings come back as comments: the file reloads without a message.
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(ZV_load_param_file(zc.get(), path.c_str()), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->options.outname, nullptr);
}

// An options file only stores the tuner file name unless the tuner option is on as well. The first
// row gives the name before switching the tuner on, so the order of the two lines does not matter.
TEST(OptionsFile, NamedTunerFileIsReadWhenTheTunerIsOn) {
  const ScratchDir dir;
  // A tuner line may carry several values or none, unlike an options file, where a lone hessopt
  // would be an error.
  const std::string good = dir.file("good.tun", "cg_maxit 50 100\nhessopt\n");
  const std::string bad = dir.file("bad.tun", "hessopt 9\n");
  const struct {
    std::string content;
    int rc;
    // Becomes 1 once the file has been opened, even if a line in it is then rejected; a file that
    // cannot be opened leaves it at 0. Both failures return -521.
    int tunerFileLoaded;
    std::string output;
  } cases[] = {
      {"tuner_optionsfile " + good + "\ntuner on\n", 0, 1, ""},
      {"tuner_optionsfile " + good + "\n", 0, 0, ""},  // tuner off: the name is only stored
      {"tuner 1\ntuner_optionsfile " + bad + "\n", -521, 1,
       "ZVL_load_tuner_file detects syntax error for 'hessopt', line 1: 9 is not a valid value\n" +
           notSet("hessopt")},
      {"tuner 1\ntuner_optionsfile " + dir.path() + "/none.tun\n", -521, 0,
       "WARNING: Zorvan could not open file '" + dir.path() + "/none.tun' for input.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.content);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_load_param_file(zc.get(), dir.file("main.opt", c.content).c_str()), c.rc);
    EXPECT_EQ(zc->tunerFileLoaded, c.tunerFileLoaded);
    EXPECT_EQ(out.text(), c.output);
    // Reading a tuner file changes no option value.
    EXPECT_EQ(zc->options.cg_maxit, -1);
    EXPECT_EQ(zc->options.hessopt, 0);
  }
  // The by-id and by-name setters read the named tuner file too.
  zvtest::ContextFixture zc;
  // The tuner option is untouched in this context, so the setter reads the file at once, where
  // loading an options file would only store the name.
  EXPECT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_TUNER_OPTIONSFILE, good.c_str()), 0);
  EXPECT_EQ(zc->tunerFileLoaded, 1);
  zvtest::OutputCapture out(zc.get());
  // The name matches without regard to case. When the new file has a bad line, the setter fails
  // and the option keeps the earlier path.
  EXPECT_EQ(ZV_set_char_param_by_name(zc.get(), "Tuner_OptionsFile", bad.c_str()), -521);
  EXPECT_STREQ(zc->options.tuner_optionsfile, good.c_str());
}

TEST(OptionsFile, StreamReaderAndTokenizer) {
  // A # that starts a word begins a comment, so #rest yields no token and the count is 2. Blanks,
  // tabs and the line end separate tokens and are not part of them.
  char line[] = "  outlev\t3 #rest\n";
  const char *tokens[kMaxOptionTokens];
  ASSERT_EQ(tokenizeOptionLine(line, tokens), 2);
  EXPECT_STREQ(tokens[0], "outlev");
  EXPECT_STREQ(tokens[1], "3");
  // Within a word the # is an ordinary character, which is why outlev#3 is reported as one unknown
  // token in the table above.
  char hashInside[] = "a#b c";
  ASSERT_EQ(tokenizeOptionLine(hashInside, tokens), 2);
  EXPECT_STREQ(tokens[0], "a#b");

  zvtest::ContextFixture zc;
  FILE *stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  std::fputs("maxit 4\n", stream);
  // The position is at the end after writing, and C requires a repositioning between writing and
  // reading the same stream.
  std::rewind(stream);
  // Starts at -1 so that the 0 checked below must have been written by the reader.
  int named = -1;
  EXPECT_EQ(ZVL_load_param_filep(zc.get(), stream, 0, &named), 0);
  EXPECT_EQ(named, 0);
  EXPECT_EQ(zc->options.maxit, 4);
  // The reader leaves the stream open, so closing it stays with the caller.
  std::fclose(stream);
  // A null stream is refused with its own code, -517, distinct from the -505 for a file that
  // cannot be opened.
  EXPECT_EQ(ZVL_load_param_filep(zc.get(), nullptr, 0, &named), -517);
}

}  // namespace
