// The EXIT message that explains a solve's return code.
#pragma once

#include "context/context.h"

// Where the internal-error and unknown-code texts send the user.
constexpr const char ZV_SUPPORT_CONTACT[] = "support@zorvan.org";

void printExitText(ZV_context *zc, int returnCode);
