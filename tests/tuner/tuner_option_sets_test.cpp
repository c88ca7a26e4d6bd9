// The tuner's option sets: the built-in entries of both tables and their
// conditions, the numbering of combinations, the options a combination
// gives a clone, the skip rules and duplicates, and the count overflow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/clone.h"
#include "linalg/timers.h"
#include "solve/array_utils.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "tuner/tuner_option_sets.h"
#include "zorvan.h"

namespace {

// An expected table entry. Kind 1 marks the integer options and 2 the real-valued
// findiff_relstepsize.
struct Entry {
  std::string name;
  std::vector<double> values;
  int64_t kind = 1;
};

// Compares a table with the expected entries in order. The stride of an entry is the product of
// the value counts before it: three entries of four values have strides 1, 4 and 16, and the final
// product 64 is the number of combinations. An empty table leaves the product at 1.
void expectEntries(const TunerOptionSets &sets, const std::vector<Entry> &entries) {
  ASSERT_EQ(sets.numOptions, static_cast<int32_t>(entries.size()));
  int64_t stride = 1;
  for (size_t k = 0; k < entries.size(); ++k) {
    SCOPED_TRACE(entries[k].name);
    EXPECT_EQ(sets.optionName[k], entries[k].name);
    EXPECT_EQ(sets.valueKind[k], entries[k].kind);
    EXPECT_EQ(sets.stride[k], stride);
    ASSERT_EQ(sets.valueCount[k], static_cast<int64_t>(entries[k].values.size()));
    for (size_t v = 0; v < entries[k].values.size(); ++v) EXPECT_EQ(sets.values[k][v].value, entries[k].values[v]);
    stride *= sets.valueCount[k];
  }
  EXPECT_EQ(sets.numCombinations, stride);
}

// A function that returns a value cannot use ASSERT_EQ, so after a failed build the caller may
// receive a null pointer.
std::unique_ptr<TunerBestSolve> build(ZV_context *zc) {
  std::unique_ptr<TunerBestSolve> best;
  EXPECT_EQ(tunerBuildOptionSets(zc, &best), 0);
  return best;
}

struct Setting {
  const char *name;
  double value;
};

void apply(ZV_context *zc, const std::vector<Setting> &settings) {
  for (const Setting &s : settings) {
    // The setters are typed, and findiff_relstepsize is the only real option in these tables.
    // Another real option must be added here, or the cast below cuts off its fraction.
    const bool real = std::string(s.name) == "findiff_relstepsize";
    const int rc = real ? ZV_set_double_param_by_name(zc, s.name, s.value)
                        : ZV_set_int_param_by_name(zc, s.name, static_cast<int>(s.value));
    ASSERT_EQ(rc, 0) << s.name;
  }
}

const Entry kAlgorithms{"nlp_algorithm", {1, 2, 3, 4}};
const Entry kLinsolvers{"linsolver", {2, 4, 5, 6}};

TEST(TunerOptionSets, ContinuousTableFollowsTheHostSettings) {
  // Each case lists what the host set and the entries that must remain. Giving bar_murule 3 or
  // linsolver 5 removes that entry, whereas nlp_algorithm always stays: 3 narrows it to {3}, 6 is
  // entered as 1, and 5 still gives all four. The chosen algorithm also decides which other
  // options are worth varying, so algorithm 3 has no bar_murule entry and algorithm 2 has its own
  // list for it.
  const struct {
    const char *what;
    std::vector<Setting> settings;
    // A value of 10 adds the entry {0, 10} under the default algorithm, but not in the cases that
    // choose algorithm 2 or 3.
    int32_t directInterval;  // working value
    std::vector<Entry> entries;
  } cases[] = {
      {"defaults", {}, 0, {{"bar_murule", {1, 4, 5, 6}}, kLinsolvers, kAlgorithms}},
      {"direct interval resolved to 10", {}, 10,
       {{"bar_directinterval", {0, 10}}, {"bar_murule", {1, 4, 5, 6}}, kLinsolvers, kAlgorithms}},
      {"active set", {{"nlp_algorithm", 3}}, 10, {kLinsolvers, {"nlp_algorithm", {3}}}},
      {"interior/CG",
       {{"nlp_algorithm", 2}, {"honorbnds", 2}, {"linsolver", 1}},
       10,
       {{"bar_murule", {1, 2}},
        {"bar_feasible", {0, 1, 2}},
        {"bar_penaltycons", {0, 2}},
        {"bar_switchrule", {0, 2}},
        kLinsolvers,
        {"honorbnds", {0, 1, 2}},
        {"nlp_algorithm", {2}}}},
      {"settings the host made", {{"bar_murule", 3}, {"linsolver", 5}, {"nlp_algorithm", 5}}, 0, {kAlgorithms}},
      {"augmented Lagrangian counts as 1", {{"nlp_algorithm", 6}, {"linsolver", 5}}, 0, {{"nlp_algorithm", {1}}}},
      {"finite differences", {{"gradopt", 2}, {"linsolver", 5}, {"bar_murule", 1}}, 0,
       {{"findiff_relstepsize", {0, 0.001}, 2}, kAlgorithms}},
      {"finite differences with a step", {{"gradopt", 3}, {"findiff_relstepsize", 1e-7}, {"linsolver", 5},
                                          {"bar_murule", 1}}, 0, {kAlgorithms}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    zvtest::buildHs071(zc.get());
    apply(zc.get(), c.settings);
    // Written after the settings and before the build, which reads it in place of a value that a
    // solve would have worked out.
    zc->resolvedBarDirectinterval = c.directInterval;
    const std::unique_ptr<TunerBestSolve> best = build(zc.get());
    expectEntries(*zc->tunerOptionSets, c.entries);
    // Every case above keeps an nlp_algorithm entry, even if with a single value.
    EXPECT_EQ(zc->tunerOptionSets->hasAlgorithmEntry, 1);
    EXPECT_EQ(best->combinationCount, zc->tunerOptionSets->numCombinations);
  }
}

// The second table serves every model with integer variables; which of its
// entries apply depends on the MIP settings and on whether the model is an LP.
TEST(TunerOptionSets, IntegerTableFollowsTheMipSettings) {
  // Gives a value to each option that the cases below expect as an entry, so that nothing is left
  // to vary for the LP or the QP. The finite-difference step is included because gradopt 2 with
  // mip_method 3 would otherwise bring in its entry.
  const std::vector<Setting> allSet = {{"mip_clique", 1},      {"mip_heuristic_strategy", 1}, {"mip_mir", 1},
                                       {"mip_root_lpalg", 1},  {"mip_node_nlpalg", 2},        {"mip_root_nlpalg", 2},
                                       {"gradopt", 2},         {"mip_method", 3},             {"findiff_relstepsize", 1e-6}};
  const struct {
    const char *what;
    // Chooses the builder. The LP is offered mip_root_lpalg, the QP the two nlpalg options
    // instead.
    bool linear;
    std::vector<Setting> settings;
    std::vector<Entry> entries;
  } cases[] = {
      {"LP, defaults", true, {},
       {{"mip_clique", {0, 1}}, {"mip_heuristic_strategy", {1, 2}}, {"mip_mir", {0, 1}}, {"mip_root_lpalg", {2, 3}}}},
      {"QP, defaults", false, {},
       {{"mip_clique", {0, 1}},
        {"mip_heuristic_strategy", {1, 2}},
        {"mip_mir", {0, 1}},
        {"mip_node_nlpalg", {1, 3}},
        {"mip_root_nlpalg", {1, 3}}}},
      {"QP, MISQP with finite differences", false,
       {{"mip_clique", 0}, {"mip_heuristic_strategy", 2}, {"mip_mir", 0}, {"mip_node_nlpalg", 1},
        {"mip_root_nlpalg", 3}, {"mip_method", 3}, {"gradopt", 3}},
       {{"findiff_relstepsize", {0, 0.001}, 2}}},
      {"LP, finite differences without MISQP", true,
       {{"mip_clique", 0}, {"mip_heuristic_strategy", 2}, {"mip_mir", 0}, {"mip_root_lpalg", 2}, {"gradopt", 2}},
       {}},
      {"LP, every option set", true, allSet, {}},
      {"QP, every option set", false, allSet, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    if (c.linear) {
      zvtest::buildSmallLp(zc.get());
    } else {
      zvtest::buildSmallQp(zc.get());
    }
    // Finalising comes first, since the check of linearity below and the build both look at the
    // finished model.
    zvtest::finalizeAsSolve(zc.get());
    ASSERT_EQ(isLinearModel(zc.get()), c.linear ? 1 : 0);
    // This flag alone switches the build to the integer table; the model itself is not changed.
    zc->integerModel = 1;
    apply(zc.get(), c.settings);
    const std::unique_ptr<TunerBestSolve> best = build(zc.get());
    expectEntries(*zc->tunerOptionSets, c.entries);
    // The integer table varies mip_node_nlpalg and mip_root_nlpalg, not nlp_algorithm, so the flag
    // stays 0.
    EXPECT_EQ(zc->tunerOptionSets->hasAlgorithmEntry, 0);
    // With nothing to vary there is still one combination, the empty product.
    EXPECT_EQ(best->combinationCount, c.entries.empty() ? 1 : zc->tunerOptionSets->numCombinations);
  }
}

TEST(TunerOptionSets, StatisticsStartAtZeroAndTheRecordAtItsInitialValues) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071(zc.get());
  ASSERT_EQ(ZV_set_obj_goal(zc.get(), 1), 0);
  // The sets are allocated early so that counts can be planted in them; the build must then clear
  // these leftovers.
  allocTunerOptionSets(zc.get());
  zc->tunerOptionSets->values[0][3].runs = 7;
  zc->tunerOptionSets->values[1][0].totalTime = 2.5;
  const std::unique_ptr<TunerBestSolve> best = build(zc.get());
  // The default table has three entries of four values each, and none of those values is 0, so a
  // zero value would show that the reset wiped too much.
  for (int k = 0; k < 3; ++k) {
    for (int v = 0; v < 4; ++v) {
      const TunerValueStats &s = zc->tunerOptionSets->values[k][v];
      EXPECT_EQ(s.runs, 0);
      EXPECT_EQ(s.totalTime, 0.0);
      EXPECT_NE(s.value, 0.0);
    }
  }
  EXPECT_EQ(best->state, kTunerRunning);
  EXPECT_EQ(best->status, -200);
  // With objective goal 1 the record starts at the negative end of the objective range.
  EXPECT_EQ(best->kept.objective, -zc->options.objrange);
  EXPECT_EQ(best->kept.absFeasError, DBL_MAX);
  EXPECT_EQ(best->kept.x, std::vector<double>(4, 0.0));
  // Six multipliers: two for the constraints and four for the variables.
  EXPECT_EQ(best->kept.lambda, std::vector<double>(6, 0.0));
  EXPECT_EQ(best->kept.c, std::vector<double>(2, 0.0));
}

// Numbering: entry 0 varies fastest. Under algorithms 3 and 4 bar_murule is
// not applied, so of the 64 default combinations 40 change something.
TEST(TunerOptionSets, CombinationsOnAClone) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071(zc.get());
  // Each clone limit has two sources and the smaller must win: 5 rather than 50 for maxtime, 30
  // rather than 100 for maxtime_real. The ranges tested below leave a second for time already
  // used.
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIME, 50.0), 0);
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_TUNER_MAXTIMEREAL, 30.0), 0);
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_TUNER_SUB_MAXTIME, 5.0), 0);
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_MAXTIMEREAL, 100.0), 0);
  // The clone must not inherit tuner and datacheck, or it would start tuning itself, while feastol
  // shows that an ordinary setting does carry over.
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_TUNER, 1), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_DATACHECK, 1), 0);
  ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_FEASTOL, 1.0), 0);
  const std::unique_ptr<TunerBestSolve> best = build(zc.get());
  ASSERT_EQ(best->combinationCount, 64);
  // The real-time limit depends on the time since the tuner started, so the slot must be running
  // before a combination is applied.
  timerStart(zc->timers, 37);
  ZV_context *clone = cloneSolverInstance(zc.get(), nullptr, nullptr, nullptr, CLONE_TUNER);
  ASSERT_NE(clone, nullptr);
  copyModelAndParams(zc.get(), clone, 0, 0, 0);
  int algorithm = 0;
  // Combination 5 is 1 + 1 * 4 + 0 * 16: the second bar_murule value 4, the second linsolver value
  // 4 and the first algorithm 1.
  EXPECT_EQ(tunerApplyCombination(zc.get(), clone, 5, &algorithm), 0);
  EXPECT_EQ(algorithm, 1);
  const SolverOptions &o = clone->options;
  EXPECT_EQ(o.bar_murule, 4);
  EXPECT_EQ(o.linsolver, 4);
  EXPECT_EQ(o.nlp_algorithm, 1);
  EXPECT_EQ(o.tuner, 0);
  EXPECT_EQ(o.datacheck, 0);
  EXPECT_EQ(o.feastol, 1.0);  // the parent's own setting
  EXPECT_LE(o.maxtime, 5.0);
  EXPECT_GT(o.maxtime, 4.0);
  EXPECT_LE(o.maxtime_real, 30.0);
  EXPECT_GT(o.maxtime_real, 29.0);

  std::vector<int64_t> duplicates;
  int solved = 0;
  // The same clone takes all the combinations in turn, so each call must undo what the one before
  // it set. A return of 1 marks a combination that repeats another one.
  for (int64_t c = 0; c < 64; ++c) {
    if (tunerApplyCombination(zc.get(), clone, c, &algorithm) == 1) {
      duplicates.push_back(c);
    } else {
      ++solved;
    }
    // The algorithm entry has stride 16, so c / 16 is the index of its value, and the values run
    // from 1 to 4.
    EXPECT_EQ(algorithm, 1 + c / 16) << c;
  }
  // Algorithms 1 and 2 keep all 32 of their combinations; algorithms 3 and 4 keep one for each of
  // the four linsolver values, 8 together.
  EXPECT_EQ(solved, 40);
  // From 32 on, combinations that differ only in bar_murule are the same solve. The first of each
  // four stays, so 32 is solved and 33 to 35 repeat it.
  const std::vector<int64_t> expected = {33, 34, 35, 37, 38, 39, 41, 42, 43, 45, 46, 47,
                                         49, 50, 51, 53, 54, 55, 57, 58, 59, 61, 62, 63};
  EXPECT_EQ(duplicates, expected);
  // Under algorithm 3 the clone keeps the bar_murule of its defaults.
  tunerApplyCombination(zc.get(), clone, 33, &algorithm);
  EXPECT_EQ(clone->options.bar_murule, 0);
  // The clone is not owned by a fixture and is freed here, while its parent still exists.
  ZV_free(&clone);
}

