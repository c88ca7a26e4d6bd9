/*
 * Checks how a tuner options file becomes the sets of values to try, and what is printed and
 * returned on the way. Each case writes a small file into a scratch directory, loads it into a
 * fresh context and compares the return code, the output and the sets. Loading must only fill the
 * sets and the loaded flag, leaving the option values themselves as they were. Further tests cover
 * repeated loading, refused calls and the built-in ranges that stand in for a line without values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/tuner_file.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

// One expected option set. In the cases here, kind is 1 for options with whole-number values and 2
// for real ones.
struct Entry {
  std::string name;
  int64_t kind;
  std::vector<double> values;
};

// Both ends are included: range(2, 8) gives seven values.
std::vector<double> range(int lo, int hi) {
  std::vector<double> values;
  for (int v = lo; v <= hi; ++v) values.push_back(v);
  return values;
}

const std::string kNotSet = "       This option will be ignored if the optimization continues.\n";

// Compares the sets with the entries in order. The ASSERT checks leave only this helper, not the
// calling test, but they do keep the loops from indexing past a wrong count.
void expectSets(const TunerOptionSets &sets, const std::vector<Entry> &entries, int hasAlgorithm) {
  ASSERT_EQ(sets.numOptions, static_cast<int32_t>(entries.size()));
  EXPECT_EQ(sets.hasAlgorithmEntry, hasAlgorithm);
  int64_t product = 1;
  int64_t maxFromLines = 0;
  for (size_t k = 0; k < entries.size(); ++k) {
    SCOPED_TRACE(entries[k].name);
    EXPECT_EQ(sets.optionName[k], entries[k].name);
    EXPECT_EQ(sets.valueKind[k], entries[k].kind);
    ASSERT_EQ(sets.valueCount[k], static_cast<int64_t>(entries[k].values.size()));
    // The stride is the product of the counts before this entry. With 6 hessopt values and 3
    // feastol values the strides are 1 and 6, and the combinations 18.
    EXPECT_EQ(sets.stride[k], product);
    for (size_t v = 0; v < entries[k].values.size(); ++v) EXPECT_EQ(sets.values[k][v].value, entries[k].values[v]);
    product *= sets.valueCount[k];
    // The algorithm entry comes last and counts towards the combinations but not towards
    // maxValues. With bar_murule at 2 values and nlp_algorithm at 5, there are 10 combinations and
    // maxValues is 2.
    const bool algorithmEntry = hasAlgorithm != 0 && k + 1 == entries.size();
    if (!algorithmEntry) maxFromLines = std::max(maxFromLines, sets.valueCount[k]);
  }
  // With no entries the product stays 1, so an empty set still counts as one combination.
  EXPECT_EQ(sets.numCombinations, product);
  EXPECT_EQ(sets.maxValues, maxFromLines);
}

TEST(TunerFile, LinesBecomeOptionSets) {
  const zvtest::ScratchDir dir;
  const struct {
    std::string content;
    int hessopt;  // when the reading starts
    int rc;
    std::vector<Entry> entries;
    int hasAlgorithm;
    std::string output;
  } cases[] = {
      {"hessopt\nfeastol 1e-3 1e-4 1e-5\n", 0, 0,
       {{"hessopt", 1, range(1, 6)}, {"feastol", 2, {1e-3, 1e-4, 1e-5}}}, 0, ""},
      {"LinSolver\n# comment\n\nbar_initmu 0.5 0.1\n", 0, 0,
       {{"LinSolver", 1, range(2, 8)}, {"bar_initmu", 2, {0.5, 0.1}}}, 0, ""},
      {"feastol\n", 0, 0, {}, 0,
       "Zorvan Tuner ignoring option 'feastol', which has no tuning value settings.\n"},
      {"lmsize\n", 6, 0, {{"lmsize", 1, range(1, 100)}}, 0, ""},
      {"lmsize\n", 0, 0, {}, 0,
       "Zorvan Tuner ignoring option 'lmsize', which is only valid for the LBFGS Hessian option.\n"},
      {"hessopt 1 2\nHESSOPT 3\n", 0, 0, {{"hessopt", 1, {1, 2}}}, 0,
       "Tuning option 'HESSOPT' has been set multiple times in the Tuner options file.\n"
       "Only the first setting will be used.\n"},
      {"maxit 10 20\n", 0, 0, {}, 0,
       "Zorvan Tuner ignoring option 'maxit', which is not a valid tuning option.\n"},
      {"outdir /tmp\n", 0, 0, {}, 0,
       "Character type option 'outdir' defined in Tuner options file will be ignored.\n"},
      // The algorithm entry comes last, from the later of two lines, and keeps five values.
      {"algorithm 1 2\nbar_murule 1 3\nnlp_algorithm 3 4 1 2 3 4 1\n", 0, 0,
       {{"bar_murule", 1, {1, 3}}, {"nlp_algorithm", 1, {3, 4, 1, 2, 3}}}, 1,
       "WARNING:  Option 'algorithm' is deprecated, please use 'nlp_algorithm'.\n"},
      {"nlp_algorithm\n", 0, 0, {{"nlp_algorithm", 1, range(1, 4)}}, 1, ""},
      // A failed line is reported and skipped; the others still count.
      {"hessopt 9\nbar_murule 2\n", 0, -521, {{"bar_murule", 1, {2}}}, 0,
       "ZVL_load_tuner_file detects syntax error for 'hessopt', line 1: 9 is not a valid value\n"
       "ERROR: Zorvan option 'hessopt', was not set correctly.\n" + kNotSet},
      {"mip_heuristic 1\n", 0, -521, {}, 0,
       "WARNING:  Option 'mip_heuristic' is deprecated, please use 'mip_heuristic_strategy'.\n"
       "ERROR: Zorvan option 'mip_heuristic', was not set correctly.\n" + kNotSet},
      {"par_numthreads 2 4\n", 0, 0, {{"par_numthreads", 1, {2, 4}}}, 0,
       "WARNING:  Option 'par_numthreads' is deprecated, please use 'numthreads'.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.content);
    zvtest::ContextFixture zc;
    // Must be set before loading: a line with lmsize is accepted in the case where hessopt is 6
    // and ignored where it is 0.
    zc->options.hessopt = c.hessopt;
    const double feastol = zc->options.feastol;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_load_tuner_file(zc.get(), dir.file("t.tun", c.content).c_str()), c.rc);
    EXPECT_EQ(out.text(), c.output);
    // The sets exist even when no line was usable, so an empty result is an object with zero
    // options, not null.
    ASSERT_NE(zc->tunerOptionSets, nullptr);
    expectSets(*zc->tunerOptionSets, c.entries, c.hasAlgorithm);
    // Holds for the cases returning -521 too: a bad line doesn't undo the loading.
    EXPECT_EQ(zc->tunerFileLoaded, 1);
    // The reading changes no option value.
    EXPECT_EQ(zc->options.hessopt, c.hessopt);
    EXPECT_EQ(zc->options.feastol, feastol);
    EXPECT_EQ(zc->options.outdir, nullptr);
  }
}

TEST(TunerFile, EachReadingStartsAfreshAndNamesTheFileOnce) {
  const zvtest::ScratchDir dir;
  const std::string first = dir.file("a.tun", "hessopt\nbar_murule\n");
  const std::string second = dir.file("b.tun", "feastol 1 2\n");
  zvtest::ContextFixture zc;
  EXPECT_EQ(ZVL_load_tuner_file(zc.get(), first.c_str()), 0);
  // Both lines have no values and take their built-in ranges: 6 hessopt values times 6 for
  // bar_murule.
  EXPECT_EQ(zc->tunerOptionSets->numCombinations, 36);
  EXPECT_STREQ(zc->options.tuner_optionsfile, first.c_str());
  EXPECT_EQ(ZV_load_tuner_file(zc.get(), second.c_str()), 0);
  // Only the second file's option is present, so a new reading replaces the sets instead of adding
  // to them.
  expectSets(*zc->tunerOptionSets, {{"feastol", 2, {1, 2}}}, 0);
  // The option keeps the first file's name even though the sets now come from the second.
  EXPECT_STREQ(zc->options.tuner_optionsfile, first.c_str());
}

TEST(TunerFile, RefusalsLeaveTheSetsAlone) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const std::string missing = dir.path("none.tun");
  EXPECT_EQ(ZV_load_tuner_file(zc.get(), missing.c_str()), -505);
  EXPECT_EQ(out.text(), "WARNING: Zorvan could not open file '" + missing + "' for input.\n");
  out.clear();
  zc->inSolve = 1;
  // The file is valid, so only the solving state can be the cause of this refusal.
  EXPECT_EQ(ZV_load_tuner_file(zc.get(), dir.file("a.tun", "hessopt\n").c_str()), -515);
  zc->inSolve = 0;
  EXPECT_EQ(out.text(), "WARNING: Cannot call ZVL_load_tuner_file while solving.\n");
  // Neither the failed open nor the refused call may create sets or mark a file as loaded.
  EXPECT_EQ(zc->tunerOptionSets, nullptr);
  EXPECT_EQ(zc->tunerFileLoaded, 0);
  EXPECT_EQ(ZV_load_tuner_file(nullptr, missing.c_str()), -516);
}

TEST(TunerFile, BuiltInRanges) {
  const struct {
    const char *name;
    // A result of 2 means a built-in range, 1 a tunable option that needs its values in the file,
    // and 0 an option that can't be tuned.
    int result, lo, hi;
  } cases[] = {
      {"HessOpt", 2, 1, 6},    {"linsolver", 2, 2, 8},    {"lmsize", 2, 1, 100}, {"scale_vars", 2, 0, 1},
      {"mip_rounding", 2, 0, 4}, {"feastol", 1, -1, -1}, {"par_numthreads", 1, -1, -1}, {"maxit", 0, -1, -1},
      {"outdir", 0, -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is not an expected bound in any case, so a function that left lo and hi untouched would
    // fail, also where both should become -1.
    int lo = 7;
    int hi = 7;
    EXPECT_EQ(tunerOptionRange(c.name, &lo, &hi), c.result);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
}

}  // namespace
