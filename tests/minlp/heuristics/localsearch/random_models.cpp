/*
 * Fills a host with random variables and rows for the property tests. A random point is drawn
 * along with the variables, each row's value there is summed while its terms are added, and the
 * bounds are then set around that value. This keeps the bounds near values the rows can take.
 */
#include "random_models.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace lstest {

namespace {

// A multiple of 0.5 in [-3, 3] other than 0.
double coefficient(std::mt19937_64 &rng) {
  const int k = std::uniform_int_distribution<int>(1, 6)(rng);
  return (rng() % 2 == 0 ? 0.5 : -0.5) * k;
}

}  // namespace

// The host must have no variables yet, since indices into point serve as host ids, and n must be
// positive when m is.
void add_random_model(HostModel &host, std::mt19937_64 &rng, int n, int m) {
  std::vector<double> point;
  for (int j = 0; j < n; ++j) {
    const int type = static_cast<int>(rng() % 3);
    if (type == 2) {
      host.variable(0, 1, 2);
      point.push_back(static_cast<double>(rng() % 2));
    } else if (type == 1) {
      // lo is in [-3, 0] and up in [1, 5], so the range is never empty.
      const int lo = -static_cast<int>(rng() % 4);
      const int up = 1 + static_cast<int>(rng() % 5);
      host.variable(lo, up, 1);
      point.push_back(std::uniform_int_distribution<int>(lo, up)(rng));
    } else if (rng() % 4 == 0) {
      host.variable(-DBL_MAX, DBL_MAX);
      point.push_back(std::uniform_real_distribution<double>(-4, 4)(rng));
    } else {
      host.variable(-5, 5);
      point.push_back(std::uniform_real_distribution<double>(-5, 5)(rng));
    }
  }
  for (int r = 0; r < m; ++r) {
    // Free at first, because the bounds depend on the finished value.
    const int row = host.row(-DBL_MAX, DBL_MAX);
    double value = 0.0;
    const int terms = 1 + static_cast<int>(rng() % 4);
    for (int t = 0; t < terms; ++t) {
      const int a = static_cast<int>(rng() % n);
      const int kind = static_cast<int>(rng() % 6);
      const double c = coefficient(rng);
      if (kind < 3) {
        host.linear(row, a, c);
        value += c * point[a];
        if (kind == 0) {  // a repeated term of the same variable
          host.linear(row, a, c);
          value += c * point[a];
        }
      } else if (kind == 3) {
        host.quadratic(row, a, a, c);
        value += c * point[a] * point[a];
      } else {
        // b may equal a, which gives another square.
        const int b = static_cast<int>(rng() % n);
        host.quadratic(row, a, b, c);
        value += c * point[a] * point[b];
      }
    }
    const double slack = std::uniform_real_distribution<double>(0, 2)(rng);
    switch (rng() % 4) {
      case 0:
        // With slack below 1 the point violates this bound, by at most 1.
        EXPECT_EQ(ZV_set_con_upbnd(host.get(), row, value + slack - 1), 0);
        break;
      case 1:
        EXPECT_EQ(ZV_set_con_lobnd(host.get(), row, value - slack + 1), 0);
        break;
      case 2:
        EXPECT_EQ(ZV_set_con_eqbnd(host.get(), row, value), 0);
        break;
      default:
        EXPECT_EQ(ZV_set_con_lobnd(host.get(), row, value - slack), 0);
        EXPECT_EQ(ZV_set_con_upbnd(host.get(), row, value + slack), 0);
        break;
    }
  }
}

}  // namespace lstest
