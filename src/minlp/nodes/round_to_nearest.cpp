#include <cfenv>
#include <cmath>

#include "minlp/nodes/node_helpers.h"

namespace zorvan {

// Half-way cases go to the even neighbour.
double round_to_nearest(double value) {
  std::fesetround(FE_TONEAREST);
  return std::nearbyint(value);
}

}  // namespace zorvan
