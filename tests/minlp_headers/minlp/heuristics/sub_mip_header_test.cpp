// sub_mip.h, lns_neighbourhoods.h and lns_search.h compile on their own.
#include "minlp/heuristics/sub_mip.h"
#include "minlp/heuristics/lns_neighbourhoods.h"
#include "minlp/heuristics/lns_search.h"

#include <gtest/gtest.h>

TEST(MinlpHeaders, SubMip) {
  EXPECT_EQ(zorvan::kLnsNodeLimit, 2);
  EXPECT_EQ(zorvan::kNeighbourhoodDistance, 0.01);
}
