/*
 * Turns the model held by a context into plain text that tests can compare as strings.
 * describeModel first finalises the store, then prints the goal, variables, constraints, linear
 * terms and quadratic terms in stored order. Values go through number and indexes through
 * itemName.
 */
#include "io/mps_test_support.h"

#include <cfloat>
#include <cstdio>
#include <sstream>

#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"

namespace zvtest {

namespace {

std::string number(double v) {
  if (v == DBL_MAX) return "max";
  if (v == -DBL_MAX) return "-max";
  // The longest result, such as -1.7976931348623157e+308, has 24 characters, so 32 leave room for
  // the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string itemName(char **names, int32_t index) {
  if (names != nullptr && names[index] != nullptr) return names[index];
  return "#" + std::to_string(index);
}

}  // namespace

std::string describeModel(ZV_context *zc) {
  finalizeModelStore(zc);
  const ModelInstance *model = zc->model;
  std::ostringstream out;
  auto var = [&](int32_t j) { return itemName(zc->app_xNames, j); };
  auto row = [&](int32_t i) { return i < 0 ? std::string("obj") : itemName(zc->app_cNames, i); };
  out << (zc->objGoal == 1 ? "max" : "min");
  if (*model->cste != 0.0) out << " constant " << number(*model->cste);
  out << "\n";
  const char types[] = {'C', 'I', 'B'};
  for (int32_t j = 0; j < zc->app_n; ++j) {
    out << "var " << var(j) << " " << types[zc->app_xType[j]] << " " << number(zc->app_xLoBnds[j]) << " "
        << number(zc->app_xUpBnds[j]) << "\n";
  }
  for (int32_t i = 0; i < zc->app_m; ++i) {
    out << "con " << row(i) << " " << number(zc->app_cLoBnds[i]) << " " << number(zc->app_cUpBnds[i]) << "\n";
  }
  const LinearStore *lin = model->linear;
  for (int64_t k = 0; k < lin->nObjTerms; ++k) {
    out << "lin obj " << var(lin->objVars[k]) << " " << number(lin->objCoefs[k]) << "\n";
  }
  // lin->nConTerms is read only when there are constraints; otherwise the loop below runs zero
  // times.
  const int64_t nConTerms = zc->app_m > 0 ? lin->nConTerms : 0;
  for (int64_t k = 0; k < nConTerms; ++k) {
    out << "lin " << row(lin->conRows[k]) << " " << var(lin->conCols[k]) << " " << number(lin->conCoefs[k])
        << "\n";
  }
  const QuadraticStore *q = model->quadratic;
  const int64_t nQuad = model->hessState == LIST_FINALIZED ? q->nTerms : 0;
  for (int64_t k = 0; k < nQuad; ++k) {
    // A square is stored at twice its coefficient: 3 x x is held as 6 and prints as 3, while a
    // mixed term prints as stored.
    const bool square = q->vars1[k] == q->vars2[k];
    out << "quad " << row(q->cons[k]) << " " << var(q->vars1[k]) << " " << var(q->vars2[k]) << " "
        << number(square ? 0.5 * q->coefs[k] : q->coefs[k]) << "\n";
  }
  return out.str();
}

}  // namespace zvtest
