/*
 * Swaps hand-written arrays into a context in place of its presolved problem and swaps the old
 * ones back at the end. The constructor adds the variables and saves the context's pointers,
 * install points the context at the fixture's vectors, and the destructor restores what was saved.
 * The context sees the vectors through raw pointers, so one that grows after install may move, and
 * install has to run again.
 */
#include "prepared_presolve.h"

#include <gtest/gtest.h>

#include <numeric>

#include "context/context.h"

namespace minlptest {

// The context's own presolved members, put back on destruction.
struct PreparedPresolve::Saved {
  int32_t pre_n, pre_m;
  int64_t pre_nnzJ;
  double *pre_x, *pre_xLoBnds, *pre_xUpBnds, *pre_objGrad, *pre_l, *pre_c, *pre_cLoBnds, *pre_cUpBnds, *pre_jac;
  double *scaleFactors;
  int32_t *pre_cType, *pre_jacIndexCons, *pre_jacIndexVars, *app_xPresolveRemoved, *app_xPresolveMap;
  int32_t transformState;
};

PreparedPresolve::PreparedPresolve(int n, const std::vector<int> &types) : removed(n, 0), presolved_index(n) {
  ZV_context *zc = context.get();
  EXPECT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  for (int j = 0; j < n; ++j) {
    EXPECT_EQ(ZV_set_var_lobnd(zc, j, -1e20), 0);
    EXPECT_EQ(ZV_set_var_upbnd(zc, j, 1e20), 0);
    if (!types.empty()) {
      EXPECT_EQ(ZV_set_var_type(zc, j, types[static_cast<std::size_t>(j)]), 0);
    }
  }
  std::iota(presolved_index.begin(), presolved_index.end(), 0);
  // The values are matched to the members by position, so this list must keep the order of the
  // declaration in Saved. Two pointers of the same type in the wrong order would compile and come
  // back swapped.
  saved_ = new Saved{zc->pre_n, zc->pre_m, zc->pre_nnzJ, zc->pre_x, zc->pre_xLoBnds, zc->pre_xUpBnds,
                     zc->pre_objGrad, zc->pre_l, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->pre_jac,
                     zc->scaleFactors, zc->pre_cType, zc->pre_jacIndexCons, zc->pre_jacIndexVars,
                     zc->app_xPresolveRemoved, zc->app_xPresolveMap, zc->transformState};
}

PreparedPresolve::~PreparedPresolve() {
  // The body of a destructor runs before the members are destroyed, so the context gets its own
  // pointers back while both it and the vectors still exist.
  ZV_context *zc = context.get();
  const Saved &s = *saved_;
  zc->pre_n = s.pre_n;
  zc->pre_m = s.pre_m;
  zc->pre_nnzJ = s.pre_nnzJ;
  zc->pre_x = s.pre_x;
  zc->pre_xLoBnds = s.pre_xLoBnds;
  zc->pre_xUpBnds = s.pre_xUpBnds;
  zc->pre_objGrad = s.pre_objGrad;
  zc->pre_l = s.pre_l;
  zc->pre_c = s.pre_c;
  zc->pre_cLoBnds = s.pre_cLoBnds;
  zc->pre_cUpBnds = s.pre_cUpBnds;
  zc->pre_jac = s.pre_jac;
  zc->scaleFactors = s.scaleFactors;
  zc->pre_cType = s.pre_cType;
  zc->pre_jacIndexCons = s.pre_jacIndexCons;
  zc->pre_jacIndexVars = s.pre_jacIndexVars;
  zc->app_xPresolveRemoved = s.app_xPresolveRemoved;
  zc->app_xPresolveMap = s.app_xPresolveMap;
  zc->transformState = s.transformState;
  delete saved_;
}

ZV_context *PreparedPresolve::install() {
  ZV_context *zc = context.get();
  const auto n = static_cast<std::int32_t>(x.size());
  const auto m = static_cast<std::int32_t>(c.size());
  // Defaults are written only into empty vectors. With three variables and no constraints l
  // becomes three zeros; a vector the test has filled keeps its length, which must then fit x and
  // c.
  if (gradient.empty()) gradient.assign(x.size(), 0.0);
  if (l.empty()) l.assign(x.size() + c.size(), 0.0);
  zc->pre_n = n;
  zc->pre_m = m;
  zc->pre_nnzJ = static_cast<std::int64_t>(jac.size());
  zc->pre_f = f;
  zc->pre_x = x.data();
  zc->pre_xLoBnds = lower.data();
  zc->pre_xUpBnds = upper.data();
  zc->pre_objGrad = gradient.data();
  zc->pre_l = l.data();
  zc->pre_c = c.data();
  zc->pre_cLoBnds = c_lower.data();
  zc->pre_cUpBnds = c_upper.data();
  zc->pre_cType = c_type.data();
  zc->pre_jac = jac.data();
  zc->pre_jacIndexCons = jac_cons.data();
  zc->pre_jacIndexVars = jac_vars.data();
  // An empty vector is passed as a null pointer, which does not depend on what data() returns for
  // it.
  zc->scaleFactors = scale_factors.empty() ? nullptr : scale_factors.data();
  zc->pre_objType = objective_type;
  zc->convexFlag = convex;
  zc->pre_isLinear = 0;
  zc->transformState = transform_state;
  zc->app_xPresolveRemoved = removed.data();
  zc->app_xPresolveMap = presolved_index.data();
  return zc;
}

}  // namespace minlptest
