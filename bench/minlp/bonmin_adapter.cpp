// Bonmin baseline (its B-BB and B-OA algorithms): a TMINLP built from the same
// parsed text model as Zorvan's, full Jacobian (linear and nonlinear terms)
// and the Lagrangian Hessian's lower triangle, solved with Bonmin's defaults
// apart from the algorithm, the wall-time limit and the gap tolerances.
#include <BonBonminSetup.hpp>
#include <BonCbc.hpp>
#include <BonTMINLP.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "mip_result.h"

namespace minlpbench {
namespace {

using Ipopt::Index;
using Ipopt::Number;
using zvtest::MinlpFunction;
using zvtest::MinlpModel;

// Bonmin's view of the model: a minimisation (a maximised objective negated).
class TextTminlp : public Bonmin::TMINLP {
 public:
  // Fixes the sparsity patterns once, since the solver expects the same entries in the same order
  // at every evaluation. A variable in both the linear and the nonlinear part of a row gets one
  // Jacobian slot: linear {0, 2} and nonlinear {2, 3} give columns 0, 2, 3.
  explicit TextTminlp(const MinlpModel &model) : model_(model), sign_(model.maximize ? -1.0 : 1.0) {
    for (int r = 0; r < model.m(); ++r) {
      std::vector<int> vars = model.rows[r].f.nonlinearVars;
      for (const auto &t : model.rows[r].f.linear) vars.push_back(t.first);
      std::sort(vars.begin(), vars.end());
      vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
      for (int v : vars) {
        jacIndex_[{r, v}] = jacRows_.size();
        jacRows_.push_back(r);
        jacCols_.push_back(v);
      }
    }
    // The Hessian pattern is the union over the objective and all rows, because eval_h sums them
    // into one matrix.
    addHessian(model.objective);
    for (const auto &row : model.rows) addHessian(row.f);
  }

