/*
 * Takes a model already built on zc through the setup that a heuristic call needs, and tears it
 * down again. start comes first, because the search and the solve calls use the solver and arrays
 * it makes. Results land in the shared members x, obj, c and the error values, so a later call
 * overwrites an earlier one's. The fixture owns the solver, search and tree through raw pointers
 * that release frees.
 */
#include "heuristic_fixture.h"

#include "linalg/timers.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {

namespace {

int collect(const char *text, void *log) {
  *static_cast<std::string *>(log) += text;
  return 0;
}

}  // namespace

// The search was created with the solver's debug file, so it goes before the solver. Nulling the
// pointers lets release run again from the destructor.
void HeuristicTest::release() {
  HEURfree(heur, 0);
  TREEfree(tree, 0);
  MINLPfree(solver);
  heur = nullptr;
  tree = nullptr;
  solver = nullptr;
}

void HeuristicTest::start() {
  zvtest::finalizeAsSolve(zc.get());
  ASSERT_EQ(ZV_set_puts_callback(zc.get(), collect, &log), 0);
  if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  solver = MINLPcreate(zc.get(), 0, 1);
  const auto n = static_cast<size_t>(zc->app_n), m = static_cast<size_t>(zc->app_m);
  // The spare entry keeps data() on real storage even for a model without rows or nonzeros.
  x.assign(n + 1, 0.0);
  lambda.assign(n + m + 1, 0.0);
  c.assign(m + 1, 0.0);
  objGrad.assign(n + 1, 0.0);
  jac.assign(static_cast<size_t>(zc->app_nnzJ) + 1, 0.0);
}

// Overwrites heur without freeing it, so a test that wants a second search calls HEURfree first.
HEURsearch *HeuristicTest::makeSearch(int32_t outLevel) {
  heur = HEURcreate(zc.get(), solver->nDebug, solver->fDebug, outLevel, zc->objGoal, 0, 0, 0, solver->nNumIntVars,
                    solver->nNumBinVars, 0);
  return heur;
}

int HeuristicTest::searchOnce() {
  return HEURsearchIntFeasible(heur, solver, HEURgetNode(heur), nullptr, x.data(), lambda.data(), 0, &obj, c.data(),
                               objGrad.data(), jac.data(), nullptr, nullptr, nullptr, &absFeas, &relFeas, &absOpt,
                               &relOpt);
}

// The returned root belongs to tree. Free an earlier tree before calling this again.
MINLPnode *HeuristicTest::solvedRoot(const std::vector<double> &lo, const std::vector<double> &up) {
  tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, zc->objGoal, 0, 0, 0, 0);
  MINLPnode *root = TREEgetRoot(tree);
  EXPECT_EQ(NODEinitAppRelaxation(zc.get(), nullptr, lo.data(), up.data(), root, 0), 1);
  int32_t iterations = 0;
  float time = 0.0f;
  EXPECT_EQ(NODEsolveRelaxation(root, x.data(), lambda.data(), &obj, c.data(), nullptr, &iterations, &absFeas,
                                &relFeas, &absOpt, &relOpt, &time),
            0);
  return root;
}

}  // namespace classictest
