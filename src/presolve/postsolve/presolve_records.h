// Record layouts of the eliminations that fix variables and remove rows:
// fixed variables (operation 1), singleton constraints (2) and forcing or
// implied-free constraints (3). Each lives in its kind's record vector of
// the presolve data; an operation names it by its position there.
#pragma once

#include <cstdint>

struct FixedVarRecord {
  int32_t var;       // application index of the removed variable
  double value;      // the value it was fixed at
  int32_t snapshot;  // its saved column in the snapshot store, -1 while open
};

// Which presolved bound of the variable the constraint moved.
enum SingletonBound : char {
  SINGLETON_LOWER = 'l',
  SINGLETON_UPPER = 'u',
  SINGLETON_BOTH = 'b',
};

struct SingletonConRecord {
  int32_t con;
  int32_t var;
  double coef;  // the constraint's coefficient of the variable
  char bnd;     // SingletonBound
};

// bndType of a forcing record.
enum ForcingKind : int32_t {
  FORCING_AT_LOWER = 2,
  FORCING_AT_UPPER = 3,
  FORCING_IMPLIED_FREE = 4,
};

struct ForcingRecord {
  int32_t cIndex;
  int32_t bndType;   // ForcingKind
  int32_t snapshot;  // saved row and columns (kinds 2 and 3), else -1
};
