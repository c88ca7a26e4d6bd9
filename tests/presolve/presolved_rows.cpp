/*
 * Turns sparse constraint data into dense rows over the application variables, so that presolved
 * and model rows can be compared directly. presolvedRows first inverts the variable and row maps,
 * then scatters the Jacobian entries through them; modelRows needs no maps. Both add up repeated
 * entries.
 */
#include "presolve/presolved_rows.h"

#include "context/linear_store.h"
#include "context/model_instance.h"

namespace presolvetest {

using V = std::vector<double>;

// The sum runs over the length of x, so coefs must be at least that long; a removed row, with
// empty coefs, cannot be tested at a point.
bool DenseRow::holds(const V &x, double tol) const {
  double s = 0.0;
  for (size_t j = 0; j < x.size(); ++j) s += coefs[j] * x[j];
  return s >= lo - tol && s <= up + tol;
}

std::vector<DenseRow> presolvedRows(const ZV_context *zc) {
  const int n = zc->app_n, m = zc->app_m;
  std::vector<int32_t> appVar(static_cast<size_t>(zc->pre_n), -1), appRow(static_cast<size_t>(zc->pre_m), -1);
  for (int j = 0; j < n; ++j) {
    if (zc->app_xPresolveRemoved[j] == 0) appVar[zc->app_xPresolveMap[j]] = j;
  }
  std::vector<DenseRow> rows(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    const int32_t r = zc->app_cPresolveIndex[i];
    appRow[r] = i;
    rows[i] = DenseRow{V(static_cast<size_t>(n), 0.0), zc->pre_cLoBnds[r], zc->pre_cUpBnds[r]};
  }
  for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
    const int32_t r = zc->pre_jacIndexCons[k];
    // Presolved rows that no application row maps to still hold -1 and are skipped.
    if (r < zc->pre_m && appRow[r] >= 0) rows[appRow[r]].coefs[appVar[zc->pre_jacIndexVars[k]]] += zc->pre_jac[k];
  }
  return rows;
}

std::vector<DenseRow> modelRows(const ZV_context *zc) {
  const int n = zc->app_n, m = zc->app_m;
  std::vector<DenseRow> rows;
  for (int i = 0; i < m; ++i) rows.push_back(DenseRow{V(static_cast<size_t>(n), 0.0), zc->app_cLoBnds[i], zc->app_cUpBnds[i]});
  const LinearStore *lin = zc->model->linear;
  for (int64_t k = 0; k < lin->nConTerms; ++k) rows[lin->conRows[k]].coefs[lin->conCols[k]] += lin->conCoefs[k];
  return rows;
}

}  // namespace presolvetest
