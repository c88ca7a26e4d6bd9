/*
 * These tests check how options travel from one context to another, through copyParams and the
 * narrower lists for threads and sub-solves, and how a saved block is put back. The broad test
 * walks paramTable, gives each row of the source a legal value other than its default, copies, and
 * compares row by row with the target or with an untouched context. The smaller tests pin the
 * rules behind that: defaults are not copied, each list leaves out what is not its own, and a
 * setting refused by the target is passed over. Contexts come with captured output, so warnings
 * raised by copying can be examined.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "linalg/tolerance.h"
#include "options/options_copy.h"
#include "options/param_copy.h"
#include "options/param_table.h"
#include "support/test_support.h"

namespace {

// A bound counts only when its flag is set. Without the flag, minValue or maxValue is ignored
// whatever it holds.
bool inRange(const ParamIntPart &p, int32_t v) {
  return ((p.boundFlags & PARAM_HAS_MIN) == 0 || v >= p.minValue) &&
         ((p.boundFlags & PARAM_HAS_MAX) == 0 || v <= p.maxValue);
}
bool inRange(const ParamFloatPart &p, double v) {
  return ((p.boundFlags & PARAM_HAS_MIN) == 0 || v >= p.minValue) &&
         ((p.boundFlags & PARAM_HAS_MAX) == 0 || v <= p.maxValue);
}

// Puts a legal value other than the default into the row's slot.
void setOtherValue(SolverOptions *o, const ParamDef &row, const std::string &dir) {
  // The slot is written directly, past the setters, so the value chosen here has to be legal by
  // itself. The broad copy test later checks that the target gave no warning about an illegal
  // value.
  switch (row.type) {
    case PARAM_INTEGER: {
      // maxit has default 0 and minimum 0, so it gets 1. Where the upper bound excludes the
      // default plus one, the value below is taken without a further check.
      const int32_t d = row.part.i.defaultValue;
      *optionSlotAs<int32_t>(o, row.slot) = inRange(row.part.i, d + 1) ? d + 1 : d - 1;
      return;
    }
    case PARAM_FLOAT: {
      const double d = row.part.f.defaultValue;
      double v = d + 1.0;
      if (!inRange(row.part.f, v)) v = d / 2.0;
      // Also catches defaults where the steps above change nothing. At 1e20, adding 1 yields the
      // same double, and half of a zero default is zero again; in such cases the minimum serves as
      // the other value.
      if (!inRange(row.part.f, v) || relativeEqual(v, d, 0x1p-52) != 0) v = row.part.f.minValue;
      *optionSlotAs<double>(o, row.slot) = v;
      return;
    }
    // The text is allocated because the options block frees its strings. The old pointer is
    // overwritten here, so the caller must free it first. outdir gets a directory that exists,
    // since its setter drops one that cannot be used.
    case PARAM_STRING:
      *optionSlotAs<char *>(o, row.slot) = strdup(row.slot == SLOT_outdir ? dir.c_str() : "other.txt");
      return;
    default: {
      const int32_t d = paramDefaultInt(&row);
      // Takes the first listed value, or the second when the first is the default, which requires
      // such a row to list at least two values.
      const ParamValueDef *v = row.part.list.values;
      *optionSlotAs<int32_t>(o, row.slot) = v[0].value != d ? v[0].value : v[1].value;
      return;
    }
  }
}

// Compares one option by the type of its row. Floats are compared exactly, because a copied value
// goes through no arithmetic.
bool sameValue(const SolverOptions &a, const SolverOptions &b, const ParamDef &row) {
  switch (row.type) {
    case PARAM_FLOAT: return *optionSlotAs<double>(&a, row.slot) == *optionSlotAs<double>(&b, row.slot);
    case PARAM_STRING: {
      const char *x = *optionSlotAs<char *>(&a, row.slot);
      const char *y = *optionSlotAs<char *>(&b, row.slot);
      // Two null pointers are equal, and null differs from any text, including an empty one. The
      // null checks keep strcmp away from null pointers.
      return x == y || (x != nullptr && y != nullptr && std::strcmp(x, y) == 0);
    }
    default: return *optionSlotAs<int32_t>(&a, row.slot) == *optionSlotAs<int32_t>(&b, row.slot);
  }
}

// A context made by ZV_new whose output is collected.
struct QuietContext {
  zvtest::ContextFixture zc;
  // Must stay below zc: members are initialized in order of declaration and this one needs the
  // finished context. Destruction runs in reverse, so the capture goes first.
  zvtest::OutputCapture out{zc.get()};
  ZV_context *get() const { return zc.get(); }
};

TEST(ParamCopy, CopiesEveryChangedOptionButTheExcludedOnes) {
  const std::set<std::string> excluded = {
      "concurrent_evals", "numthreads", "blas_numthreads", "linsolver_numthreads", "conic_numthreads",
      "ms_numthreads", "mip_numthreads", "ma_outsub", "tuner_optionsfile", "presolveop_substitution_fillin",
      "ms_terminaterule_tol", "soltype", "initptfile", "presolveop_dualfix", "mip_initptfile", "mip_cutoff_abs",
      "mip_cutoff_rel", "mip_skipfactor", "mip_maxsepcons", "mip_cutting_plane_reltol", "presolveop_fixvar",
      "presolveop_coeff_tightening"};
  // Guards the list itself: a repeated name would shrink the set, and a forgotten comma would
  // silently join two literals into one.
  ASSERT_EQ(excluded.size(), 22u);
  char dirTemplate[] = "/tmp/zv_param_copy_XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  // Ends in a slash because the outdir setter stores it that way. The source slot is filled
  // directly and must match what the target holds after the copy.
  const std::string dir = std::string(dirTemplate) + "/";
  {
    // The contexts live in an inner block so that they are gone before the directory they were
    // pointed at is deleted.
    QuietContext src;
    QuietContext dst;
    // Never written to; it supplies the expected values for the excluded options.
    QuietContext fresh;
    for (const ParamDef &row : paramTable) {
      // setOtherValue overwrites the pointer, so the old string has to be released beforehand.
      if (row.type == PARAM_STRING) std::free(*optionSlotAs<char *>(&src.get()->options, row.slot));
      setOtherValue(&src.get()->options, row, dir);
    }
    // hessopt follows the source's resolved Hessian choice, not its slot.
    src.get()->resolvedHessopt = 2;
    copyParams(src.get(), dst.get());
    for (const ParamDef &row : paramTable) {
      SCOPED_TRACE(row.name);
      if (std::strcmp(row.name, "hessopt") == 0) {
        EXPECT_EQ(dst.get()->options.hessopt, 2);
      } else if (excluded.count(row.name) != 0) {
        EXPECT_TRUE(sameValue(dst.get()->options, fresh.get()->options, row));
      } else {
        EXPECT_TRUE(sameValue(dst.get()->options, src.get()->options, row));
      }
    }
    // An illegal value would be reset with a warning, so this also confirms that setOtherValue
    // chose legal ones.
    EXPECT_EQ(dst.out.text().find("illegal"), std::string::npos) << dst.out.text();
  }
  std::filesystem::remove_all(dirTemplate);
}

// Copying carries over changes and is not a full assignment: where the source holds a default,
// whatever the target had before stays.
TEST(ParamCopy, ValuesAtTheirDefaultsAreNotCopied) {
  QuietContext src;
  QuietContext dst;
  ZV_set_int_param(src.get(), ZV_PARAM_MAXIT, 50);
  ZV_set_double_param(src.get(), ZV_PARAM_OPTTOL, 1e-8);
  ZV_set_int_param(dst.get(), ZV_PARAM_MIP_MAXNODES, 7);  // the source keeps the default 0
  ZV_set_int_param(dst.get(), ZV_PARAM_HESSOPT, 3);      // the source's resolved choice is the default
  // Only the slot is changed, not resolvedHessopt. The copy goes by the resolved choice, so the
  // target must keep its 3.
  src.get()->options.hessopt = 1;
  copyParams(src.get(), dst.get());
  EXPECT_EQ(dst.get()->options.maxit, 50);
  EXPECT_EQ(dst.get()->options.opttol, 1e-8);
  EXPECT_EQ(dst.get()->options.mip_maxnodes, 7);
  EXPECT_EQ(dst.get()->options.hessopt, 3);
}

// Each row names one option that the list copies and one that it must leave out. Several options
// appear on both sides in different rows, such as mip_maxnodes, which the QP list copies and the
// augmented Lagrangian list does not.
TEST(ParamCopy, PartialListsCopyTheirOptionsOnly) {
  const struct {
    const char *what;
    std::function<void(ZV_context *, ZV_context *)> copy;
    int copied;
    int skipped;
  } cases[] = {
      {"threads", copyThreadParams, ZV_PARAM_NUMTHREADS, ZV_PARAM_MAXIT},
      {"threads", copyThreadParams, ZV_PARAM_MIP_NUMTHREADS, ZV_PARAM_MIP_MAXNODES},
      {"qp sub-solve", copyParamsForQpSubsolve, ZV_PARAM_MIP_MAXNODES, ZV_PARAM_BAR_MURULE},
      {"augmented Lagrangian", copyParamsForAugLagSubproblem, ZV_PARAM_BAR_MURULE, ZV_PARAM_MIP_MAXNODES},
      {"general", copyParams, ZV_PARAM_MAXIT, ZV_PARAM_NUMTHREADS},
      {"general", copyParams, ZV_PARAM_MIP_MAXNODES, ZV_PARAM_MIP_NUMTHREADS},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QuietContext src;
    QuietContext dst;
    // Both options get 3 in the source, so the only thing that can separate them in the target is
    // the list under test.
    ZV_set_int_param(src.get(), c.copied, 3);
    ZV_set_int_param(src.get(), c.skipped, 3);
    c.copy(src.get(), dst.get());
    int copied = 0;
    int skipped = 0;
    ZV_get_int_param(dst.get(), c.copied, &copied);
    ZV_get_int_param(dst.get(), c.skipped, &skipped);
    EXPECT_EQ(copied, 3);
    // Asks only that the 3 did not arrive, because the default differs from option to option.
    EXPECT_NE(skipped, 3);
  }
}

TEST(ParamCopy, RefusedSettingsAreSkipped) {
  // A context that is solving accepts settings only when it is a clone of the
  // kinds that change their options meanwhile.
  const struct {
    // A pointer to member lets each row choose the flag to raise. Null stands for an ordinary
    // context, where the copy must leave maxit at 0.
    int32_t ZV_context::*flag;
    int expected;
  } cases[] = {{nullptr, 0}, {&ZV_context::isTunerRun, 50}, {&ZV_context::isMultistartRun, 50}};
  for (const auto &c : cases) {
    QuietContext src;
    QuietContext dst;
    ZV_set_int_param(src.get(), ZV_PARAM_MAXIT, 50);
    dst.get()->inSolve = 1;
    if (c.flag != nullptr) dst.get()->*c.flag = 1;
    // Without one of the two flags the setters of a solving context refuse with -515; the copy
    // then moves on and reports nothing to its caller.
    copyParams(src.get(), dst.get());
    dst.get()->inSolve = 0;
    EXPECT_EQ(dst.get()->options.maxit, c.expected);
  }
}

// Restoring gives the context strings of its own. The saved block keeps its strings, so it must
// still be freed separately, and freeing it must not disturb the context.
TEST(OptionsCopy, RestoredBlockOutlivesTheContextsStrings) {
  zvtest::ContextFixture zc;
  ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "saved.log");
  SolverOptions saved{};
  copyOptionsBlock(zc.get(), &saved, &zc->options);
  ZV_set_char_param(zc.get(), ZV_PARAM_OUTNAME, "later.log");  // frees the context's "saved.log"
  ZV_set_int_param(zc.get(), ZV_PARAM_MAXIT, 9);
  restoreOptionsBlock(zc.get(), &saved);
  EXPECT_STREQ(zc->options.outname, "saved.log");
  EXPECT_NE(zc->options.outname, saved.outname);
  EXPECT_EQ(zc->options.maxit, 0);
  freeOptionStrings(&saved);
  // Reading the text after the saved block is freed would fail if the two had shared one
  // allocation.
  EXPECT_STREQ(zc->options.outname, "saved.log");
}

}  // namespace
