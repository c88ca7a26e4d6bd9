// Derivative failures inside a crossover, through the C interface: HS071
// solved by the interior point, whose derivative routine starts failing
// once the crossover has begun. The crossover gives up and the
// interior-point point, multipliers and code come back.
#include <gtest/gtest.h>

#include <string>

#include "support/hs071_model.h"
#include "support/interior_outcome.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// The code the derivative routine fails with from the crossover's start on
// (the start is read off the log of the solve).
struct FailingDerivatives {
  const zvtest::OutputCapture *out = nullptr;
  int code = 0;
  bool crossing() const { return out->text().find("Starting crossover mode...") != std::string::npos; }
};

int failingGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  const auto *f = static_cast<const FailingDerivatives *>(user);
  if (f->code != 0 && f->crossing()) return f->code;
  zvtest::hs071Derivatives(rq->x, rs->objGrad, rs->jac);
  return 0;
}

struct Outcome : zvtest::SolutionRead {
  std::string log;
};

Outcome solveHs071(int hessopt, int crossIt, int gaCode) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  FailingDerivatives derivatives{&out, gaCode};
  zvtest::buildHs071Model(ctx.get(), false, false, true, nullptr, &derivatives, failingGa);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT), 0);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_BAR_MAXCROSSIT, crossIt), 0);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_OUTLEV, 2), 0);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_HESSOPT, hessopt), 0);
  Outcome r;
  static_cast<zvtest::SolutionRead &>(r) = zvtest::solveAndRead(ctx.get());
  r.log = out.text();
  return r;
}

// With finite-difference Hessian products the first failing evaluation is
// that of a product; with the exact Hessian, that of the accepted trial.
TEST(CrossoverEvalFailure, FailingDerivativesReturnTheInteriorPointResult) {
  for (int hessopt : {ZV_HESSOPT_EXACT, ZV_HESSOPT_PRODUCT_FINDIFF}) {
    SCOPED_TRACE("hessopt " + std::to_string(hessopt));
    const Outcome ip = solveHs071(hessopt, 0, 0);
    ASSERT_EQ(ip.rc, 0) << ip.log;
    ASSERT_GT(ip.x[0], 1.0);  // strictly inside: a crossover would move it
    for (int code : {-1, -502}) {  // a routine error, undefined derivatives
      SCOPED_TRACE(code);
      const Outcome r = solveHs071(hessopt, 3, code);
      EXPECT_NE(r.log.find("Starting crossover mode...\n"), std::string::npos) << r.log;
      EXPECT_NE(r.log.find("Crossover mode unable to improve solution.\n"), std::string::npos) << r.log;
      EXPECT_EQ(r.rc, ip.rc) << r.log;
      EXPECT_EQ(r.x, ip.x);
      EXPECT_EQ(r.f, ip.f);
      EXPECT_EQ(r.lambda, ip.lambda);
    }
  }
}

}  // namespace
