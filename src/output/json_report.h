// The JSON report of a solve: blocks describing the application and the
// presolved model, the problem type, the start point and the solution, added
// to the root object in `jsonReport` while out_jsoninfo is 1.
#pragma once

#include "context/context.h"

struct cJSON;

// Creates the root object when out_jsoninfo is 1 (replacing one left over).
void jsonReportCreate(ZV_context *zc);
// Writes the root in indented form to out_jsonname (default
// "zorvan_solve.json"), replacing the file, then releases it.
void jsonReportWrite(ZV_context *zc);
void jsonReportRelease(ZV_context *zc);

void jsonAddApplicationModel(ZV_context *zc);
void jsonAddPresolvedModel(ZV_context *zc);
void jsonAddProblemType(ZV_context *zc);
void jsonAddInitialPoint(ZV_context *zc);
void jsonAddSolution(ZV_context *zc, cJSON *parent);
