// Regularisation δ of the constraint rows of the barrier systems.
#pragma once

#include "context/context.h"

// The new δ of a KKT assembly with KKT content (augContent 0) or AUG
// content (1) in the KKT storage; sets pardisoDiagFloor, regDelta,
// regDeltaEq, regDeltaAug and raises hessShift as the rules say. Returns
// the value of the equality rows. newRegularisation 0 keeps δ and returns
// the stored equality value.
double chooseKktRegularisation(ZV_context *zc, bool augContent, bool newRegularisation);

// δ of an AUG assembly in the AUG storage: regDelta and regDeltaAug.
void chooseAugRegularisation(ZV_context *zc);
