// Small pure integer systems for the zero-half tests: a readable form, its
// flat arrays as the separator takes them, seeded random systems with an LP
// vertex or an inside point, and the check of a cut against every integer
// point of the box that meets the rows.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "context/context.h"
#include "cuts/zerohalf_cut_list.h"
#include "cuts/zerohalf_separate.h"
#include "cuts/zerohalf_system.h"

namespace zhtest {

struct Row {
  std::vector<int32_t> cols;
  std::vector<int32_t> coefs;
  char sense;  // L, G or E
  int32_t rhs;
};

struct System {
  std::vector<int32_t> lower, upper;
  std::vector<Row> rows;
  std::vector<double> point;
  int32_t columns() const { return static_cast<int32_t>(lower.size()); }
};

// The system's flat arrays (copies) and the separator's view of them.
class Flat {
 public:
  explicit Flat(const System &system);
  const ZEROHALFilp &ilp() const { return ilp_; }

 private:
  std::vector<int64_t> start_;
  std::vector<int32_t> length_, cols_, coefs_, rhs_;
  std::vector<char> sense_;
  std::vector<int32_t> lower_, upper_;
  std::vector<double> point_;
  ZEROHALFilp ilp_{};
};

// The system's flat arrays and its parity system (built at once).
struct Prepared {
  Prepared(ZV_context *zc, const System &system);
  Flat flat;
  ZEROHALFparitySystem parity;
};

// A cut Σ coefs·x <= rhs.
struct Cut {
  std::vector<int32_t> cols, coefs;
  int32_t rhs;
  double violation;  // as the list reports it (0 for the entry's output)
  std::vector<int32_t> rows;
  bool operator==(const Cut &o) const { return cols == o.cols && coefs == o.coefs && rhs == o.rhs; }
};

std::vector<Cut> cutsOf(const ZEROHALFcutList &list);
// ZEROHALFseparate on the system: its result and the cuts it returned.
int separate(ZV_context *zc, const System &system, std::vector<Cut> *cuts);

// Σ coefs·x - rhs.
double cutExcess(const Cut &cut, const std::vector<double> &x);

// Empty when the cut holds at every integer point of the box that meets
// every row; else a description of a point it cuts off.
std::string cutOffPoint(const System &system, const Cut &cut);

// A seeded random system over n columns with bounds in [-3, 4] and m rows
// of kinds L, G and E (small integer coefficients), met by an integer point;
// its point is an LP vertex (maximising a random objective) or, with inside,
// a point between that vertex and an integer point of the system.
System randomSystem(std::mt19937 &gen, int32_t n, int32_t m, bool inside);

}  // namespace zhtest
