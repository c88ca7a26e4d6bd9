// Cuts read from a context: a stored model constraint (rows a host routine
// appended to a sub-context), and a Cgl row cut on the node LP, whose columns
// are the variables presolve kept, in increasing order.
#include <cfloat>
#include <coin/OsiRowCut.hpp>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/nodes/cut.h"

namespace zorvan {

namespace {

const char kConstraintConstructor[] = "Failed in 'Cut::Cut(ZV_context*, ConstraintId, CutType)'";

// Turns a getter's non-zero return code into an exception, which abandons the Cut under
// construction.
void check_getter(int rc, const char *getter) {
  if (rc != 0) {
    throw std::runtime_error(std::string(kConstraintConstructor) + " (" + getter + "); zorvan_return_code: '" +
                             std::to_string(rc) + "'.'");
  }
}

// Column k of the node LP stands for the k-th variable that presolve kept.
std::vector<std::int32_t> kept_variables(const ZV_context *zc) {
  // With app_n 4 and only variable 1 removed the result is 0, 2, 3, so LP column 1 means variable
  // 2. A null removal array means that presolve removed nothing and the map is the identity.
  std::vector<std::int32_t> columns;
  columns.reserve(static_cast<std::size_t>(zc->app_n));
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (zc->app_xPresolveRemoved == nullptr || zc->app_xPresolveRemoved[j] == 0) columns.push_back(j);
  }
  return columns;
}

}  // namespace

Cut::Cut(ZV_context *zc, ConstraintId constraint_id, CutType cut_type) : cut_type(cut_type) {
  // The id is tested in its 64-bit form, before it is narrowed to the int that the getters take.
  if (constraint_id < 0 || constraint_id >= zc->app_m) {
    throw std::invalid_argument(std::string(kConstraintConstructor) +
                                "; constraint_id: " + std::to_string(constraint_id) +
                                "; number_of_constraints(zc): " + std::to_string(zc->app_m) + ".");
  }
  const int row = static_cast<int>(constraint_id);
  check_getter(ZV_get_con_lobnd(zc, row, &lower_bound), "ZV_get_con_lobnd");
  check_getter(ZV_get_con_upbnd(zc, row, &upper_bound), "ZV_get_con_upbnd");
  // The entry count must be known first, because the two arrays are sized by it and the values
  // getter then fills them in place.
  int count = 0;
  check_getter(ZV_get_jacobian_nnz_one(zc, row, &count), "ZV_get_jacobian_nnz_one");
  variable_indices.assign(static_cast<std::size_t>(count), -1);
  values.assign(static_cast<std::size_t>(count), 0.0);
  // A row without stored entries hands the getter no arrays, which it refuses.
  check_getter(ZV_get_jacobian_values_one(zc, row, count > 0 ? variable_indices.data() : nullptr,
                                          count > 0 ? values.data() : nullptr),
               "ZV_get_jacobian_values_one");
  // This comes last because it works on the filled arrays; violation needs no order among the
  // entries, but the merge in parallelism relies on sorted indices.
  normalize();
}

Cut::Cut(ZV_context *zc, const OsiRowCut &osi_cut, CutType cut_type) : cut_type(cut_type) {
  // Sense and right-hand side are translated into the two-sided form. A side that the sense leaves
  // open gets the DBL_MAX value that apply_cut and apply_cuts recognise as missing.
  const char sense = osi_cut.sense();
  const double rhs = osi_cut.rhs();
  switch (sense) {
    case 'E':
      lower_bound = upper_bound = rhs;
      break;
    case 'L':
      lower_bound = -DBL_MAX, upper_bound = rhs;
      break;
    case 'G':
      lower_bound = rhs, upper_bound = DBL_MAX;
      break;
    case 'R':
      // For a ranged row the right-hand side is the upper end and the range is the width below it:
      // rhs 10 with range 4 gives 6 <= row <= 10.
      lower_bound = rhs - osi_cut.range(), upper_bound = rhs;
      break;
    default:
      throw std::runtime_error(std::string("Unknown OSI cut sense: ") + sense + ".");
  }
  // Equal bounds pass, as sense E produces them. A ranged row with a negative range fails: rhs 5
  // and range -1 give a lower bound of 6.
  if (lower_bound > upper_bound) {
    throw std::runtime_error("lower_bound " + std::to_string(lower_bound) + " > upper_bound " +
                             std::to_string(upper_bound) + "; osi_cut.sense(): " + sense +
                             "; cut_type: " + cut_type_to_string(cut_type) + ".");
  }
  // The map is rebuilt for each cut, which costs one walk over all app_n variables however short
  // the row is.
  const std::vector<std::int32_t> columns = kept_variables(zc);
  const CoinPackedVector &row = osi_cut.row();
  const int count = row.getNumElements();
  variable_indices.reserve(static_cast<std::size_t>(count));
  values.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const int column = row.getIndices()[k];
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size()) {
      throw UnmappedColumnError("Cut element in LP column " + std::to_string(column) + " outside the " +
                                std::to_string(columns.size()) +
                                " columns of kept variables; cut_type: " + cut_type_to_string(cut_type) + ".");
    }
    // The map is increasing, so it keeps the relative order of the columns, but the row itself may
    // list them in any order; normalize does the sorting.
    variable_indices.push_back(columns[static_cast<std::size_t>(column)]);
    values.push_back(row.getElements()[k]);
  }
  normalize();
}

}  // namespace zorvan
