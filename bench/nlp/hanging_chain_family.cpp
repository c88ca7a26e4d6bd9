// Hanging chain with inextensible links (the model of support/hanging_chain.h):
// one convex quadratic inequality per link, most of them tight at the unique
// minimum; start on the straight line between the ends (every link slack).
#include "scalable.h"
#include "support/hanging_chain.h"

namespace nlpbench {
namespace {

class HangingChain : public Problem {
 public:
  explicit HangingChain(int points) : model_(points) {
    resize(model_.numVars(), model_.numLinks());
    x0 = model_.startPoint();
    for (int k = 0; k < model_.numLinks(); ++k) gu[k] = 1.0;
    model_.jacobianPattern(jacRows, jacCols);
    model_.hessianPattern(hessRows, hessCols);
    knownOptimum = model_.tautEnergy();
  }

  double objective(const double *x) const override { return model_.objective(x); }
  void gradient(const double *, double *g) const override { model_.gradient(g); }
  void constraints(const double *x, double *c) const override { model_.links(x, c); }
  void jacobian(const double *x, double *vals) const override { model_.jacobian(x, vals); }
  void hessian(const double *, double, const double *lambda, double *vals) const override {
    model_.hessian(lambda, vals);
  }

 private:
  zvtest::HangingChainModel model_;
};

}  // namespace

ProblemPtr makeHangingChain(int points) {
  return scalableProblem(std::make_unique<HangingChain>(points), "chain_" + std::to_string(points), "chain",
                         "taut equilibrium (horizontal tension by bisection)");
}

}  // namespace nlpbench
