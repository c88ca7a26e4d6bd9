#include "auglag/ncvx_qcqp_init.h"

int ncvxQcqpInit(ZV_context *, double *) { return 0; }
