// Cuts become ordinary linear constraints of a context: one at a time, or
// all in one call of each builder.
#include "minlp/nodes/cut_application.h"

#include <cfloat>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvan {

namespace {

// Every builder call goes through this check, so a non-zero return code becomes an exception
// naming the call and later steps do not run.
void check_builder(int rc, const char *what, const char *call) {
  if (rc != 0) {
    throw std::runtime_error(std::string(what) + "; " + call + "; return code: " + std::to_string(rc) + ".");
  }
}

constexpr char kOneCut[] = "Failed to apply cut";
constexpr char kCuts[] = "Failed to apply cuts";

}  // namespace

void apply_cut(const Cut &cut, ZV_context *zc) {
  // ZV_add_con writes the index of the new row here, and the calls below address the row by it.
  int index = -1;
  check_builder(ZV_add_con(zc, &index), kOneCut, "ZV_add_con");
  check_builder(ZV_add_con_linear_struct_one(zc, static_cast<std::int64_t>(cut.values.size()), index,
                                             cut.variable_indices.data(), cut.values.data()),
                kOneCut, "ZV_add_con_linear_struct_one");
  // A missing bound equals -DBL_MAX or +DBL_MAX exactly, so the strict comparisons skip it and the
  // row keeps the bound it was created with.
  if (cut.lower_bound > -DBL_MAX)
    check_builder(ZV_set_con_lobnd(zc, index, cut.lower_bound), kOneCut, "ZV_set_con_lobnd");
  if (cut.upper_bound < DBL_MAX)
    check_builder(ZV_set_con_upbnd(zc, index, cut.upper_bound), kOneCut, "ZV_set_con_upbnd");
}

void apply_cuts(ZV_context *zc, const CutList &cuts) {
  if (cuts.empty()) return;
  if (cuts.size() == 1) {
    apply_cut(*cuts.front(), zc);
    return;
  }
  // The builders take the number of rows as an int; this test must precede the cast below, which
  // would otherwise change a larger count.
  if (cuts.size() > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("Failed to apply cuts; " + std::to_string(cuts.size()) + " cuts exceed one call.");
  }
  const int count = static_cast<int>(cuts.size());
  std::vector<int> indices(cuts.size(), -1);
  check_builder(ZV_add_cons(zc, count, indices.data()), kOneCut, "ZV_add_cons");

  // Parallel triplets, one per coefficient, for a single bulk call. Two cuts with 2 and 3 entries
  // and new rows 10 and 11 give rows 10, 10, 11, 11, 11.
  std::vector<int> rows, columns;
  std::vector<double> coefficients;
  // The bulk setters read one bound per new row, so a cut without a bound on that side still needs
  // its place in the array, filled with the missing value.
  std::vector<double> lower(cuts.size(), -DBL_MAX), upper(cuts.size(), DBL_MAX);
  bool any_lower = false, any_upper = false;
  for (std::size_t c = 0; c < cuts.size(); ++c) {
    const Cut &cut = *cuts[c];
    rows.insert(rows.end(), cut.variable_indices.size(), indices[c]);
    columns.insert(columns.end(), cut.variable_indices.begin(), cut.variable_indices.end());
    coefficients.insert(coefficients.end(), cut.values.begin(), cut.values.end());
    if (cut.lower_bound > -DBL_MAX) lower[c] = cut.lower_bound, any_lower = true;
    if (cut.upper_bound < DBL_MAX) upper[c] = cut.upper_bound, any_upper = true;
  }
  check_builder(ZV_add_con_linear_struct(zc, static_cast<std::int64_t>(coefficients.size()), rows.data(),
                                         columns.data(), coefficients.data()),
                kCuts, "ZV_add_con_linear_struct");
  // When no cut has a finite bound on a side, that side's setter is not called at all.
  if (any_lower) check_builder(ZV_set_con_lobnds(zc, count, indices.data(), lower.data()), kCuts, "ZV_set_con_lobnds");
  if (any_upper) check_builder(ZV_set_con_upbnds(zc, count, indices.data(), upper.data()), kCuts, "ZV_set_con_upbnds");
}

}  // namespace zorvan
