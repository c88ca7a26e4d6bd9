// Readers of model files into a context that holds no model yet; they build
// the model through the model builders and make their own context checks.
#pragma once

#include "context/context.h"

// MPS: 0 the model was read; 8 the context's model is not empty; 16 a model
// builder refused a call; 32 the file cannot be opened or is malformed.
int loadMpsFile(ZV_context *zc, const char *filename);

// CBF: 0 the model was read, -1 it was not.
int loadCbfProblem(ZV_context *zc, const char *filename);
