// The invariants of a local-search model, checked from its rows' terms.
#pragma once

#include <gtest/gtest.h>

#include "minlp/heuristics/localsearch/local_search_model.h"

namespace lstest {

// Every term names existing variables; every variable holds exactly one
// record for each row it has a term in and none for other rows, by
// ascending row; each record's linear, square and per-partner sums equal
// those of the row's terms; a row is linear exactly when no term has a
// second variable; linearTermCount and quadraticTermCount count the terms.
testing::AssertionResult model_invariants_hold(const zorvan::LocalSearchModel &model);

}  // namespace lstest
