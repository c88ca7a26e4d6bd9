// Feeds a problem to the baseline solver through its C interface: default
// MUMPS linear solver, tol and constr_viol_tol at the benchmark tolerance,
// max_cpu_time at the time limit, no output.
#include <coin/IpStdCInterface.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "solve_result.h"

namespace nlpbench {
namespace {

constexpr int kShownPrintLevel = 5;  // the iteration log, with --show-log

// State of one solve, handed to every callback through Ipopt's user data pointer. It lives on the
// stack of solveWithIpopt, so it has to outlast the IpoptSolve call that uses it.
struct IpoptData {
  const Problem *p;
  long fEvals = 0;
  long iterations = 0;
};

// Counts objective calls, line-search trials included. The flag saying whether x is new is ignored
// here and in the other callbacks, because each call evaluates from x afresh.
Bool evalF(Index, Number *x, Bool, Number *f, UserDataPtr user) {
  auto *d = static_cast<IpoptData *>(user);
  ++d->fEvals;
  *f = d->p->objective(x);
  return TRUE;
}
Bool evalGrad(Index, Number *x, Bool, Number *g, UserDataPtr user) {
  static_cast<IpoptData *>(user)->p->gradient(x, g);
  return TRUE;
}
Bool evalG(Index, Number *x, Bool, Index, Number *g, UserDataPtr user) {
  static_cast<IpoptData *>(user)->p->constraints(x, g);
  return TRUE;
}
Bool evalJac(Index, Number *x, Bool, Index, Index nele, Index *iRow, Index *jCol, Number *values, UserDataPtr user) {
  const Problem *p = static_cast<IpoptData *>(user)->p;
  // Ipopt first asks for the structure with a null values array and must get only indices then, as
  // x may be null too. Later calls fill values in the same entry order, so jacobian() has to
  // follow the order of jacRows and jacCols.
  if (values == nullptr) {
    std::copy(p->jacRows.begin(), p->jacRows.begin() + nele, iRow);
    std::copy(p->jacCols.begin(), p->jacCols.begin() + nele, jCol);
  } else {
    p->jacobian(x, values);
  }
  return TRUE;
}
Bool evalH(Index, Number *x, Bool, Number sigma, Index, Number *lambda, Bool, Index nele, Index *iRow, Index *jCol,
           Number *values, UserDataPtr user) {
  const Problem *p = static_cast<IpoptData *>(user)->p;
  if (values == nullptr) {  // lower triangle: (column, row) of our upper-triangle pairs
    // Swapping the index arrays is enough: the pair (2, 5) goes out as row 5, column 2, and by
    // symmetry its value from hessian() stays at the same position.
    std::copy(p->hessCols.begin(), p->hessCols.begin() + nele, iRow);
    std::copy(p->hessRows.begin(), p->hessRows.begin() + nele, jCol);
  } else {
    p->hessian(x, sigma, lambda, values);
  }
  return TRUE;
}
// Overwrites the count at each iteration, so the last one reported remains after the solve.
// Returning FALSE would make Ipopt stop.
Bool intermediate(Index, Index iter, Number, Number, Number, Number, Number, Number, Number, Number, Index,
                  UserDataPtr user) {
  static_cast<IpoptData *>(user)->iterations = iter;
  return TRUE;
}

const char *statusName(int status) {
  switch (status) {
    case Solve_Succeeded:
      return "optimal";
    case Solved_To_Acceptable_Level:
      return "acceptable";
    case Infeasible_Problem_Detected:
      return "infeasible";
    case Search_Direction_Becomes_Too_Small:
      return "step too small";
    case Diverging_Iterates:
      return "diverging";
    case Maximum_Iterations_Exceeded:
      return "iteration limit";
    case Restoration_Failed:
      return "restoration failed";
    case Error_In_Step_Computation:
      return "step error";
    case Maximum_CpuTime_Exceeded:
      return "time limit";
    case Not_Enough_Degrees_Of_Freedom:
      return "too few degrees of freedom";
    case Invalid_Number_Detected:
      return "invalid number";
    default:
      return "error";
  }
}

// The casts are there because the C interface declares its strings as plain char pointers.
void numOption(IpoptProblem ip, const char *key, double v) { AddIpoptNumOption(ip, const_cast<char *>(key), v); }
void intOption(IpoptProblem ip, const char *key, int v) { AddIpoptIntOption(ip, const_cast<char *>(key), v); }
void strOption(IpoptProblem ip, const char *key, const char *v) {
  AddIpoptStrOption(ip, const_cast<char *>(key), const_cast<char *>(v));
}

// Sets one option given as text: an integer, else a real, else a string value.
void textOption(IpoptProblem ip, const std::string &name, const std::string &value) {
  char *end = nullptr;
  const long asInt = std::strtol(value.c_str(), &end, 10);
  // The whole text must be consumed to count as a number: "5" is an integer, "1e-6" stops at the
  // 'e' and falls through to the real, "yes" ends up as a string. An empty value leaves end at the
  // terminator, hence the extra test.
  if (!value.empty() && *end == '\0') {
    intOption(ip, name.c_str(), static_cast<int>(asInt));
    return;
  }
  const double asReal = std::strtod(value.c_str(), &end);
  if (!value.empty() && *end == '\0') {
    numOption(ip, name.c_str(), asReal);
    return;
  }
  strOption(ip, name.c_str(), value.c_str());
}

}  // namespace

SolveResult solveWithIpopt(const Problem &p, const SolveSettings &settings) {
  SolveResult r;
  // The C interface takes non-const arrays, so the const problem is copied. x enters as the start
  // point and is overwritten with the final one.
  std::vector<double> xl = p.xl, xu = p.xu, gl = p.gl, gu = p.gu, x = p.x0;
  // The 0 selects zero-based indices, matching the patterns.
  IpoptProblem ip =
      CreateIpoptProblem(p.n, xl.data(), xu.data(), p.m, gl.data(), gu.data(), static_cast<Index>(p.jacRows.size()),
                         static_cast<Index>(p.hessRows.size()), 0, evalF, evalG, evalGrad, evalJac, evalH);
  if (ip == nullptr) {
    r.status = -11;
    setStatusText(r, "rejected the problem");
    return r;
  }
  numOption(ip, "tol", settings.tolerance);
  numOption(ip, "constr_viol_tol", settings.tolerance);
  numOption(ip, "max_cpu_time", settings.timeLimit);
  intOption(ip, "print_level", settings.showLog ? kShownPrintLevel : 0);
  strOption(ip, "sb", "yes");
  // Applied last, so a user's option replaces a default set above, tol included.
  for (const auto &option : settings.ipoptOptions) textOption(ip, option.first, option.second);
  IpoptData data{&p};
  SetIntermediateCallback(ip, intermediate);
  std::vector<double> g(p.m), multG(p.m), multL(p.n), multU(p.n);
  double obj = 0.0;
  // Both clocks bracket IpoptSolve alone; creating the problem and setting options are not timed.
  const double cpuStart = processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const int status = IpoptSolve(ip, x.data(), g.data(), &obj, multG.data(), multL.data(), multU.data(), &data);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpuSeconds = processCpuSeconds() - cpuStart;
  FreeIpoptProblem(ip);
  r.status = status;
  setStatusText(r, statusName(status));
  // Stopping at the acceptable level does not count as optimal.
  r.optimal = status == Solve_Succeeded;
  // Objective and violation are recomputed from the problem at the returned point, so they do not
  // rest on Ipopt's own figures. This direct call bypasses evalF and leaves the evaluation count
  // unchanged.
  r.objective = p.objective(x.data());
  r.reportedObjective = obj;
  r.violation = maxViolation(p, x.data());
  r.hasPoint = true;
  r.iterations = data.iterations;
  r.evaluations = data.fEvals;
  return r;
}

}  // namespace nlpbench
