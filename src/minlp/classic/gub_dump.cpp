// The debug dump of a GUB set: its count, then per GUB its constraint and
// kind, its slice of the variable list and its variables.
#include <cstddef>

#include "minlp/classic/gub_rows.h"

namespace zorvan {

namespace {

const char *kindText(int kind) {
  if (kind == kGubEquality) return ", EQ\n";
  if (kind == kGubInequality) return ", INEQ\n";
  return ", unknown type!\n";
}

}  // namespace

void GUBdump(std::FILE *file, const MINLPgub *gub, const char *title) {
  if (file == nullptr || gub == nullptr) return;
  std::fprintf(file, "--- BEGIN DUMP of MINLP GUB -------------------------\n");
  if (title != nullptr && title[0] != '\0') std::fprintf(file, "%s\n", title);
  std::fprintf(file, "  Number of GUB constraints = %d\n", gub->nNumGubs);
  int counter = 0;
  for (int k = 0; k < gub->nNumGubs; ++k) {
    const std::size_t g = static_cast<std::size_t>(k);
    std::fprintf(file, "  [%2d] (ordered as [%2d]) is constraint %d%s", k, gub->pOrder[g], gub->pCon[g],
                 kindText(gub->pKind[g]));
    std::fprintf(file, "    num vars = %d, stored internally from %d thru %d\n", gub->pSize[g], gub->pStart[g],
                 gub->pStart[g + 1] - 1);
    for (int p = gub->pStart[g]; p < gub->pStart[g + 1]; ++p) {
      std::fprintf(file, "    [%2d] contains var %4d\n", counter++, gub->pVars[static_cast<std::size_t>(p)]);
    }
  }
  std::fprintf(file, "---   END DUMP of MINLP GUB -------------------------\n");
  std::fflush(file);
}

}  // namespace zorvan
