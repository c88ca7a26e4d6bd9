// The candidate cuts of one node cutting-plane pass: only cuts that the
// solved sub-context's point violates by more than its default constraint
// tolerance, filed by their support. Local to the task that runs the pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "minlp/nodes/cut.h"
#include "zorvan.h"

namespace zorvan {

// The 32-bit hash of a support (a sorted index array).
struct SupportHash {
  std::size_t operator()(const std::vector<std::int32_t> &support) const;
};

class CutPool {
 public:
  explicit CutPool(ZV_context *context);
  virtual ~CutPool() = default;

  // 0 when the cut was stored, -1 when its violation at the context's point
  // is not above min(feastol x feasScale, feastol_abs).
  int add(std::shared_ptr<const Cut> cut);
  // A share of every stored cut; cuts of one support come out together.
  CutList get_cuts() const;

  ZV_context *context;  // the solved sub-context; not owned
  std::unordered_map<std::vector<std::int32_t>, CutList, SupportHash> cuts_by_support;
};

// Reorders cuts by decreasing efficacy at zc's point.
void sort_by_efficacy(CutList &cuts, ZV_context *zc);

}  // namespace zorvan
