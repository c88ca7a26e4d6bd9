// Evaluation failures inside a crossover, through the C interface: HS071
// solved by the interior point, whose function or derivative routine starts
// failing once the crossover has begun. The crossover gives up and the
// interior-point point, multipliers, objective and code come back.
#include <gtest/gtest.h>

#include <string>

#include "support/hs071_model.h"
#include "support/interior_outcome.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

enum class Routine { Functions, Derivatives };

// The routine that fails, and its code, from the crossover's start on (the
// start is read off the log of the solve).
struct FailingRoutine {
  const zvtest::OutputCapture *out = nullptr;
  Routine routine = Routine::Derivatives;
  int code = 0;
  bool fails(Routine r) const {
    return code != 0 && r == routine && out->text().find("Starting crossover mode...") != std::string::npos;
  }
};

int failingFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  const auto *f = static_cast<const FailingRoutine *>(user);
  if (f->fails(Routine::Functions)) return f->code;
  zvtest::hs071Values(rq->x, rs->obj, rs->c);
  return 0;
}

int failingGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  const auto *f = static_cast<const FailingRoutine *>(user);
  if (f->fails(Routine::Derivatives)) return f->code;
  zvtest::hs071Derivatives(rq->x, rs->objGrad, rs->jac);
  return 0;
}

struct Outcome : zvtest::SolutionRead {
  std::string log;
};

Outcome solveHs071(int hessopt, int crossIt, Routine routine, int code) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  FailingRoutine failing{&out, routine, code};
  zvtest::buildHs071Model(ctx.get(), false, false, true, failingFc, &failing, failingGa);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT), 0);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_BAR_MAXCROSSIT, crossIt), 0);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_OUTLEV, 2), 0);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_HESSOPT, hessopt), 0);
  Outcome r;
  static_cast<zvtest::SolutionRead &>(r) = zvtest::solveAndRead(ctx.get());
  r.log = out.text();
  return r;
}

// With finite-difference Hessian products the first failing derivative
// evaluation is that of a product; with the exact Hessian, that of the
// accepted trial. A failing function routine fails at the first trial.
TEST(CrossoverEvalFailure, FailingRoutinesReturnTheInteriorPointResult) {
  struct Case {
    Routine routine;
    int code;  // a routine error, or undefined values
  };
  const Case cases[] = {{Routine::Derivatives, -1}, {Routine::Derivatives, -502},
                        {Routine::Functions, -1}, {Routine::Functions, -502}};
  for (int hessopt : {ZV_HESSOPT_EXACT, ZV_HESSOPT_PRODUCT_FINDIFF}) {
    SCOPED_TRACE("hessopt " + std::to_string(hessopt));
    const Outcome ip = solveHs071(hessopt, 0, Routine::Derivatives, 0);
    ASSERT_EQ(ip.rc, 0) << ip.log;
    ASSERT_GT(ip.x[0], 1.0);  // strictly inside: a crossover would move it
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.routine == Routine::Functions ? "functions " : "derivatives ") +
                   std::to_string(c.code));
      const Outcome r = solveHs071(hessopt, 3, c.routine, c.code);
      EXPECT_NE(r.log.find("Starting crossover mode...\n"), std::string::npos) << r.log;
      EXPECT_NE(r.log.find("Crossover mode unable to improve solution.\n"), std::string::npos) << r.log;
      EXPECT_EQ(r.rc, ip.rc) << r.log;
      EXPECT_EQ(r.x, ip.x);
      EXPECT_EQ(r.f, ip.f);
      EXPECT_EQ(r.lambda, ip.lambda);
    }
  }
}

// A host's stop request during a crossover stays a stop.
TEST(CrossoverEvalFailure, StopRequestEndsTheSolve) {
  for (Routine routine : {Routine::Functions, Routine::Derivatives}) {
    const Outcome r = solveHs071(ZV_HESSOPT_EXACT, 3, routine, -504);
    EXPECT_NE(r.log.find("Starting crossover mode...\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.rc, -504) << r.log;
  }
}

}  // namespace