TEST(TunerOptionSets, SkipRules) {
  zvtest::ContextFixture zc;
  allocTunerOptionSets(zc.get());
  TunerOptionSets *sets = zc->tunerOptionSets;
  // Starts from an empty table, so the entry numbers in the cases are the positions in the list of
  // names below.
  resetTunerOptionSets(sets);
  const double none[] = {1};
  // The odd spellings are deliberate: whole names such as HessOpt and LINSOLVER must match in any
  // case, but the bar_ prefix only in lower case.
  for (const char *name : {"bar_murule", "act_lpalg", "HessOpt", "LINSOLVER", "Bar_murule"}) {
    // The value under test is passed to tunerSkipsEntry by each case, so one placeholder value per
    // entry is enough.
    appendTunerEntry(sets, name, 1, 1, none);
  }
  const struct {
    int32_t entry;
    double value;
    int algorithm;
    bool withHessopt;
    bool skipped;
  } cases[] = {
      {0, 1, 3, true, true},  {0, 1, 4, true, true},   {0, 1, 1, true, false}, {0, 1, 0, true, false},
      {4, 1, 3, true, false},  // the prefix compares with case
      {1, 1, 1, true, true},  {1, 1, 2, true, true},   {1, 1, 3, true, false},
      {2, 4, 1, true, true},  {2, 5, 4, true, true},   {2, 5, 4, false, false}, {2, 4, 2, true, false},
      {2, 6, 1, true, false}, {3, 1, 0, false, true},  {3, 2, 0, false, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(tunerSkipsEntry(sets, c.entry, c.value, c.algorithm, c.withHessopt), c.skipped)
        << sets->optionName[c.entry] << " " << c.value << " alg " << c.algorithm;
  }
}

// A tuner file with the algorithms 3 and 4 and two bar_murule values: only
// the combinations that change the algorithm change anything.
TEST(TunerOptionSets, FileEntriesUnderActiveSetAlgorithms) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071(zc.get());
  allocTunerOptionSets(zc.get());
  TunerOptionSets *sets = zc->tunerOptionSets;
  resetTunerOptionSets(sets);
  const double murules[] = {1, 4};
  const double algorithms[] = {3, 4};
  appendTunerEntry(sets, "bar_murule", 1, 2, murules);
  appendTunerEntry(sets, "nlp_algorithm", 1, 2, algorithms);
  // Appending an entry does not stand for loading a file: both flags are set by hand so that the
  // build keeps these entries instead of filling in the built-in table.
  sets->hasAlgorithmEntry = 1;
  zc->tunerFileLoaded = 1;
  const std::unique_ptr<TunerBestSolve> best = build(zc.get());
  ZV_context *clone = cloneSolverInstance(zc.get(), nullptr, nullptr, nullptr, CLONE_TUNER);
  ASSERT_NE(clone, nullptr);
  copyModelAndParams(zc.get(), clone, 0, 0, 0);
  std::vector<int> duplicate;
  for (int64_t c = 0; c < 4; ++c) {
    int algorithm = 0;
    duplicate.push_back(tunerApplyCombination(zc.get(), clone, c, &algorithm));
    // Two bar_murule values give the algorithm entry stride 2, so combinations 0 and 1 use
    // algorithm 3, and 2 and 3 use algorithm 4.
    EXPECT_EQ(algorithm, c < 2 ? 3 : 4);
  }
  // Combinations 1 and 3 differ from 0 and 2 only in bar_murule, which has no effect under these
  // algorithms.
  EXPECT_EQ(duplicate, (std::vector<int>{0, 1, 0, 1}));
  ZV_free(&clone);
}

