// Row and slack addressing of the barrier layout as the CG preconditioner
// sees it: which rows carry a slack (numbered 0 .. numSlackRows-1:
// inequality rows, then bound rows), which rows are kept exactly (equality,
// reformulation and fixed-variable rows) and where each slack sits in the
// iterate.
#pragma once

#include <cstdint>

#include "linsys/cg_precond.h"

struct CgPrecondLayout {
  int32_t numVars, numEqRows, numIneqRows, coneDim, reformRows, numFixed, numBoundRows;

  explicit CgPrecondLayout(const CgPrecondInput &in)
      : numVars(in.numVars), numEqRows(in.numEqRows), numIneqRows(in.numIneqRows),
        coneDim(in.coneDim), reformRows(in.reformRows), numFixed(in.numFixed),
        numBoundRows(in.numBoundRows) {}

  int32_t numConRows() const { return numEqRows + numIneqRows + coneDim + reformRows; }
  int32_t numDual() const { return numConRows() + numFixed + numBoundRows; }
  int32_t numPrimal() const { return numVars + numIneqRows + coneDim + numBoundRows; }
  int32_t numSlackRows() const { return numIneqRows + numBoundRows; }
  int32_t numExactRows() const { return numEqRows + reformRows + numFixed; }

  // Slack-row number of a barrier row, or -1.
  int32_t slackRowOf(int32_t row) const {
    if (row >= numEqRows && row < numEqRows + numIneqRows) return row - numEqRows;
    const int32_t firstBound = numConRows() + numFixed;
    if (row >= firstBound && row < numDual()) return numIneqRows + (row - firstBound);
    return -1;
  }
  // Barrier row and iterate position of slack row j.
  int32_t barrierRowOfSlack(int32_t j) const {
    return j < numIneqRows ? numEqRows + j : numConRows() + numFixed + (j - numIneqRows);
  }
  int32_t slackPosition(int32_t j) const {
    return j < numIneqRows ? numVars + j : numVars + coneDim + j;
  }
  // Number among the exactly kept rows, or -1.
  int32_t exactRowOf(int32_t row) const {
    if (row >= 0 && row < numEqRows) return row;
    const int32_t firstReform = numEqRows + numIneqRows + coneDim;
    if (row >= firstReform && row < numConRows()) return numEqRows + (row - firstReform);
    if (row >= numConRows() && row < numConRows() + numFixed)
      return numEqRows + reformRows + (row - numConRows());
    return -1;
  }
};
