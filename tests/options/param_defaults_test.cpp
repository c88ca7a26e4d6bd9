/*
 * These tests check that a new context and a reset one both hold the defaults given in paramTable.
 * A shared helper walks the table and compares each slot by its type.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "options/param_defaults.h"
#include "options/param_table.h"
#include "support/test_support.h"

namespace {

void expectAllDefaults(const SolverOptions &options) {
  for (const ParamDef &row : paramTable) {
    SCOPED_TRACE(row.name);
    switch (row.type) {
      case PARAM_FLOAT:
        EXPECT_EQ(*optionSlotAs<double>(&options, row.slot), paramDefaultDouble(&row));
        break;
      case PARAM_STRING:
        // A string option has no default text; unset means null.
        EXPECT_EQ(*optionSlotAs<char *>(&options, row.slot), nullptr);
        break;
      default:
        EXPECT_EQ(*optionSlotAs<int32_t>(&options, row.slot), paramDefaultInt(&row));
        break;
    }
  }
}

TEST(ParamDefaults, NewContextHoldsTheTableDefaults) {
  zvtest::ContextFixture zc;
  expectAllDefaults(zc->options);
  // A few members read by name, so a wrong slot offset cannot hide behind the loop.
  EXPECT_EQ(zc->options.outlev, 2);
  EXPECT_EQ(zc->options.act_lppenalty, 1);
  EXPECT_EQ(zc->options.honorbnds, -1);
  EXPECT_EQ(zc->options.ms_terminate, 4);
  EXPECT_EQ(zc->options.mip_cutoff_rel, 1e-4);
  EXPECT_EQ(zc->options.cg_pmem, 10);
  EXPECT_EQ(zc->options.bndrange, 1e20);
}

TEST(ParamDefaults, ResetRestoresEverySlotAndReleasesStrings) {
  zvtest::ContextFixture zc;
  // The pattern keeps a slot from passing by luck. It also ruins the string pointers, so the loop
  // below must replace them with allocated texts before the reset frees them.
  std::memset(&zc->options, 0x5a, sizeof(SolverOptions));
  for (const ParamDef &row : paramTable) {
    if (row.type == PARAM_STRING) *optionSlotAs<char *>(&zc->options, row.slot) = strdup(row.name);
  }
  resetOptionsToDefaults(zc.get());
  expectAllDefaults(zc->options);  // the leak checker sees any string left behind
}

}  // namespace
