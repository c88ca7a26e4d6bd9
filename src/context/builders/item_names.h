// Names of variables and constraints: setters in the three shapes and the
// getters that copy names into the host's buffers. Each stored name is a
// copy owned by the context; an item without a name reads back as "".
#pragma once

#include "context/builders/item_shapes.h"

struct NameSetters {
  SetterFamily setter;  // valueParam: the name list, e.g. "xNames"
  char **ZV_context::*names;
};

int setNames(const NameSetters &f, ZV_context *zc, int count, const int *indices, const char *const *names,
             Locking locking = Locking::Take);
int setName(const NameSetters &f, ZV_context *zc, int index, const char *name);
int setAllNames(const NameSetters &f, ZV_context *zc, const char *const *names);

struct NameGetters {
  GetterFamily getter;  // reportName: the list form; valueParam: the buffer list
  char **ZV_context::*names;
  const char *negativeCount;  // message of a negative count ("%s": the call)
  const char *noun;           // "variable" or "constraint"
};

int getNames(const NameGetters &f, ZV_context *zc, int count, const int *indices, int bufferSize,
             char *const *buffers);
int getName(const NameGetters &f, ZV_context *zc, int index, int bufferSize, char *buffer);
int getAllNames(const NameGetters &f, ZV_context *zc, int bufferSize, char *const *buffers);
