#include "context/l2norm_structure.h"

#include <cstdlib>

#include "context/alloc.h"

void freeL2NormStructure(L2NormStructure *term) {
  if (term == nullptr) return;
  freeInts(&term->rowIndex);
  freeInts(&term->varIndex);
  freeDoubles(&term->coefs);
  freeDoubles(&term->constants);
  std::free(term);
}
