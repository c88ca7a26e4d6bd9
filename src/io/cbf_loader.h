// The model of a parsed CBF file, worked out as plain arrays before any
// builder runs. Cones become bounds, quadratic rows and the exponential-cone
// callback; every semidefinite matrix X of order d is the product V'V of a
// free d-by-d factor V, entry V[t][k] at the factor's start + t*d + k.
//
// Variables: the file's x, one auxiliary y per member of every CON block of
// kind Q, QR, EXP, EXP* (y = that row's expression), the factors of the PSD
// variables, then those of the PSD constraints. Constraints: the kept file
// rows, one cone row per Q, QR, EXP or EXP* block (VAR blocks first), then
// the lower triangle of every PSD constraint, row (p, q) at p(p+1)/2 + q of
// its group.
//
// A file row with no terms keeps its constant: a row of an L block that
// holds only a constant stays as a row without terms (violated, it makes the
// model infeasible), a cone member without terms is fixed to its constant.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "io/cbf_reader.h"

struct CbfLinearTerms {
  std::vector<int> cons, vars;
  std::vector<double> coefs;
  void add(int con, int var, double coef) {
    cons.push_back(con);
    vars.push_back(var);
    coefs.push_back(coef);
  }
};

struct CbfQuadraticTerms {
  std::vector<int> cons, vars1, vars2;  // cons unused for the objective
  std::vector<double> coefs;
  void add(int con, int var1, int var2, double coef) {
    cons.push_back(con);
    vars1.push_back(var1);
    vars2.push_back(var2);
    coefs.push_back(coef);
  }
};

struct CbfExpCone {
  int con;
  int firstVar;
  int dual;
};

// The figures of the debug report.
struct CbfCounts {
  int64_t n = 0, aux = 0, psdVars = 0, psdVarScalars = 0, psdScalars = 0, m = 0;
  int64_t quadCones = 0, rotatedVarCones = 0, expCones = 0, psdCons = 0, psdRows = 0, linearNnz = 0;
  int64_t varsTotal = 0, consTotal = 0;  // consTotal before rows are dropped
};

struct CbfModelPlan {
  CbfCounts counts;
  int nVars = 0;
  int nCons = 0;
  std::vector<double> varLo, varUp;
  std::vector<int> varTypes;  // empty without INT
  int objGoal = 0;
  double objConstant = 0.0;
  std::vector<int> objVars;
  std::vector<double> objCoefs;
  CbfQuadraticTerms objQuadratic;
  std::vector<double> conLo, conUp;
  CbfLinearTerms conLinear;
  CbfQuadraticTerms conQuadratic;
  std::vector<CbfExpCone> expCones;
};

// 0, or -1 after the message: a CON block of kind F, a cone member whose
// expression is undefined, or a model whose variables, constraints or terms
// of one kind would number more than 2^26.
int planCbfModel(ZV_context *zc, const char *path, const CbfData &data, CbfModelPlan *plan);
