/*
 * Sets integer parameters by name for the tests.
 */
#include "interior_solve_helpers.h"

namespace zvtest {

// A failure returns only from here; the caller continues.
void setInt(ZV_context *zc, const char *name, int value) { ASSERT_EQ(ZV_set_int_param_by_name(zc, name, value), 0); }

}  // namespace zvtest
