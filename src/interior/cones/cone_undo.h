// Undo of cone identification and of the norm reformulation, in this order
// after every barrier run; both return 0.
#pragma once

#include "context/context.h"

// Function types, bound kinds and freed lower bounds back as before
// identification; the cone map and kernel vectors freed.
int undoConeIdentification(ZV_context *zc);
// Reformulated norm constraints conic again; the reformulation map freed.
int undoConeReformulation(ZV_context *zc);