  bool get_variables_types(Index n, VariableType *types) override {
    for (Index j = 0; j < n; ++j) {
      const auto t = model_.vars[j].type;
      types[j] = t == zvtest::MinlpVarType::Binary ? BINARY
                 : t == zvtest::MinlpVarType::Integer ? INTEGER
                                                     : CONTINUOUS;
    }
    return true;
  }
  // A variable counts as nonlinear as soon as the objective or one row has it among its
  // nonlinearVars, even if it is linear everywhere else.
  bool get_variables_linearity(Index n, Ipopt::TNLP::LinearityType *types) override {
    std::vector<bool> nonlinear(static_cast<size_t>(n), false);
    for (int v : model_.objective.nonlinearVars) nonlinear[v] = true;
    for (const auto &row : model_.rows)
      for (int v : row.f.nonlinearVars) nonlinear[v] = true;
    for (Index j = 0; j < n; ++j) types[j] = nonlinear[j] ? Ipopt::TNLP::NON_LINEAR : Ipopt::TNLP::LINEAR;
    return true;
  }
  bool get_constraints_linearity(Index m, Ipopt::TNLP::LinearityType *types) override {
    for (Index r = 0; r < m; ++r)
      types[r] = model_.rows[r].f.isLinear() ? Ipopt::TNLP::LINEAR : Ipopt::TNLP::NON_LINEAR;
    return true;
  }
  // The two nonzero counts must match the patterns built by the constructor, as the caller sizes
  // its arrays from them. C_STYLE announces indices starting at 0.
  bool get_nlp_info(Index &n, Index &m, Index &nnzJac, Index &nnzHess, Ipopt::TNLP::IndexStyleEnum &style) override {
    n = model_.n();
    m = model_.m();
    nnzJac = static_cast<Index>(jacRows_.size());
    nnzHess = static_cast<Index>(hessRows_.size());
    style = Ipopt::TNLP::C_STYLE;
    return true;
  }
  bool get_bounds_info(Index n, Number *xl, Number *xu, Index m, Number *gl, Number *gu) override {
    for (Index j = 0; j < n; ++j) xl[j] = model_.vars[j].lower, xu[j] = model_.vars[j].upper;
    for (Index r = 0; r < m; ++r) gl[r] = model_.rows[r].lower, gu[r] = model_.rows[r].upper;
    return true;
  }
  // Only the primal start is supplied; the arguments for bound and constraint multipliers are
  // ignored.
  bool get_starting_point(Index n, bool initX, Number *x, bool, Number *, Number *, Index, bool, Number *) override {
    if (!initX) return true;
    for (Index j = 0; j < n; ++j) {
      const zvtest::MinlpVariable &v = model_.vars[j];
      // The model's start value, else 0 moved into the bounds.
      x[j] = v.hasStart ? v.start : std::min(std::max(0.0, v.lower), v.upper);
    }
    return true;
  }
  bool eval_f(Index, const Number *x, bool, Number &f) override {
    if (!zvtest::functionValue(model_.objective, x, f)) return false;
    // Bonmin minimises, so maximising 3x is passed on as minimising -3x. eval_grad_f and eval_h
    // must apply the same sign.
    f *= sign_;
    return true;
  }
  bool eval_grad_f(Index n, const Number *x, bool, Number *grad) override {
    // Cleared first because addGradient adds: a variable with a linear and a nonlinear term
    // receives two contributions.
    std::fill(grad, grad + n, 0.0);
    return addGradient(model_.objective, x, sign_, [&](int v, double d) { grad[v] += d; });
  }
  bool eval_g(Index, const Number *x, bool, Index m, Number *g) override {
    // Returning false tells the solver that the functions cannot be evaluated at this point. Rows
    // keep their own sign; sign_ belongs to the objective.
    for (Index r = 0; r < m; ++r)
      if (!zvtest::functionValue(model_.rows[r].f, x, g[r])) return false;
    return true;
  }
  bool eval_jac_g(Index, const Number *x, bool, Index m, Index, Index *iRow, Index *jCol, Number *values) override {
    // The call with null values asks for the structure, later calls for the numbers, which must
    // follow the same order. jacIndex_ gives the slot of a row and variable.
    if (values == nullptr) {
      std::copy(jacRows_.begin(), jacRows_.end(), iRow);
      std::copy(jacCols_.begin(), jacCols_.end(), jCol);
      return true;
    }
    std::fill(values, values + jacRows_.size(), 0.0);
    for (Index r = 0; r < m; ++r) {
      const auto add = [&](int v, double d) { values[jacIndex_.at({r, v})] += d; };
      if (!addGradient(model_.rows[r].f, x, 1.0, add)) return false;
    }
    return true;
  }
  bool eval_h(Index, const Number *x, bool, Number objFactor, Index m, const Number *lambda, bool, Index,
              Index *iRow, Index *jCol, Number *values) override {
    if (values == nullptr) {
      std::copy(hessRows_.begin(), hessRows_.end(), iRow);
      std::copy(hessCols_.begin(), hessCols_.end(), jCol);
      return true;
    }
    std::fill(values, values + hessRows_.size(), 0.0);
    // Fills the Hessian of the Lagrangian: objFactor times the objective's plus lambda[r] times
    // that of each row. Linear functions add nothing.
    if (!addHessian(model_.objective, x, sign_ * objFactor, values)) return false;
    for (Index r = 0; r < m; ++r)
      if (!addHessian(model_.rows[r].f, x, lambda[r], values)) return false;
    return true;
  }
  // Left empty because solveMinlpWithBonmin takes the solution from the Bab object.
  void finalize_solution(SolverReturn, Index, const Number *, Number) override {}
  const BranchingInfo *branchingInfo() const override { return nullptr; }
  const SosInfo *sosConstraints() const override { return nullptr; }

