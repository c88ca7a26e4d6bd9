/* Zorvan option ids (ZV_PARAM_*) and option value constants. */
#ifndef ZORVAN_PARAMS_H
#define ZORVAN_PARAMS_H

#endif /* ZORVAN_PARAMS_H */
