// The presolved arrays of a solved context read in the unscaled space of the
// minimised problem. A solve leaves each array in its own state: the values,
// the derivatives and the bounds scaled or not, the objective and its
// gradient negated for a maximisation or not, as the transform bits of the
// context record. The readers undo what the bits say is applied; the
// infinite bound markers (the extreme finite doubles) are kept as they are.
#pragma once

#include <cstdint>

#include "zorvan.h"

namespace zorvan {

class UnscaledPresolved {
 public:
  explicit UnscaledPresolved(ZV_context *solved);

  double objective() const;                     // pre_f
  double gradient(std::int32_t j) const;        // pre_objGrad
  double x(std::int32_t j) const;               // pre_x
  double lower(std::int32_t j) const;           // pre_xLoBnds
  double upper(std::int32_t j) const;           // pre_xUpBnds
  double row_value(std::int32_t i) const;       // pre_c
  double row_lower(std::int32_t i) const;       // pre_cLoBnds
  double row_upper(std::int32_t i) const;       // pre_cUpBnds
  double jacobian(std::int64_t entry) const;    // pre_jac

 private:
  bool applied(std::int32_t bits) const;
  double variable_value(std::int32_t j, double scaled) const;
  double row_bound(std::int32_t i, double scaled) const;

  ZV_context *zc_;
  const double *factors_;           // constraint factors, then the objective's; null when not scaled
  const double *variable_factors_;  // d_j, or null
  const double *variable_shifts_;   // t_j, or null
  bool maximising_;
};

// The solve ran on variables scaled by factors or shifted by centres.
bool has_variable_scaling(const ZV_context *zc);

}  // namespace zorvan
