// The MISQP method is not part of this build: creating it reports so and
// gives no record, which ends the run with -600.
#include "minlp/classic/misqp.h"

#include "output/message.h"

MINLPmisqp *MISQPcreate(ZV_context *ctx, int32_t /*nDebug*/, FILE * /*fDebug*/, MINLPsolver * /*solver*/,
                        double * /*xLoBnds*/, double * /*xUpBnds*/) {
  logMessage(ctx, "ERROR: The MISQP method is not available in this build of Zorvan.\n");
  return nullptr;
}

int MISQPrun(MINLPmisqp * /*misqp*/, double * /*x*/, double * /*lambda*/, int /*evalStatus*/, double * /*obj*/,
             double * /*c*/, double * /*objGrad*/, double * /*jac*/, double * /*hess*/, double * /*hessVector*/,
             void * /*userParams*/) {
  return -600;
}

void MISQPfree(MINLPmisqp * /*misqp*/) {}
