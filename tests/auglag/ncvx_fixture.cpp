/*
 * Builds a parent model through the C interface, derives the auxiliary model from it on a clone,
 * and evaluates either one at given points. Both classes evaluate through one helper that sums the
 * linear, quadratic and L2-norm parts of a context. A test adds its terms after constructing the
 * parent, then calls prepare, and only then creates the clone, because the build reads the
 * prepared parent.
 */
#include "ncvx_fixture.h"

#include "context/clone.h"
#include "context/l2norm_structure.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "linalg/random.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace altest {

namespace {

// Objective and constraint values of zc's stored terms at x.
void evaluate(ZV_context *zc, const std::vector<double> &x, double *f, std::vector<double> *c) {
  EXPECT_EQ(static_cast<int>(x.size()), zc->app_n);
  *f = 0.0;
  // The spare element keeps data() on real storage when there are no rows; the resize at the end
  // drops it.
  c->assign(static_cast<size_t>(zc->app_m) + 1, 0.0);
  const ModelInstance *m = zc->model;
  evalLinearFC(m->linear, x.data(), f, c->data());
  // Quadratic terms count only once their list is finalised; otherwise they contribute nothing.
  if (m->hessState == LIST_FINALIZED) evalQuadraticFC(m->quadratic, x.data(), f, c->data());
  evalL2NormFC(zc, m->nL2Norms, m->l2Norms, x.data(), c->data());
  c->resize(static_cast<size_t>(zc->app_m));
}

}  // namespace

NcvxParent::NcvxParent(const std::vector<double> &lo, const std::vector<double> &up) {
  EXPECT_EQ(ZV_add_vars(get(), static_cast<int>(lo.size()), nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(get(), lo.data()), 0);
  EXPECT_EQ(ZV_set_var_upbnds_all(get(), up.data()), 0);
}

void NcvxParent::prepare(int mode, int blasSelection) {
  zvtest::finalizeAsSolve(get());
  get()->resolvedNcvxQcqpInit = mode;
  get()->blasSelection = blasSelection;
}

double NcvxParent::f(const std::vector<double> &x) const {
  double f = 0.0;
  std::vector<double> c;
  evaluate(get(), x, &f, &c);
  return f;
}

std::vector<double> NcvxParent::c(const std::vector<double> &x) const {
  double f = 0.0;
  std::vector<double> c;
  evaluate(get(), x, &f, &c);
  return c;
}

NcvxClone::NcvxClone(ZV_context *parent) {
  zc_ = cloneSolverInstance(parent, nullptr, nullptr, nullptr, CLONE_NCVX_QCQP_INIT);
  EXPECT_NE(zc_, nullptr);
  // A failed EXPECT does not leave the constructor, so this return does, and counts_ stays zero.
  if (zc_ == nullptr) return;
  counts_ = ncvxBuildAuxiliaryModel(parent, zc_);
  zvtest::finalizeAsSolve(zc_);
}

NcvxClone::~NcvxClone() {
  if (zc_ != nullptr) ZV_free(&zc_);
}

int NcvxClone::n() const { return zc_->app_n; }
int NcvxClone::m() const { return zc_->app_m; }
double NcvxClone::lo(int j) const { return zc_->app_xLoBnds[j]; }
double NcvxClone::up(int j) const { return zc_->app_xUpBnds[j]; }
double NcvxClone::conLo(int i) const { return zc_->app_cLoBnds[i]; }
double NcvxClone::conUp(int i) const { return zc_->app_cUpBnds[i]; }

double NcvxClone::f(const std::vector<double> &x) const {
  double f = 0.0;
  std::vector<double> c;
  evaluate(zc_, x, &f, &c);
  return f;
}

std::vector<double> NcvxClone::c(const std::vector<double> &x) const {
  double f = 0.0;
  std::vector<double> c;
  evaluate(zc_, x, &f, &c);
  return c;
}

// x may have at most n() values, since resize would cut off a longer one.
std::vector<double> NcvxClone::point(const std::vector<double> &x) const {
  std::vector<double> p(x);
  p.resize(static_cast<size_t>(n()), 0.0);
  return p;
}

// The difference cancels constant parts. For 3 w + 3 (w - x0 x1) it gives 6 for w and 0 for x0, as
// all other variables are 0.
double NcvxClone::objCoef(int j) const {
  std::vector<double> e = point({});
  const double at0 = f(e);
  e[static_cast<size_t>(j)] = 1.0;
  return f(e) - at0;
}

double NcvxClone::rowCoef(int i, int j) const {
  std::vector<double> e = point({});
  const double at0 = c(e)[static_cast<size_t>(i)];
  e[static_cast<size_t>(j)] = 1.0;
  return c(e)[static_cast<size_t>(i)] - at0;
}

// Advances the state, so successive calls give different points; a draw of 0.75 becomes 1.
std::vector<double> ncvxRandomPoint(int32_t *state, int n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (double &v : x) v = 4.0 * randomUniform(state) - 2.0;
  return x;
}

}  // namespace altest
