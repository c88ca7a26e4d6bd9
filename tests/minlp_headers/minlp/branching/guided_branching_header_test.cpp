// guided_branching.h and diving_branching.h compile on their own.
#include "minlp/branching/guided_branching.h"
#include "minlp/branching/diving_branching.h"

#include <gtest/gtest.h>

// Checks at run time that the single-variable limit is 64 and that is_diving_rule accepts two of
// the rules but rejects strong branching.
TEST(MinlpHeaders, GuidedBranching) {
  EXPECT_EQ(zorvan::kGuidedSingleVariableLimit, 64);
  EXPECT_TRUE(zorvan::is_diving_rule(ZV_MIP_BRANCH_LESSFRAC));
  EXPECT_TRUE(zorvan::is_diving_rule(ZV_MIP_BRANCH_LINESEARCH));
  EXPECT_FALSE(zorvan::is_diving_rule(ZV_MIP_BRANCH_STRONG));
}
