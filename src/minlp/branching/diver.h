// The divers of the diving branching rules: per fractional integer variable,
// the integer value a dive drives it to and the score of that choice
// (smaller is better). Each reads the node's solved sub-context; guided
// branching ranks the candidates by these scores.
#pragma once

#include <cstdint>
#include <vector>

#include "zorvan.h"

namespace zorvan {

class AbstractDiver {
 public:
  explicit AbstractDiver(ZV_context *context) : context_(context) {}
  virtual ~AbstractDiver() = default;

  // floor or ceil of x_j.
  virtual double branching_value(std::int64_t j) const = 0;
  virtual double score(std::int64_t j, double value) const = 0;

 protected:
  // x_j of the context's point.
  double x(std::int64_t j) const;

  ZV_context *context_;  // not owned
};

// Towards a guide point: of floor and ceil the nearer to guide[j] (ceil on a
// tie); the score is the distance to the guide.
class GuidedDiver : public AbstractDiver {
 public:
  GuidedDiver(ZV_context *context, const double *guide) : AbstractDiver(context), guide_(guide) {}
  double branching_value(std::int64_t j) const override;
  double score(std::int64_t j, double value) const override;

 private:
  const double *guide_;  // n values, not owned
};

// In the objective's improving direction, short columns first.
class VectorlengthDiver : public AbstractDiver {
 public:
  // Column lengths from the context's Jacobian pattern.
  explicit VectorlengthDiver(ZV_context *context);
  double branching_value(std::int64_t j) const override;
  double score(std::int64_t j, double value) const override;

  std::vector<std::int64_t> column_lengths_;
};

// Against the heavier of the normalised row locks, fewest locks first.
class CoefficientDiver : public AbstractDiver {
 public:
  // Lock weights from the context's Jacobian values.
  explicit CoefficientDiver(ZV_context *context);
  double branching_value(std::int64_t j) const override;
  double score(std::int64_t j, double value) const override;

  std::vector<double> up_locks_;
  std::vector<double> down_locks_;
};

// Along the line from a reference point (the root's relaxation point) to
// the node's point; a variable that has not moved scores +infinity.
class LineSearchDiver : public AbstractDiver {
 public:
  LineSearchDiver(ZV_context *context, const double *reference) : AbstractDiver(context), reference_(reference) {}
  double branching_value(std::int64_t j) const override;
  double score(std::int64_t j, double value) const override;

 private:
  const double *reference_;  // n values, not owned
};

}  // namespace zorvan
