// The direct-step debug table: a header at the start of the solve and one
// line per direct step (corrector columns, then the final step and its
// label). Every call does nothing while the table file is closed.
#pragma once

#include <cstdint>

#include "context/context.h"

// Header, written on the first call of the solve only (not on the reuse call).
void directTableHeader(ZV_context *zc, int reuse);
// Whole line of a step rejected for its inertia.
void directTableRejectedInertia(ZV_context *zc, const char *label);
// Line start of a step without corrector columns.
void directTableNoCorrectors(ZV_context *zc);
// Line start of the centering search.
void directTableSigmaSearch(ZV_context *zc);
// Corrector columns of the count-th corrector (a line end first after the first).
void directTableCorrector(ZV_context *zc, int32_t count, double muTarget, double alphaP, double alphaD);
// Final columns: step norms, step lengths, label and shifts; ends the line.
void directTableResult(ZV_context *zc, double alphaP, double alphaD, const char *label);
void directTableFlush(ZV_context *zc);
