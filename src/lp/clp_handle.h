// The handle of the Clp binding: one Clp simplex model, the message handler
// the binding installed in it, and the start/finish options of its solves.
#pragma once

#include <cstdint>

class ClpSimplex;
class CMessageHandler;
struct ClpHandle;
struct ZV_context;

// Receives every message line the model's handler prints: the handle, the
// formatted text and the context given at installation.
typedef void (*clpMessageCallback)(ClpHandle *owner, const char *text, ZV_context *context);

struct ClpHandle {
  ClpSimplex *model;                // owned; never null while the handle lives
  CMessageHandler *messageHandler;  // owned; null when no callback is installed
  int32_t startFinishOptions;       // handed to the dual and primal simplex
  // A dual or primal solve run with start/finish option 1 kept its
  // factorisation for a model of this many rows and columns; the tableau
  // queries read it only while the model still has that shape.
  bool tableauKept;
  int32_t tableauRows;
  int32_t tableauColumns;
};

// New handle with an empty model; null when anything fails.
ClpHandle *clpcNewModel();
// New handle with a copy of the source's model; null when anything fails.
// The copy prints through a default handler of its own at the source's level.
ClpHandle *clpcCopyModel(const ClpHandle *source);
// Destroys the model, the installed handler and the handle.
void clpcDeleteModel(ClpHandle *handle);

void clpcSetMessageCallback(ClpHandle *handle, clpMessageCallback callback, ZV_context *context);
void clpcClearMessageCallback(ClpHandle *handle);
void clpcSetLogLevel(ClpHandle *handle, int level);
int clpcLogLevel(const ClpHandle *handle);
void clpcSetStartFinishOptions(ClpHandle *handle, int options);

const char *clpcVersion();
int clpcVersionMajor();
int clpcVersionMinor();
int clpcVersionRelease();

// Marks the kept factorisation as gone (the model's shape or data changed).
void clpForgetTableau(ClpHandle *handle);
