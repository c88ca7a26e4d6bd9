// Release of the context's handle of the Clp binding.
#pragma once

// Releases the handle in *handle (nothing when it is NULL) and sets it to NULL.
void freeClpHandle(void **handle);
