// Zero-half separation per call against CglZeroHalf on the same integer rows
// and LP point: random set packing and set partitioning models of 1,000 and
// 5,000 columns, stein27 and stein45. Each model is loaded into Clp, its LP
// relaxation solved once, and both separators then run on that point.
// Counters: cuts (the separator's cuts per call) and peak_MiB (the most a
// call held resident beyond what the process held before it). The Large
// runs separate x_{2i} + x_{2i+1} <= 1 at x* = 0.5 over n unfixed columns
// (ours only), to show memory linear in the system.
#include <benchmark/benchmark.h>
#include <coin/CglZeroHalf.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <coin/OsiClpSolverInterface.hpp>
#include <coin/OsiCuts.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cuts/zerohalf_separate.h"
#include "peak_memory.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace {

const std::string kMiplibDir = std::string(ZV_TEST_DATA_DIR) + "/miplib3";

// The integer rows and point as the zero-half entry takes them.
struct IntegerSystem {
  std::vector<int64_t> start;
  std::vector<int32_t> length, cols, coefs, lower, upper, rhs;
  std::vector<char> sense;
  std::vector<double> point;
};

struct Model {
  std::unique_ptr<OsiClpSolverInterface> lp;
  IntegerSystem system;
};

int32_t asInt(double v) { return static_cast<int32_t>(std::lround(v)); }

// Rows with a finite side read from the LP (a ranged row gives two).
IntegerSystem integerSystemOf(const OsiClpSolverInterface &lp) {
  IntegerSystem s;
  const CoinPackedMatrix *rows = lp.getMatrixByRow();
  const double inf = lp.getInfinity();
  auto add = [&](int32_t i, char sense, double side) {
    s.start.push_back(static_cast<int64_t>(s.cols.size()));
    const CoinBigIndex first = rows->getVectorStarts()[i];
    const int len = rows->getVectorLengths()[i];
    for (int k = 0; k < len; ++k) {
      s.cols.push_back(rows->getIndices()[first + k]);
      s.coefs.push_back(asInt(rows->getElements()[first + k]));
    }
    s.length.push_back(len);
    s.sense.push_back(sense);
    s.rhs.push_back(asInt(side));
  };
  for (int32_t i = 0; i < lp.getNumRows(); ++i) {
    const double lo = lp.getRowLower()[i];
    const double up = lp.getRowUpper()[i];
    if (lo == up) {
      add(i, 'E', up);
      continue;
    }
    if (up < inf) add(i, 'L', up);
    if (lo > -inf) add(i, 'G', lo);
  }
  for (int32_t j = 0; j < lp.getNumCols(); ++j) {
    s.lower.push_back(asInt(lp.getColLower()[j]));
    s.upper.push_back(asInt(lp.getColUpper()[j]));
  }
  s.point.assign(lp.getColSolution(), lp.getColSolution() + lp.getNumCols());
  return s;
}

void solveRelaxation(Model *model) {
  model->lp->messageHandler()->setLogLevel(0);
  for (int j = 0; j < model->lp->getNumCols(); ++j) model->lp->setInteger(j);
  model->lp->initialSolve();
  model->system = integerSystemOf(*model->lp);
}

// Random 0/1 rows: each column in 3 to 6 of the n/4 rows; with partition,
// rows are equalities and a hidden set of columns covers every row once.
std::unique_ptr<Model> randomModel(int32_t n, bool partition) {
  std::mt19937 gen(partition ? 17 : 5);
  const int32_t m = n / 4;
  CoinPackedMatrix matrix(true, 0, 0);  // column-major
  matrix.setDimensions(m, 0);
  std::vector<int> rowOrder(m);
  for (int32_t i = 0; i < m; ++i) rowOrder[i] = i;
  std::shuffle(rowOrder.begin(), rowOrder.end(), gen);
  int32_t covered = 0;
  for (int32_t j = 0; j < n; ++j) {
    std::vector<int> rows;
    if (partition && covered < m) {
      const int take = std::min<int32_t>(std::uniform_int_distribution<int>(3, 6)(gen), m - covered);
      rows.assign(rowOrder.begin() + covered, rowOrder.begin() + covered + take);
      covered += take;
    } else {
      const int take = std::uniform_int_distribution<int>(3, 6)(gen);
      while (static_cast<int>(rows.size()) < take) {
        const int r = std::uniform_int_distribution<int>(0, m - 1)(gen);
        if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
      }
    }
    std::sort(rows.begin(), rows.end());
    const std::vector<double> ones(rows.size(), 1.0);
    matrix.appendCol(static_cast<int>(rows.size()), rows.data(), ones.data());
  }
  std::vector<double> colLo(n, 0.0), colUp(n, 1.0), cost(n);
  for (double &c : cost) c = -std::uniform_real_distribution<double>(1.0, 10.0)(gen);  // maximise
  std::vector<double> rowLo(m, partition ? 1.0 : -COIN_DBL_MAX), rowUp(m, 1.0);
  auto model = std::make_unique<Model>();
  model->lp = std::make_unique<OsiClpSolverInterface>();
  model->lp->loadProblem(matrix, colLo.data(), colUp.data(), cost.data(), rowLo.data(), rowUp.data());
  solveRelaxation(model.get());
  return model;
}

