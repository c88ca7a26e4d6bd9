// The JSON report written after a ZV_solve of a continuous model.
#pragma once

#include "context/context.h"

// Adds the "Output" and "Presolve" objects to the report root, writes the
// report and releases it; nothing when there is no report.
void writeJsonReport(ZV_context *zc);
