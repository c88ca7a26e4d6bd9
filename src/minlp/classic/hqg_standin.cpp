// The hybrid QG method is not part of this build: creating it reports so and
// gives no record, which ends the run with -600.
#include "minlp/classic/hqg.h"

#include "output/message.h"

MINLPhqg *HQGcreate(ZV_context *ctx, int32_t /*nDebug*/, FILE * /*fDebug*/, MINLPsolver * /*solver*/,
                    MINLPtree * /*tree*/, MINLPpseudo * /*pseudo*/, MINLPlincons * /*lincons*/,
                    double * /*xLoBnds*/, double * /*xUpBnds*/) {
  logMessage(ctx, "ERROR: The hybrid QG method is not available in this build of Zorvan.\n");
  return nullptr;
}

int HQGrun(MINLPhqg * /*hqg*/, double * /*x*/, double * /*lambda*/, int /*evalStatus*/, double * /*obj*/,
           double * /*c*/, double * /*objGrad*/, double * /*jac*/, double * /*hess*/, double * /*hessVector*/,
           void * /*userParams*/) {
  return -600;
}

void HQGfree(MINLPhqg * /*hqg*/, ZV_context * /*ctx*/) {}
