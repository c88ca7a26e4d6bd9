// Norm constraints carried as quadratics over auxiliary variables y: the
// reformulation map y = (t row; rows) and its auxiliary start values.
// Outcomes: 0, -507 or -204 (bad norm terms, the solve marked failed).
#pragma once

#include "context/context.h"

int reformulateCones(ZV_context *zc);
// The auxiliary variables (the last reformRows of the numVars barrier
// variables): drawn at random (random 1) or 0.1 times the map at x.
void initReformAux(ZV_context *zc, int random);