std::unique_ptr<Model> miplibModel(const std::string &name) {
  const zvtest::ScratchDir dir;
  const std::string path = dir.path(name + ".mps");
  auto model = std::make_unique<Model>();
  model->lp = std::make_unique<OsiClpSolverInterface>();
  if (!zvtest::gunzipFile(kMiplibDir + "/" + name + ".mps.gz", path) || model->lp->readMps(path.c_str(), "") != 0)
    return nullptr;
  solveRelaxation(model.get());
  return model;
}

const std::vector<std::string> kModels = {"packing1000", "packing5000", "partition1000",
                                          "partition5000", "stein27", "stein45"};

Model *modelNamed(int index) {
  static std::vector<std::unique_ptr<Model>> models(kModels.size());
  if (!models[index]) {
    const std::string &name = kModels[index];
    if (name.rfind("packing", 0) == 0) models[index] = randomModel(std::stoi(name.substr(7)), false);
    if (name.rfind("partition", 0) == 0) models[index] = randomModel(std::stoi(name.substr(9)), true);
    if (name.rfind("stein", 0) == 0) models[index] = miplibModel(name);
  }
  return models[index].get();
}

int32_t separateOurs(ZV_context *zc, const IntegerSystem &s) {
  ZEROHALFcuts cuts;
  ZEROHALFcutsInit(&cuts);
  const int result = ZEROHALFseparate(zc, static_cast<int32_t>(s.sense.size()), static_cast<int32_t>(s.lower.size()),
                                      static_cast<int64_t>(s.cols.size()), s.start.data(), s.length.data(),
                                      s.cols.data(), s.coefs.data(), s.lower.data(), s.upper.data(), s.rhs.data(),
                                      s.sense.data(), s.point.data(), 0, &cuts);
  const int32_t count = result == 1 ? cuts.numCuts : 0;
  ZEROHALFcutsFree(&cuts);
  return count;
}

// The model of the run's argument, labelled; none (the run skipped) when
// its file cannot be read.
Model *modelOf(benchmark::State &state) {
  Model *model = modelNamed(static_cast<int>(state.range(0)));
  if (model == nullptr) {
    state.SkipWithError("model not read");
    return nullptr;
  }
  state.SetLabel(kModels[state.range(0)]);
  return model;
}

void BM_Ours(benchmark::State &state) {
  Model *model = modelOf(state);
  if (model == nullptr) return;
  ZV_context *zc = nullptr;
  ZV_new(&zc);
  const PeakMemory memory;
  int32_t cuts = 0;
  for (auto _ : state) cuts = separateOurs(zc, model->system);
  state.counters["cuts"] = cuts;
  state.counters["peak_MiB"] = memory.mib();
  ZV_free(&zc);
}

void BM_Cgl(benchmark::State &state) {
  Model *model = modelOf(state);
  if (model == nullptr) return;
  CglZeroHalf generator;
  generator.refreshSolver(model->lp.get());  // its integer copy of the rows, made once
  const PeakMemory memory;
  int cuts = 0;
  for (auto _ : state) {
    OsiCuts found;
    generator.generateCuts(*model->lp, found);
    cuts = found.sizeRowCuts();
  }
  state.counters["cuts"] = cuts;
  state.counters["peak_MiB"] = memory.mib();
}

void BM_OursLarge(benchmark::State &state) {
  const auto n = static_cast<int32_t>(state.range(0));
  IntegerSystem s;
  for (int32_t i = 0; i + 1 < n; i += 2) {
    s.start.push_back(static_cast<int64_t>(s.cols.size()));
    s.cols.insert(s.cols.end(), {i, i + 1});
    s.coefs.insert(s.coefs.end(), {1, 1});
    s.length.push_back(2);
    s.sense.push_back('L');
    s.rhs.push_back(1);
  }
  s.lower.assign(n, 0);
  s.upper.assign(n, 1);
  s.point.assign(n, 0.5);
  ZV_context *zc = nullptr;
  ZV_new(&zc);
  const PeakMemory memory;
  int32_t cuts = 0;
  for (auto _ : state) cuts = separateOurs(zc, s);
  state.counters["cuts"] = cuts;
  state.counters["peak_MiB"] = memory.mib();
  ZV_free(&zc);
}

// On a shared machine the fastest of several repetitions is the figure to
// compare (run with --benchmark_repetitions=N).
double fastest(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_Ours)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Cgl)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_OursLarge)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
