// A context with a small model filled in directly, for the report tests.
// The fixture owns the arrays and detaches them before the context goes.
#pragma once

#include <cfloat>
#include <string>
#include <vector>

#include "linalg/timers.h"
#include "support/test_support.h"

namespace zvtest {

constexpr double kInf = DBL_MAX;

class ReportModel {
 public:
  // A solve in progress: output on, the timers of the whole solve started.
  ReportModel() {
    zc->options.outlev = 2;
    for (int slot : {0, 1, 33}) timerStart(zc->timers, slot);
    for (int slot : {0, 1, 3}) cpuTimerStart(zc->timers, slot);
  }
  ~ReportModel() {
    for (double **p : {&zc->app_xLoBnds, &zc->app_xUpBnds, &zc->app_cLoBnds, &zc->app_cUpBnds,
                       &zc->pre_xLoBnds, &zc->pre_xUpBnds, &zc->pre_cLoBnds, &zc->pre_cUpBnds,
                       &zc->scaleFactors}) {
      *p = nullptr;
    }
    for (int32_t **p : {&zc->app_xType, &zc->app_cType, &zc->pre_cType, &zc->app_xPresolveRemoved}) {
      *p = nullptr;
    }
    zc->app_xNames = nullptr;
    zc->app_cNames = nullptr;
  }

  // Variables: bounds and, optionally, types.
  void vars(std::vector<double> lo, std::vector<double> up, std::vector<int32_t> types = {}) {
    attach(xLo_, xUp_, std::move(lo), std::move(up), &zc->app_n, &zc->app_xLoBnds, &zc->app_xUpBnds);
    xType_ = std::move(types);
    zc->app_xType = xType_.empty() ? nullptr : xType_.data();
  }
  void cons(std::vector<double> lo, std::vector<double> up, std::vector<int32_t> types) {
    attach(cLo_, cUp_, std::move(lo), std::move(up), &zc->app_m, &zc->app_cLoBnds, &zc->app_cUpBnds);
    cType_ = std::move(types);
    zc->app_cType = cType_.data();
  }
  // Presolved variables, with the removal marks of the application variables.
  void presolvedVars(std::vector<double> lo, std::vector<double> up, std::vector<int32_t> removed) {
    attach(pxLo_, pxUp_, std::move(lo), std::move(up), &zc->pre_n, &zc->pre_xLoBnds, &zc->pre_xUpBnds);
    removed_ = std::move(removed);
    zc->app_xPresolveRemoved = removed_.empty() ? nullptr : removed_.data();
  }
  void presolvedCons(std::vector<double> lo, std::vector<double> up, std::vector<int32_t> types) {
    attach(pcLo_, pcUp_, std::move(lo), std::move(up), &zc->pre_m, &zc->pre_cLoBnds, &zc->pre_cUpBnds);
    pcType_ = std::move(types);
    zc->pre_cType = pcType_.data();
  }
  // Objective scale factor of the presolved scaling (after pre_m constraint factors).
  void objectiveScale(double factor) {
    scale_.assign(static_cast<size_t>(zc->pre_m) + 1, 1.0);
    scale_.back() = factor;
    zc->scaleFactors = scale_.data();
  }
  void varNames(std::vector<std::string> names) {
    xNameText_ = std::move(names);
    xNames_.clear();
    for (std::string &s : xNameText_) xNames_.push_back(s.empty() ? nullptr : &s[0]);
    zc->app_xNames = xNames_.data();
  }
  void conNames(std::vector<std::string> names) {
    cNameText_ = std::move(names);
    cNames_.clear();
    for (std::string &s : cNameText_) cNames_.push_back(s.empty() ? nullptr : &s[0]);
    zc->app_cNames = cNames_.data();
  }

  ContextFixture zc;

 private:
  static void attach(std::vector<double> &loStore, std::vector<double> &upStore, std::vector<double> lo,
                     std::vector<double> up, int32_t *count, double **loSlot, double **upSlot) {
    loStore = std::move(lo);
    upStore = std::move(up);
    *count = static_cast<int32_t>(loStore.size());
    *loSlot = loStore.data();
    *upSlot = upStore.data();
  }

  std::vector<double> xLo_, xUp_, cLo_, cUp_, pxLo_, pxUp_, pcLo_, pcUp_, scale_;
  std::vector<int32_t> xType_, cType_, pcType_, removed_;
  std::vector<std::string> xNameText_, cNameText_;
  std::vector<char *> xNames_, cNames_;
};

}  // namespace zvtest