 private:
  // Hands each derivative to add, linear coefficients first. The nonlinear gradient g is indexed
  // by position in nonlinearVars, not by variable number, hence the translation. On false, the
  // linear terms have already been added, so the caller must discard its output.
  template <class Add>
  static bool addGradient(const MinlpFunction &f, const Number *x, double scale, Add add) {
    for (const auto &t : f.linear) add(t.first, scale * t.second);
    if (f.isLinear()) return true;
    double v = 0.0;
    std::vector<double> g, h;
    if (!zvtest::nonlinearSecondOrder(f, x, v, g, h)) return false;
    for (size_t i = 0; i < g.size(); ++i) add(f.nonlinearVars[i], scale * g[i]);
    return true;
  }
  // Lower triangle: row index at least the column index.
  void addHessian(const MinlpFunction &f) {
    // emplace succeeds just for a pair not seen before, so a shared pair keeps its first slot, and
    // that slot equals the length of hessRows_ before the push. nonlinearVars {1, 4} yields (1,1),
    // (4,1), (4,4).
    for (int a : f.nonlinearVars)
      for (int b : f.nonlinearVars)
        if (a >= b && hessIndex_.emplace(std::make_pair(a, b), hessRows_.size()).second) {
          hessRows_.push_back(a);
          hessCols_.push_back(b);
        }
  }
  bool addHessian(const MinlpFunction &f, const Number *x, double scale, Number *values) const {
    // A zero multiplier skips the evaluation altogether, so the function's slots stay as they are.
    if (f.isLinear() || scale == 0.0) return true;
    double v = 0.0;
    std::vector<double> g, h;
    if (!zvtest::nonlinearSecondOrder(f, x, v, g, h)) return false;
    const size_t k = f.nonlinearVars.size();
    // h is a dense k by k matrix stored by rows: with k = 3, i = 2 and j = 1 the entry is h[7].
    // nonlinearVars must be in ascending order, or the key would lie above the diagonal and at()
    // would throw.
    for (size_t i = 0; i < k; ++i)
      for (size_t j = 0; j <= i; ++j) values[hessIndex_.at({f.nonlinearVars[i], f.nonlinearVars[j]})] += scale * h[i * k + j];
    return true;
  }

  // Held by reference, so the model must outlive this object.
  const MinlpModel &model_;
  const double sign_;
  std::vector<Index> jacRows_, jacCols_, hessRows_, hessCols_;
  // Map a (row, column) pair to its position in the triplet arrays above.
  std::map<std::pair<int, int>, size_t> jacIndex_, hessIndex_;
};

const char *bonminStatus(Bonmin::Bab::MipStatuses s) {
  switch (s) {
    case Bonmin::Bab::FeasibleOptimal:
      return "optimal";
    case Bonmin::Bab::ProvenInfeasible:
      return "infeasible";
    case Bonmin::Bab::Feasible:
      return "feasible, not optimal";
    case Bonmin::Bab::UnboundedOrInfeasible:
      return "unbounded or infeasible";
    default:
      return "no solution";
  }
}

}  // namespace

// Any algorithm other than BonminOA runs as B-BB. The options object exists only after
// initializeOptionsAndJournalist, and the settings must be in place before initialize sets up the
// solver from them.
MipResult solveMinlpWithBonmin(const MinlpModel &model, const MipSettings &s, Solver algorithm) {
  MipResult r;
  Ipopt::SmartPtr<TextTminlp> tminlp = new TextTminlp(model);
  Bonmin::BonminSetup bonmin;
  bonmin.initializeOptionsAndJournalist();
  Ipopt::SmartPtr<Ipopt::OptionsList> options = bonmin.options();
  const int log = s.showLog ? 1 : 0;
  options->SetStringValue("bonmin.algorithm", algorithm == Solver::BonminOA ? "B-OA" : "B-BB");
  options->SetNumericValue("bonmin.time_limit", s.timeLimit);
  options->SetNumericValue("bonmin.allowable_gap", s.absGap);
  options->SetNumericValue("bonmin.allowable_fraction_gap", s.relGap);
  for (const char *name : {"bonmin.bb_log_level", "bonmin.nlp_log_level", "bonmin.oa_log_level",
                           "bonmin.milp_log_level", "bonmin.lp_log_level", "bonmin.fp_log_level"})
    options->SetIntegerValue(name, log);
  options->SetIntegerValue("print_level", 0);
  try {
    bonmin.initialize(Ipopt::GetRawPtr(tminlp));
    Bonmin::Bab bb;
    // The clock starts after initialize, so the reported seconds cover the search but not the
    // setup.
    const auto start = std::chrono::steady_clock::now();
    bb(bonmin);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = static_cast<int>(bb.mipStatus());
    r.success = bb.mipStatus() == Bonmin::Bab::FeasibleOptimal;
    setStatusText(r, bonminStatus(bb.mipStatus()));
    r.nodes = bb.numNodes();
    if (bb.bestSolution() != nullptr) {
      // The objective is evaluated again from the model in its own sense, so a maximised one needs
      // no sign change here.
      r.hasSolution = zvtest::minlpObjective(model, bb.bestSolution(), r.objective);
      r.violation = zvtest::minlpViolation(model, bb.bestSolution());
    }
  } catch (...) {
    r.status = -1;
    setStatusText(r, "exception");
  }
  return r;
}

}  // namespace minlpbench
