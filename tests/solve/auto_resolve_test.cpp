// The once-per-solve option set-up: AUTO values resolved from the model's
// class and size, their report, the consistency rules and the start point
// moved into the bounds.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "context/model_instance.h"
#include "context/older/older_setters.h"
#include "solve/iterates.h"
#include "solve/option_consistency.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan_params.h"

namespace {

// Keys by which the tables below name a value. A failed check in the rule table prints the
// position in this list, so ALG shows as field 0 and LINSOLVER as field 1.
enum Field {
  ALG, LINSOLVER, MAXIT, MURULE, INITPT, SWITCHRULE, PENALTYCONS, ACTQPALG, LINESEARCH, MAXCORR, RESTARTS,
  HONORBNDS, DIRECTINTERVAL, HESSOPT, INITPT_STRATEGY, XTOL, FD_RECORD, QN_ROWS, QN_COLS, CONIC,
};

// XTOL and CONIC are read from the options themselves, because the set-up changes those two in
// place. The other keys read fields of the context, where the resolved value stays apart from the
// option the user gave.
int valueOf(const ZV_context *zc, Field f) {
  switch (f) {
    case ALG: return zc->resolvedAlgorithm;
    case LINSOLVER: return zc->resolvedLinsolver;
    case MAXIT: return zc->resolvedMaxit;
    case MURULE: return zc->resolvedBarMurule;
    case INITPT: return zc->resolvedBarInitpt;
    case SWITCHRULE: return zc->resolvedBarSwitchrule;
    case PENALTYCONS: return zc->resolvedBarPenaltycons;
    case ACTQPALG: return zc->resolvedActQpalg;
    case LINESEARCH: return zc->resolvedLinesearch;
    case MAXCORR: return zc->resolvedBarMaxcorrectors;
    case RESTARTS: return zc->resolvedRestarts;
    case HONORBNDS: return zc->resolvedHonorbnds;
    case DIRECTINTERVAL: return zc->resolvedBarDirectinterval;
    case HESSOPT: return zc->resolvedHessopt;
    case INITPT_STRATEGY: return zc->resolvedInitptStrategy;
    case XTOL: return zc->options.xtol_iters;
    case FD_RECORD: return zc->fdRecord;
    case QN_ROWS: return zc->lbfgsRows;
    case QN_COLS: return zc->lbfgsCols;
    case CONIC: return zc->options.bar_conic_enable;
  }
  return 0;
}

// A general nonlinear model of 10 variables and 5 inequalities with a start
// point from the host, the Hessian option already resolved to exact, as the
// solve entry leaves it.
void generalModel(ZV_context *zc) {
  zc->primalInitMissing = 0;
  zc->pre_n = 10;
  zc->pre_m = 5;
  // All five constraints are inequalities, so the model has no equalities, which the
  // equality-penalty row below relies on.
  zc->pre_nIneq = 5;
  zc->pre_nFiniteBnds = 2;
  zc->resolvedHessopt = ZV_HESSOPT_EXACT;
  zc->resolvedHonorbnds = ZV_HONORBNDS_AUTO;
}

// The size rows choose n and m for their sum, just on either side of a threshold: 4000 + 999 =
// 4999 gives linear solver 2 and 4000 + 1000 = 5000 gives 5. The inequality and bound counts keep
// the general model's values.
void sized(ZV_context *zc, int n, int m) {
  zc->pre_n = n;
  zc->pre_m = m;
}

// Both algorithm options are set so that a row shows which one decides. Primal simplex with
// nlp_algorithm 2 gives algorithm 3, leaving the choice to the nonlinear option with the same 2
// gives 2, and AUTO on this convex LP gives 1 although nlp_algorithm is 4.
void lp(ZV_context *zc, int lpAlgorithm, int nlpAlgorithm) {
  zc->pre_isLinear = 1;
  zc->convexFlag = 1;
  zc->options.lp_algorithm = lpAlgorithm;
  zc->options.nlp_algorithm = nlpAlgorithm;
}

// Does no work and returns 0; the rows need a callback to be registered, not a system to be
// solved.
int noLinsolver(ZV_context_ptr, LinsolverRequest *, LinsolverResult *, void *) { return 0; }

// A row checks the fields it lists and no others, so a change in an unlisted field goes unnoticed
// there.
struct Row {
  const char *what;
  std::function<void(ZV_context *)> setup;
  std::vector<std::pair<Field, int>> expect;
};

// Runs the set-up on a fresh context with the general model changed by
// `setup`; the output goes to `text`.
void runConsistency(const std::function<void(ZV_context *)> &setup, const std::function<void(ZV_context *)> &check,
                    std::string *text = nullptr) {
  // The context is declared before the capture and so outlives it; the capture holds a pointer to
  // it.
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  generalModel(zc.get());
  // The setup comes after the general model so that its changes win, and before the call that
  // turns them into resolved values.
  setup(zc.get());
  checkOptionConsistency(zc.get());
  check(zc.get());
  // The conic row raises this count without adding any norm data, so it goes back to zero before
  // the context is freed.
  if (zc->model != nullptr) zc->model->nL2Norms = 0;
  if (text != nullptr) *text = out.text();
}

// Every row starts again from the general model, so the first row is the baseline for the others.
// Switching to Interior/CG, for example, moves the linear solver from the baseline's 2 to 4.
TEST(AutoResolution, EveryRuleOverModelClassesAndSizes) {
  const Row rows[] = {
      {"general model, all AUTO",
       [](ZV_context *) {},
       {{ALG, 1}, {LINSOLVER, 2}, {MAXIT, 10000}, {MURULE, 4}, {INITPT, 3}, {SWITCHRULE, 2}, {PENALTYCONS, 0},
        {ACTQPALG, 1}, {LINESEARCH, 1}, {MAXCORR, 3}, {RESTARTS, 3}, {HONORBNDS, 2}, {DIRECTINTERVAL, 10},
        {XTOL, 3}, {INITPT_STRATEGY, 1}, {QN_ROWS, 1}, {QN_COLS, 1}, {CONIC, 0}}},
      {"conic model runs the direct algorithm with cones", [](ZV_context *zc) { zc->model->nL2Norms = 1; },
       {{ALG, 1}, {CONIC, 1}}},
      {"LP by simplex runs the active-set method",
       [](ZV_context *zc) {
         lp(zc, ZV_LP_ALG_PRIMALSIMPLEX, 2);
         // A linear model has no curvature to approximate, so the BFGS choice must give way to the
         // exact Hessian, value 1.
         zc->resolvedHessopt = ZV_HESSOPT_BFGS;
       },
       {{ALG, 3}, {LINSOLVER, 4}, {HESSOPT, 1}, {ACTQPALG, 1}}},
      {"LP by dual simplex", [](ZV_context *zc) { lp(zc, ZV_LP_ALG_DUALSIMPLEX, 1); }, {{ALG, 3}}},
      {"LP by pdlp runs the augmented Lagrangian", [](ZV_context *zc) { lp(zc, ZV_LP_ALG_PDLP, 0); },
       {{ALG, 6}, {LINSOLVER, 5}}},
      {"LP left to the nonlinear algorithm", [](ZV_context *zc) { lp(zc, ZV_LP_ALG_NLPALGORITHM, 2); },
       {{ALG, 2}, {LINSOLVER, 4}, {MURULE, 1}}},
      {"LP with lp_algorithm AUTO, convex",
       [](ZV_context *zc) { lp(zc, ZV_LP_ALG_AUTO, 4); },
       {{ALG, 1}, {INITPT, 1}, {MURULE, 4}, {MAXCORR, 5}, {RESTARTS, 0}, {DIRECTINTERVAL, 0}}},
      {"product Hessians choose CG", [](ZV_context *zc) { zc->resolvedHessopt = ZV_HESSOPT_PRODUCT; },
       {{ALG, 2}, {MURULE, 1}, {MAXCORR, 0}, {LINSOLVER, 4}}},
      {"4,999 variables and constraints", [](ZV_context *zc) { sized(zc, 4000, 999); }, {{LINSOLVER, 2}}},
      {"5,000 variables and constraints", [](ZV_context *zc) { sized(zc, 4000, 1000); }, {{LINSOLVER, 5}}},
      {"MIP node of 1,999",
       [](ZV_context *zc) {
         sized(zc, 1500, 499);
         // A node that is not the root gets settings of its own: 3000 iterations instead of 10000,
         // switch rule 3 instead of 2 and no restarts instead of 3.
         zc->isNodeSubproblem = 1;
       },
       {{LINSOLVER, 4}, {MAXIT, 3000}, {ALG, 1}, {SWITCHRULE, 3}, {RESTARTS, 0}}},
      {"MIP root of 2,000",
       [](ZV_context *zc) {
         sized(zc, 1500, 500);
         // The root carries both flags, and the root flag has to win: switch rule 2 and 3 restarts
         // are the general model's values, not the node's 3 and 0.
         zc->isNodeSubproblem = zc->isMipRootSubproblem = 1;
       },
       {{LINSOLVER, 2}, {SWITCHRULE, 2}, {RESTARTS, 3}}},
      {"Interior/CG", [](ZV_context *zc) { zc->options.nlp_algorithm = 2; }, {{LINSOLVER, 4}}},
      {"active set", [](ZV_context *zc) { zc->options.nlp_algorithm = 3; }, {{LINSOLVER, 4}, {ACTQPALG, 1}}},
      {"SQP", [](ZV_context *zc) { zc->options.nlp_algorithm = 4; }, {{LINSOLVER, 4}}},
      {"augmented Lagrangian", [](ZV_context *zc) { zc->options.nlp_algorithm = 6; }, {{LINSOLVER, 5}}},
      {"host linear solver leaves the internal choice",
       [](ZV_context *zc) {
         zc->linsolverCallback = noLinsolver;
         zc->options.nlp_algorithm = 3;
       },
       {{LINSOLVER, 4}}},
      {"linsolver INTERNAL is resolved", [](ZV_context *zc) { zc->options.linsolver = 1; }, {{LINSOLVER, 2}}},
      {"explicit linsolver stays", [](ZV_context *zc) { zc->options.linsolver = 4; }, {{LINSOLVER, 4}}},
      {"L-BFGS on a small model",
       [](ZV_context *zc) { zc->resolvedHessopt = ZV_HESSOPT_LBFGS; },
       {{ACTQPALG, 3}, {QN_ROWS, 10}, {QN_COLS, 16}}},
      {"L-BFGS on a large model",
       [](ZV_context *zc) {
         zc->resolvedHessopt = ZV_HESSOPT_LBFGS;
         // At 3000 variables the QP algorithm under L-BFGS changes from 3 to 2, while plain BFGS
         // at the same size goes from 3 to 1, so the two Hessian options need separate rows.
         sized(zc, 3000, 5);
       },
       {{ACTQPALG, 2}}},
      {"BFGS on a small model", [](ZV_context *zc) { zc->resolvedHessopt = ZV_HESSOPT_BFGS; },
       {{ACTQPALG, 3}, {QN_ROWS, 1}, {QN_COLS, 1}}},
      {"BFGS on a large model",
       [](ZV_context *zc) {
         zc->resolvedHessopt = ZV_HESSOPT_BFGS;
         sized(zc, 3000, 5);
       },
       {{ACTQPALG, 1}}},
      {"unconstrained",
       [](ZV_context *zc) {
         zc->pre_isUnconstrained = 1;
         // The counts are cleared along with the flag so that the model class and the sizes agree.
         zc->pre_m = zc->pre_nIneq = zc->pre_nFiniteBnds = 0;
       },
       {{LINESEARCH, 2}, {MURULE, 1}, {SWITCHRULE, 0}, {HONORBNDS, 0}}},
      {"bound constrained only",
       [](ZV_context *zc) {
         zc->pre_isBoundConstrained = 1;
         // The two finite bounds stay, since they are what this class is about; line search 2 and
         // switch rule 0 still come out as in the unconstrained row.
         zc->pre_m = zc->pre_nIneq = 0;
       },
       {{LINESEARCH, 2}, {SWITCHRULE, 0}, {MAXCORR, 5}}},
      {"explicit maxit stays", [](ZV_context *zc) { zc->options.maxit = 50; }, {{MAXIT, 50}}},
      {"feasible start point needs no bounds honoured", [](ZV_context *zc) { zc->pointIsFeasible = 1; },
       {{HONORBNDS, 0}}},
      {"nothing to honour",
       [](ZV_context *zc) {
         zc->pre_nFiniteBnds = 0;
         zc->options.bar_penaltycons = 0;
         // Even an explicit ALWAYS has to drop to 0 here, in a model without finite bounds and
         // with the penalty option set to 0.
         zc->resolvedHonorbnds = ZV_HONORBNDS_ALWAYS;
       },
       {{HONORBNDS, 0}}},
      {"bar_feasible get", [](ZV_context *zc) { zc->options.bar_feasible = ZV_BAR_FEASIBLE_GET; },
       {{SWITCHRULE, 0}, {PENALTYCONS, 2}}},
      {"overdetermined", [](ZV_context *zc) { zc->pre_isOverdetermined = 1; }, {{SWITCHRULE, 0}, {PENALTYCONS, 2}}},
      {"equality penalty without equalities", [](ZV_context *zc) { zc->options.bar_penaltycons = 3; },
       {{PENALTYCONS, 0}}},
      {"integer model", [](ZV_context *zc) { zc->integerModel = 1; }, {{XTOL, 1}}},
      {"no start point and no callbacks", [](ZV_context *zc) { zc->primalInitMissing = 1; },
       {{INITPT_STRATEGY, 2}}},
      {"forward differences record their errors",
       [](ZV_context *zc) { zc->options.gradopt = ZV_GRADOPT_FORWARD; }, {{FD_RECORD, 1}}},
      {"every option of the early stop set",
       [](ZV_context *zc) {
         // With these ten options given, the set-up ends before some later rules: correctors and
         // line search stay at -1 and 0 where the general model gets 3 and 1. Restarts are still
         // resolved to 3, so that rule must run regardless.
         SolverOptions &o = zc->options;
         o.nlp_algorithm = 1;
         o.bar_initpt = 3;
         o.bar_murule = 4;
         o.bar_penaltyrule = 2;
         o.act_qpalg = 1;
         o.maxit = 100;
         o.linsolver = 5;
         o.bar_penaltycons = 0;
         o.bar_switchrule = 2;
         o.bar_initmu = 0.1;
       },
       {{MAXCORR, -1}, {LINESEARCH, 0}, {LINSOLVER, 5}, {RESTARTS, 3}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    runConsistency(row.setup, [&](ZV_context *zc) {
      for (const auto &e : row.expect) EXPECT_EQ(valueOf(zc, e.first), e.second) << "field " << e.first;
    });
  }
}

// The feasibility error of the given point sets the scale of a warm start: an error of 1e-3
// becomes both the initial barrier parameter and the slack push, so the solve begins close to that
// point instead of being pushed far from it.
TEST(AutoResolution, WarmStartStartsNearTheBounds) {
  runConsistency(
      [](ZV_context *zc) {
        zc->options.strat_warm_start = 1;
        zc->absFeasError = 1e-3;
      },
      [](ZV_context *zc) {
        EXPECT_EQ(zc->resolvedBarInitpt, ZV_BAR_INITPT_NEARBND);
        EXPECT_DOUBLE_EQ(zc->resolvedBarInitmu, 1e-3);
        EXPECT_DOUBLE_EQ(zc->resolvedBarSlackboundpush, 1e-3);
        EXPECT_EQ(zc->resolvedHonorbnds, 0);
      });
}

// The prefix has to stand at the very start of a line, so indented continuation lines are passed
// over, and a line shorter than the prefix does not match. The lines are returned without their
// newline, in the order printed.
std::vector<std::string> linesStarting(const std::string &text, const std::string &prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(AutoResolution, ReportsOneLinePerAutoOptionInOrder) {
  std::string text;
  runConsistency([](ZV_context *zc) { zc->options.outlev = 4; }, [](ZV_context *) {}, &text);
  // The lists are compared whole, so a missing, extra or swapped line fails. The hessopt line
  // appears although the general model fills in the resolved value beforehand, because the report
  // looks at an option that is still AUTO.
  const std::vector<std::string> expected = {
      "Zorvan changing algorithm from AUTO to 1.",       "Zorvan changing blasoption from AUTO to 1.",
      "Zorvan changing bar_initpt from AUTO to 3.",      "Zorvan changing bar_murule from AUTO to 4.",
      "Zorvan changing bar_penaltycons from AUTO to 0.", "Zorvan changing bar_penaltyrule from AUTO to 2.",
      "Zorvan changing bar_switchrule from AUTO to 2.",  "Zorvan changing hessopt from AUTO to 1.",
      "Zorvan changing initpt_strategy from AUTO to 1.", "Zorvan changing linesearch from AUTO to 1.",
      "Zorvan changing linsolver from AUTO to 2.",
  };
  EXPECT_EQ(linesStarting(text, "Zorvan changing"), expected);

  // The run assigns to text, so the first run's lines are gone. The algorithm is now given by the
  // user and has no line, the barrier options have none under algorithm 3, act_qpalg appears, and
  // linsolver is reported as coming from INTERNAL because its option is 1.
  runConsistency(
      [](ZV_context *zc) {
        zc->options.outlev = 4;
        zc->options.nlp_algorithm = 3;
        zc->options.linsolver = 1;
      },
      [](ZV_context *) {}, &text);
  const std::vector<std::string> activeSet = {
      "Zorvan changing act_qpalg from AUTO to 1.",       "Zorvan changing blasoption from AUTO to 1.",
      "Zorvan changing hessopt from AUTO to 1.",         "Zorvan changing initpt_strategy from AUTO to 1.",
      "Zorvan changing linesearch from AUTO to 1.",      "Zorvan changing linsolver from INTERNAL to 4.",
  };
  EXPECT_EQ(linesStarting(text, "Zorvan changing"), activeSet);

  // Output level 3 is one below the level used above, and no such line may appear there.
  runConsistency([](ZV_context *zc) { zc->options.outlev = 3; }, [](ZV_context *) {}, &text);
  EXPECT_TRUE(linesStarting(text, "Zorvan changing").empty());
}

// Pairs the announced text with the value that is left after the correction. The text is searched
// as one run, so line breaks and indentation are part of the check, while other output may
// surround it.
struct WarningCase {
  const char *what;
  std::function<void(ZV_context *)> setup;
  const char *lines;
  Field field;
  int value;
};

TEST(OptionConsistency, CorrectionsAreAnnounced) {
  const WarningCase cases[] = {
      {"bar_murule 5 under Interior/CG",
       [](ZV_context *zc) {
         zc->options.nlp_algorithm = 2;
         zc->options.bar_murule = 5;
       },
       "WARNING: Option bar_murule=5 not valid for Interior/CG algorithm.\n         Switching to bar_murule=1.\n",
       MURULE, 1},
      {"weak Wolfe on a constrained model", [](ZV_context *zc) { zc->options.linesearch = 3; },
       "WARNING:  The weak Wolfe linesearch option is currently only available for\n"
       "          unconstrained models. Changing 'linesearch' from 3 to AUTO.\n",
       LINESEARCH, 1},
      {"weak Wolfe under Interior/CG",
       [](ZV_context *zc) {
         zc->options.linesearch = 3;
         zc->options.nlp_algorithm = 2;
         // Marking the model unconstrained gets it past the weak Wolfe check of the previous case,
         // so that the check on the algorithm is the one that speaks. The option goes back to
         // AUTO, which resolves to 2 here, as in the unconstrained row, against 1 for the
         // constrained model.
         zc->pre_isUnconstrained = 1;
       },
       "          the Interior/Direct algorithm. Changing 'linesearch' from 3 to AUTO.\n", LINESEARCH, 2},
      {"host linear solver under the active-set method",
       [](ZV_context *zc) {
         zc->linsolverCallback = noLinsolver;
         zc->options.nlp_algorithm = 3;
       },
       "WARNING: linear solver callback option not yet available for this algorithm choice.\n"
       "         Using internal linear solver.\n",
       LINSOLVER, 4},
      {"LP with a quasi-Newton Hessian",
       [](ZV_context *zc) {
         lp(zc, ZV_LP_ALG_AUTO, 0);
         // The Hessian is set after lp(), which does not touch it; the LP rule must bring it back
         // to exact and say so.
         zc->resolvedHessopt = ZV_HESSOPT_BFGS;
       },
       "Zorvan changing hessopt to exact (because the problem is an LP).\n", HESSOPT, 1},
      {"cones outside the direct algorithm",
       [](ZV_context *zc) {
         zc->options.bar_conic_enable = 1;
         zc->options.nlp_algorithm = 2;
       },
       "WARNING: Option bar_conic_enable=1 not valid for algorithm=2.\n         Switching to bar_conic_enable=0.\n",
       CONIC, 0},
      {"preconditioner outside the interior point",
       [](ZV_context *zc) {
         zc->options.cg_precond = 1;
         // There is no key for the preconditioner, so this case checks that the algorithm stays 3
         // and leaves the switch-off to the text.
         zc->options.nlp_algorithm = 3;
       },
       "WARNING: Preconditioner only available for Interior-Point algorithms.\n"
       "         Turning off preconditioner (precond=0).\n",
       ALG, 3},
  };
  for (const WarningCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    runConsistency(c.setup, [&](ZV_context *zc) { EXPECT_EQ(valueOf(zc, c.field), c.value); }, &text);
    EXPECT_NE(text.find(c.lines), std::string::npos) << text;
  }
}

struct ClassCase {
  const char *what;
  std::function<void(ZV_context *)> setup;
  const char *line;
};

// The class flags are set straight on a fresh context, without the general model or the option
// set-up, so that a case shows which flags lead to which line.
TEST(OptionConsistency, ProblemTypeLines) {
  const ClassCase cases[] = {
      {"LP", [](ZV_context *zc) { zc->pre_isLinear = 1; }, "The problem is identified as an LP.\n"},
      {"linearly constrained", [](ZV_context *zc) { zc->pre_isLinearlyConstrained = 1; },
       "The problem is linearly constrained.\n"},
      {"convex QP",
       [](ZV_context *zc) {
         zc->pre_isQuadratic = 1;
         // The word convex comes from convexFlag = 1 and non-convex from pre_convexity = -1. With
         // neither set, as in the QP of unknown convexity, the line says nothing about convexity.
         zc->convexFlag = 1;
       },
       "The problem is identified as a convex QP.\n"},
      {"non-convex QCQP",
       [](ZV_context *zc) {
         zc->pre_isQcqp = 1;
         zc->pre_convexity = -1;
       },
       "The problem is identified as a non-convex QCQP.\n"},
      {"QP of unknown convexity", [](ZV_context *zc) { zc->pre_isQuadratic = 1; },
       "The problem is identified as a QP.\n"},
      {"MPEC", [](ZV_context *zc) { zc->pre_isMpec = 1; }, "The problem is identified as an MPEC.\n"},
      {"bound constrained linear least squares",
       [](ZV_context *zc) {
         // The least-squares flags take precedence over the bound-constrained class:
         // pre_isBoundConstrained on its own gives the line ending in "bound constrained only".
         zc->pre_isBoundConstrained = zc->leastSquares = zc->pre_isLinearLeastSquares = 1;
       },
       "The problem is identified as bound constrained linear least-squares.\n"},
      {"bound constrained", [](ZV_context *zc) { zc->pre_isBoundConstrained = 1; },
       "The problem is identified as bound constrained only.\n"},
      {"unconstrained least squares",
       [](ZV_context *zc) { zc->pre_isUnconstrained = zc->leastSquares = 1; },
       "The problem is identified as unconstrained least-squares.\n"},
  };
  for (const ClassCase &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    c.setup(zc.get());
    printProblemType(zc.get());
    // The whole output must equal the line, unlike the warnings above, so a model that fits
    // several classes may still print just one.
    EXPECT_EQ(out.text(), c.line);
    // The flag was raised without any least-squares data behind it, so it is dropped as soon as
    // the line has been checked.
    zc->leastSquares = 0;
    out.clear();
    // The other class flags are still set, so the empty output is due to the quiet solve and not
    // to a model without a class.
    zc->quietSolve = 1;
    printProblemType(zc.get());
    EXPECT_EQ(out.text(), "");
  }
}

// Two variables in [0, 1] with the objective x0 + x1 and, optionally, the
// constraint x0 <= 0.
class BoundedStart : public ::testing::Test {
 protected:
  // Presolve does not run in these tests, so the presolved sizes and the resolved Hessian option
  // that the set-up reads are filled in by hand at the end. It has to come before start(), which
  // writes into app_x.
  void build(bool constrained) {
    ZV_context *c = zc.get();
    ASSERT_EQ(ZV_add_vars(c, 2, nullptr), 0);
    ASSERT_EQ(ZV_set_var_lobnds_all(c, std::vector<double>{0.0, 0.0}.data()), 0);
    ASSERT_EQ(ZV_set_var_upbnds_all(c, std::vector<double>{1.0, 1.0}.data()), 0);
    const int vars[] = {0, 1};
    const double ones[] = {1.0, 1.0};
    ASSERT_EQ(ZV_add_obj_linear_struct(c, 2, vars, ones), 0);
    if (constrained) {
      ASSERT_EQ(ZV_add_con(c, nullptr), 0);
      ASSERT_EQ(ZV_set_con_upbnd(c, 0, 0.0), 0);
      const int con = 0;
      // One nonzero is passed, so the constraint holds x0 alone even though both arrays have two
      // entries.
      ASSERT_EQ(ZV_add_con_linear_struct(c, 1, &con, vars, ones), 0);
    }
    zvtest::finalizeAsSolve(c);
    c->options.bndrange = 1e20;
    c->pre_n = 2;
    // Two lower and two upper bounds, all finite, make four.
    c->pre_nFiniteBnds = 4;
    c->resolvedHessopt = ZV_HESSOPT_EXACT;
    resolveHonorBnds(c);
  }
  // The copy does not check for room, so x may hold no more values than the model's two variables.
  void start(std::vector<double> x) { std::copy(x.begin(), x.end(), zc->app_x); }
  // A pointer does not convert to double, so the braces select the iterator-range constructor and
  // both values are copied out.
  std::vector<double> x() const { return {zc->app_x, zc->app_x + 2}; }
  zvtest::ContextFixture zc;
};

TEST_F(BoundedStart, ActiveSetClampsIntoTheBounds) {
  build(false);
  start({2.0, -1.0});
  zc->options.nlp_algorithm = 3;
  // Set to 1 so that the later check can see it fall back to 0 once the point has been moved.
  zc->pointEvalStage = 1;
  zvtest::OutputCapture out(zc.get());
  checkOptionConsistency(zc.get());
  // Each value goes to the bound it violates and no further: 2 becomes 1 and -1 becomes 0.
  EXPECT_EQ(x(), (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(zc->pointEvalStage, 0);
  EXPECT_NE(out.text().find("Zorvan shifted start point to satisfy presolved bounds (2 variables).\n"),
            std::string::npos);
}

TEST_F(BoundedStart, InteriorPointShiftsInsideWhenNoLessFeasible) {
  build(false);
  start({0.0, 1.0});
  zvtest::OutputCapture out(zc.get());
  checkOptionConsistency(zc.get());
  EXPECT_EQ(zc->resolvedAlgorithm, 1);
  // Both values start exactly on a bound and end 0.45 inside it: 0 becomes 0.45 and 1 becomes 1 -
  // 0.45 = 0.55. Without constraints, a move within the bounds cannot cost feasibility, so the
  // shift is kept.
  EXPECT_EQ(x(), (std::vector<double>{0.45, 0.55}));
  // After an accepted shift the stage ends at 1, whereas it ends at 0 after the clamp above and
  // after the rejected shift below.
  EXPECT_EQ(zc->pointEvalStage, 1);
  EXPECT_NE(out.text().find("Zorvan shifted start point further inside presolved bounds (2 variables).\n"),
            std::string::npos);
}

TEST_F(BoundedStart, InteriorShiftThatLosesFeasibilityIsRejected) {
  build(true);  // x0 + x1 <= 0 holds at 0 and fails after any shift
  start({0.0, 0.0});
  // build() sets the presolved variable count but not these two, so the one inequality has to be
  // entered here for the set-up to see it.
  zc->pre_m = 1;
  zc->pre_nIneq = 1;
  // The solve entry keeps the evaluated start point as the saved iterate.
  saveIterate(zc.get(), zc->app_x, nullptr, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0);
  zvtest::OutputCapture out(zc.get());
  checkOptionConsistency(zc.get());
  // At x0 = 0 the constraint x0 <= 0 is just met, so every step to the inside of [0, 1] breaks it.
  // The start point must come back unchanged and no shift may be announced.
  EXPECT_EQ(x(), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(zc->pointEvalStage, 0);
  EXPECT_EQ(out.text().find("Zorvan shifted start point"), std::string::npos);
}

TEST_F(BoundedStart, SavedPointModesWriteTheStartPoint) {
  build(false);
  start({0.25, 0.5});
  zvtest::ScratchDir dir;
  // The log is written to the output directory, so pointing it at the scratch directory lets the
  // test read the file from a known place.
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "newpoint", ZV_NEWPOINT_SAVEONE), 0);
  zvtest::OutputCapture out(zc.get());
  checkOptionConsistency(zc.get());
  const std::string text = zvtest::readAll(dir.path("zorvan_newpoint.log"));
  // Searching backwards from position 0 can match at the front of the text alone, so this tests
  // that the file starts with the line for iteration 0.
  EXPECT_EQ(text.rfind("Iter=0, obj=", 0), 0u) << text;
  EXPECT_NE(text.find("X[1]="), std::string::npos);
}

}  // namespace
