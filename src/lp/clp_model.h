// Loading, editing and reading the LP of a Clp binding handle. Matrices are
// column-ordered with 32-bit starts and 0-based row indices (the row adder
// takes rows); an infinite bound is the largest finite double. The arrays the
// getters return belong to the model.
#pragma once

#include "lp/clp_handle.h"

// Loads a column-ordered LP: every column at its lower bound, every row basic.
// 0, or -99/-100 on an exception.
int clpcLoadProblem(ClpHandle *handle, int n, int m, const int *starts, const int *rowIndices, const double *values,
                    const double *colLower, const double *colUpper, const double *objective, const double *rowLower,
                    const double *rowUpper);
// Replaces the matrix by one of n columns and m rows (the model's counts);
// bounds, objective, solution and statuses stay. 0, or -99/-100.
int clpcReplaceMatrix(ClpHandle *handle, int n, int m, const int *starts, const int *rowIndices,
                      const double *values);
void clpcAddRows(ClpHandle *handle, int count, const double *rowLower, const double *rowUpper, const int *rowStarts,
                 const int *columns, const double *values);
void clpcDeleteRows(ClpHandle *handle, int count, const int *rows);
void clpcAddColumns(ClpHandle *handle, int count, const double *colLower, const double *colUpper,
                    const double *objective, const int *colStarts, const int *rows, const double *values);
void clpcDeleteColumns(ClpHandle *handle, int count, const int *columns);
void clpcResize(ClpHandle *handle, int newRows, int newColumns);
void clpcLoadQuadraticObjective(ClpHandle *handle, int n, const int *starts, const int *columns,
                                const double *values);
int clpcReadMps(ClpHandle *handle, const char *fileName, int keepNames, int ignoreErrors);
int clpcSaveModel(ClpHandle *handle, const char *fileName);
int clpcRestoreModel(ClpHandle *handle, const char *fileName);
void clpcCopyInIntegerInformation(ClpHandle *handle, const char *markers);
void clpcDeleteIntegerInformation(ClpHandle *handle);
char *clpcIntegerInformation(const ClpHandle *handle);

void clpcChgRowLower(ClpHandle *handle, const double *rowLower);
void clpcChgRowUpper(ClpHandle *handle, const double *rowUpper);
void clpcChgColumnLower(ClpHandle *handle, const double *colLower);
void clpcChgColumnUpper(ClpHandle *handle, const double *colUpper);
void clpcChgObjCoefficients(ClpHandle *handle, const double *objective);
void clpcSetOptimizationDirection(ClpHandle *handle, double direction);
void clpcSetObjSense(ClpHandle *handle, double direction);
// Copies n values into the column solution.
void clpcSetColSolution(ClpHandle *handle, const double *values);

// Names.
void clpcDropNames(ClpHandle *handle);
void clpcCopyNames(ClpHandle *handle, const char *const *rowNames, const char *const *columnNames);
int clpcLengthNames(const ClpHandle *handle);
void clpcRowName(const ClpHandle *handle, int row, char *name);
void clpcColumnName(const ClpHandle *handle, int column, char *name);
// Copies at most size-1 characters of the problem name and a NUL.
void clpcProblemName(const ClpHandle *handle, int size, char *name);
int clpcSetProblemName(ClpHandle *handle, const char *name);

// Tolerances, limits and other parameters.
void clpcSetPrimalTolerance(ClpHandle *handle, double value);
void clpcSetDualTolerance(ClpHandle *handle, double value);
double clpcPrimalTolerance(const ClpHandle *handle);
double clpcDualTolerance(const ClpHandle *handle);
void clpcSetMaximumIterations(ClpHandle *handle, int value);
int clpcMaximumIterations(const ClpHandle *handle);
// Wall-clock limit counted from this call; negative removes it.
void clpcSetMaximumSeconds(ClpHandle *handle, double seconds);
// CPU-time limit counted from this call; negative removes it.
void clpcSetMaximumCpuSeconds(ClpHandle *handle, double seconds);
// The stored CPU-time limit.
double clpcMaximumSeconds(const ClpHandle *handle);
double clpcDualObjectiveLimit(const ClpHandle *handle);
void clpcSetDualObjectiveLimit(ClpHandle *handle, double value);
double clpcObjectiveOffset(const ClpHandle *handle);
void clpcSetObjectiveOffset(ClpHandle *handle, double value);
void clpcScaling(ClpHandle *handle, int mode);
int clpcScalingFlag(const ClpHandle *handle);
double clpcGetSmallElementValue(const ClpHandle *handle);
void clpcSetSmallElementValue(ClpHandle *handle, double value);
void clpcSetUserPointer(ClpHandle *handle, void *pointer);
void *clpcGetUserPointer(const ClpHandle *handle);

// Reading the model back.
double clpcOptimizationDirection(const ClpHandle *handle);
double clpcGetObjSense(const ClpHandle *handle);
int clpcNumberRows(const ClpHandle *handle);
int clpcNumberColumns(const ClpHandle *handle);
int clpcRowCount(const ClpHandle *handle);
int clpcColumnCount(const ClpHandle *handle);
const double *clpcRowLower(const ClpHandle *handle);
const double *clpcRowUpper(const ClpHandle *handle);
const double *clpcColumnLower(const ClpHandle *handle);
const double *clpcColumnUpper(const ClpHandle *handle);
const double *clpcGetRowLower(const ClpHandle *handle);
const double *clpcGetRowUpper(const ClpHandle *handle);
const double *clpcGetColLower(const ClpHandle *handle);
const double *clpcGetColUpper(const ClpHandle *handle);
// Null when the model has no objective.
const double *clpcObjective(const ClpHandle *handle);
const double *clpcGetObjCoefficients(const ClpHandle *handle);
// The packed column-ordered matrix: 0 and null without a matrix.
int clpcGetNumElements(const ClpHandle *handle);
const int *clpcGetVectorStarts(const ClpHandle *handle);
const int *clpcGetIndices(const ClpHandle *handle);
const int *clpcGetVectorLengths(const ClpHandle *handle);
const double *clpcGetElements(const ClpHandle *handle);
// Writes the model to standard output, each line opening with prefix.
void clpcPrintModel(const ClpHandle *handle, const char *prefix);
