// The simplex solves of the Clp binding, each inside the binding's guard:
// Clp's result, -99 when Clp ran out of memory, -100 on another exception
// (the model then stays as Clp left it).
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>

#include "lp/clp_guard.h"
#include "lp/clp_solve.h"
// Idiot.hpp names the model class by a macro of its own: it comes last.
#include <coin/Idiot.hpp>

namespace {

// Start/finish option that keeps the work areas and the factorisation.
constexpr int kKeepFactorisation = 1;
// Bits of the idiot effort word that choose the strategy; the rest count passes.
constexpr int kIdiotStrategyBits = 3;
constexpr int kIdiotStrategyMask = (1 << kIdiotStrategyBits) - 1;
// Special option of the initial solve that, set to 1, keeps Clp from taking
// over SIGINT for the solve: its handler would swallow the interrupt that
// stops a search, and saving and restoring the process's handler from
// concurrent solves is not thread-safe.
constexpr int kInterruptHandlingOption = 2;
constexpr int kNoInterruptHandling = 1;

int runSimplex(ClpHandle *handle, bool dual, int valuesPass) {
  clpForgetTableau(handle);
  ClpSimplex *model = handle->model;
  const int options = handle->startFinishOptions;
  bool finished = false;
  const int result = clpGuardedCode([&] {
    const int rc = dual ? model->dual(valuesPass, options) : model->primal(valuesPass, options);
    finished = true;
    return rc;
  });
  if (finished && (options & kKeepFactorisation) != 0) {
    handle->tableauKept = true;
    handle->tableauRows = model->numberRows();
    handle->tableauColumns = model->numberColumns();
  }
  return result;
}

int initialSolveWith(ClpHandle *handle, ClpSolve::SolveType type) {
  clpForgetTableau(handle);
  return clpGuardedCode([&] {
    ClpSolve options;
    options.setSolveType(type);
    options.setPresolveType(ClpSolve::presolveOff);
    options.setSpecialOption(kInterruptHandlingOption, kNoInterruptHandling);
    return handle->model->initialSolve(options);
  });
}

}  // namespace

int clpcDual(ClpHandle *handle, int valuesPass) { return runSimplex(handle, true, valuesPass); }
int clpcPrimal(ClpHandle *handle, int valuesPass) { return runSimplex(handle, false, valuesPass); }
int clpcInitialPrimalSolve(ClpHandle *handle) { return initialSolveWith(handle, ClpSolve::usePrimal); }
int clpcInitialDualSolve(ClpHandle *handle) { return initialSolveWith(handle, ClpSolve::useDual); }
int clpcInitialBarrierSolve(ClpHandle *handle) { return initialSolveWith(handle, ClpSolve::useBarrier); }
int clpcInitialBarrierNoCrossSolve(ClpHandle *handle) {
  return initialSolveWith(handle, ClpSolve::useBarrierNoCross);
}
int clpcInitialSolve(ClpHandle *handle) { return initialSolveWith(handle, ClpSolve::automatic); }

int clpcInitialSolveWithOptions(ClpHandle *handle, ClpSolve *options) {
  clpForgetTableau(handle);
  return clpGuardedCode([&] { return handle->model->initialSolve(*options); });
}

int clpcCrash(ClpHandle *handle, double gap, int pivot) {
  return clpGuardedCode([&] { return handle->model->crash(gap, pivot); });
}

void clpcIdiot(ClpHandle *handle, int effort) {
  clpForgetTableau(handle);
  clpGuardedVoid([&] {
    ClpSimplex *model = handle->model;
    Idiot idiot(*model);
    idiot.setStrategy((idiot.getStrategy() & ~kIdiotStrategyMask) | (effort & kIdiotStrategyMask));
    idiot.crash(effort >> kIdiotStrategyBits, model->messageHandler(), model->messagesPointer());
  });
}

void clpcCheckSolution(ClpHandle *handle) {
  clpGuardedVoid([&] { handle->model->checkSolution(); });
}
