// The debugging dump of the linear-row store: its rows with the bounds that
// are finite (inside the bound range), then its nonzeros.
#include "cuts/linear_row_store.h"

// Both sides of each row are tested against the context's bound range, so a stored infinity never
// prints as part of a two-sided row. The file stays open for the caller.
void LINCONSdump(FILE *file, const MINLPlincons *store, const char *title) {
  const double inf = store->context->options.bndrange;
  std::fprintf(file, "--- BEGIN DUMP of MINLP linear constraints -----------\n");
  if (title != nullptr && title[0] != '\0') std::fprintf(file, "%s\n", title);
  std::fprintf(file, "  Number of variables   = %d\n", store->n);
  std::fprintf(file, "  Number of constraints = %d\n", store->numRows);
  for (int32_t i = 0; i < store->numRows; ++i) {
    const double lo = store->rowLo[i];
    const double up = store->rowUp[i];
    const long long row = i;
    // The comparisons are strict: with a bndrange of 1e20, a lower bound of exactly -1e20 counts
    // as absent, and the row prints with its upper side alone.
    if (lo > -inf && up < inf) {
      std::fprintf(file, "  %24.16e <= c[%lld] <= %24.16e\n", lo, row, up);
    } else if (lo > -inf) {
      std::fprintf(file, "  %24.16e <= c[%lld]\n", lo, row);
    } else {
      std::fprintf(file, "                              c[%lld] <= %24.16e\n", row, up);
    }
  }
  std::fprintf(file, "  Number of nonzeroes = %lld\n", static_cast<long long>(store->numNonzeros));
  for (int64_t k = 0; k < store->numNonzeros; ++k) {
    std::fprintf(file, "  jac[%4d,%4d] = %24.16e\n", store->rowIndex[k], store->colIndex[k], store->coef[k]);
  }
  std::fprintf(file, "---   END DUMP of MINLP linear constraints -----------\n");
  // Flushing pushes the dump out of the stdio buffer, so it survives a crash soon afterwards.
  std::fflush(file);
}
