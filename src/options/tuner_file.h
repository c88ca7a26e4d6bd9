// Reading a tuner options file into a context.
#pragma once

#include "context/context.h"

// Reads the file in tuner mode, leaving every option value as it was; names
// the file in tuner_optionsfile when that is unset and marks the context as
// having read a tuner file. 0, -521 when a line failed, -505 when the file
// cannot be opened, -515 on a sticky error or during a solve, -516 for a bad
// context. The option sets that the tuner enumerates are not recorded here.
int loadTunerFile(ZV_context *zc, const char *path);
