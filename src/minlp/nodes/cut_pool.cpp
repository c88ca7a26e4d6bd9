// The candidate pool of one cutting-plane pass: a cut is stored when the
// solved sub-context's point violates it by more than the context's default
// constraint tolerance (add answers 0), else rejected (-1); stored cuts are
// filed by support and handed back in one list, sorted by efficacy.
#include "minlp/nodes/cut_pool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "minlp/driver/cut_order.h"
#include "solve/feasibility.h"

namespace zorvan {

namespace {

constexpr std::uint32_t kHashConstant = 0x9e3779b9u;

}  // namespace

std::size_t SupportHash::operator()(const std::vector<std::int32_t> &support) const {
  // 32-bit signed arithmetic with wrapping sums, carried out unsigned so
  // that overflow stays defined; the shift right is arithmetic.
  std::uint32_t h = static_cast<std::uint32_t>(support.size());
  for (const std::int32_t index : support) {
    const auto arithmetic_shift = static_cast<std::uint32_t>(static_cast<std::int32_t>(h) >> 2);
    h ^= static_cast<std::uint32_t>(index) + kHashConstant + (h << 6) + arithmetic_shift;
  }
  return static_cast<std::size_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(h)));
}

CutPool::CutPool(ZV_context *zc) : context(zc) { cuts_by_support.max_load_factor(1.0f); }

int CutPool::add(std::shared_ptr<const Cut> cut) {
  const double violation = cut->violation(context->app_x);
  // A violation that is not a number passes no test.
  if (std::isnan(violation) || solveFeasTol(context) >= std::fabs(violation)) return -1;
  cuts_by_support[cut->variable_indices].push_back(std::move(cut));
  return 0;
}

CutList CutPool::get_cuts() const {
  CutList all;
  for (const auto &entry : cuts_by_support) all.insert(all.end(), entry.second.begin(), entry.second.end());
  return all;
}

void sort_by_efficacy(CutList &cuts, ZV_context *zc) {
  // Each efficacy once; one that is not a number sorts last. Equal
  // efficacies go by the cuts' content, so an order never depends on how
  // the pool's table was laid out.
  std::vector<std::pair<double, std::shared_ptr<const Cut>>> keyed;
  keyed.reserve(cuts.size());
  for (auto &cut : cuts) {
    double efficacy = cut->efficacy(zc->app_x);
    if (std::isnan(efficacy)) efficacy = -HUGE_VAL;
    keyed.emplace_back(efficacy, std::move(cut));
  }
  const CutOrder content;
  std::sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
    if (a.first != b.first) return a.first > b.first;
    return content(a.second, b.second);
  });
  for (std::size_t k = 0; k < cuts.size(); ++k) cuts[k] = std::move(keyed[k].second);
}

}  // namespace zorvan