TEST(TunerOptionSets, CombinationCountOverflow) {
  EXPECT_EQ(timesCombinationCount(1, 100), 100);
  // INT64_MAX is odd, so halving drops the remainder and doubling gives INT64_MAX - 1, the largest
  // even count that fits. One more before doubling would give 2^63.
  EXPECT_EQ(timesCombinationCount(INT64_MAX / 2, 2), INT64_MAX - 1);
  EXPECT_EQ(timesCombinationCount(INT64_MAX / 2 + 1, 2), kTunerCountOverflow);
  // The overflow mark must survive further factors, even 1, or a later entry could turn it back
  // into an ordinary count.
  EXPECT_EQ(timesCombinationCount(kTunerCountOverflow, 1), kTunerCountOverflow);

  zvtest::ContextFixture zc;
  zvtest::buildHs071(zc.get());
  allocTunerOptionSets(zc.get());
  resetTunerOptionSets(zc->tunerOptionSets);
  // Planting the mark avoids building a table that large; with tunerFileLoaded set, the build
  // takes the count as it finds it.
  zc->tunerOptionSets->numCombinations = kTunerCountOverflow;
  zc->tunerFileLoaded = 1;
  // Declared after the context, so it is destroyed first and puts the old output routine back
  // while the context still exists.
  zvtest::OutputCapture out(zc.get());
  std::unique_ptr<TunerBestSolve> best;
  // The call itself returns -1, while the specific code -525 is left in the context.
  EXPECT_EQ(tunerBuildOptionSets(zc.get(), &best), -1);
  EXPECT_EQ(zc->returnCode, -525);
  EXPECT_EQ(out.text(),
            "\nERROR: The number of tuner option combinations exceeds LONG_MAX=9223372036854775807.\n"
            "       Please decrease the number of options for tuning.\n\n");
}

}  // namespace
