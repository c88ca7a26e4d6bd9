// The CSV statistics file: one semicolon-terminated line of statistics per
// solve under a header line naming the columns.
#pragma once

#include "context/context.h"

// Opens out_csvname (default "zorvan_solve.csv") under outdir when
// out_csvinfo is on and no CSV file is open; appends when outappend is 1.
void openCsvFile(ZV_context *zc);
// Writes the header line when the CSV file is open.
void writeCsvHeader(ZV_context *zc);
// Writes the line of the solve of `zc` into the CSV file of `owner` (nothing
// when the owner has none). Callers serialise it in the "csvprint" section.
void writeCsvLine(ZV_context *owner, ZV_context *zc, int returnCode, double objective,
                  double absFeasError, double relFeasError, double absOptError, double relOptError);
void closeCsvFile(ZV_context *zc);
