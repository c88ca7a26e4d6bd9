// The scalable set: nine families, three sizes each (n about 10^3, 10^4, 10^5).
#include "scalable.h"

namespace nlpbench {

// Takes over the problem, labels it and hands it back. The optimum is marked as known without a
// check, so the constructor must have set it, unless the default 0 is right.
ProblemPtr scalableProblem(ProblemPtr p, const std::string &name, const std::string &family,
                           const std::string &optimumSource) {
  p->name = name;
  p->family = family;
  p->set = "scalable";
  p->hasKnownOptimum = true;
  p->optimumSource = optimumSource;
  return p;
}

std::vector<ProblemPtr> scalableProblems() {
  std::vector<ProblemPtr> out;
  for (int n : {1000, 10000, 100000}) out.push_back(makeRosenbrock(n));
  // The grid side is squared: 32, 100 and 316 give n = 1024, 10000 and 99856.
  for (int k : {32, 100, 316}) out.push_back(makeObstacle(k));
  for (int k : {32, 100, 316}) out.push_back(makeMinimalSurface(k));
  // Each stage adds three variables to the two of the final state, so 333 stages give n = 1001.
  for (int stages : {333, 3333, 33333}) out.push_back(makePendulumControl(stages));
  for (int n : {1000, 10000, 100000}) out.push_back(makeSparseQp(n));
  out.push_back(makeTransportLp(20, 50));
  out.push_back(makeTransportLp(100, 100));
  out.push_back(makeTransportLp(250, 400));
  for (int points : {500, 5000, 50000}) out.push_back(makeHangingChain(points));
  for (int segments : {333, 3333, 33333}) out.push_back(makeElasticRod(segments));
  for (int k : {32, 100, 316}) out.push_back(makePlasticTorsion(k));
  return out;
}

}  // namespace nlpbench
