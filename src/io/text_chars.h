// Character classes shared by the text readers and writers of model files.
#pragma once

// The six white-space characters of the C locale.
inline bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
