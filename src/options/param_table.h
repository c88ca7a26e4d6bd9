// The parameter table: one constant row per solver option (id, constant name,
// option name, description, type, default, bounds or named values, flags and
// value slot), sorted by option name in byte order, plus the tables of retired
// option ids and names and the lookups over them.
#pragma once

#include <cstdint>

#include "options/solver_options.h"

struct ZV_context;

enum ParamType : int32_t {
  PARAM_INTEGER = 0,
  PARAM_FLOAT = 1,
  PARAM_STRING = 2,
  PARAM_ENUM = 3,
  PARAM_BITSET = 4,
};

// boundFlags of integer and float rows.
constexpr int32_t PARAM_HAS_MIN = 2;
constexpr int32_t PARAM_HAS_MAX = 4;
constexpr int32_t PARAM_AUTO_DEFAULT = 8;  // the default reads as 0 and shows as "auto"

// Row flags: internal bit, tag bits, importance bits.
constexpr uint32_t PARAM_INTERNAL = 0x1;
constexpr uint32_t PARAM_TAG_ACTIVE_SET = 0x2;
constexpr uint32_t PARAM_TAG_BARRIER = 0x4;
constexpr uint32_t PARAM_TAG_AUGLAG = 0x8;  // has no printed word
constexpr uint32_t PARAM_TAG_DERIVATIVES = 0x10;
constexpr uint32_t PARAM_TAG_GENERAL = 0x20;
constexpr uint32_t PARAM_TAG_MIP = 0x40;
constexpr uint32_t PARAM_TAG_MULTI_ALG = 0x80;
constexpr uint32_t PARAM_TAG_MULTI_START = 0x100;
constexpr uint32_t PARAM_TAG_OUTPUT = 0x200;
constexpr uint32_t PARAM_TAG_PARALLELISM = 0x400;
constexpr uint32_t PARAM_TAG_PRESOLVE = 0x800;
constexpr uint32_t PARAM_TAG_TERMINATION = 0x1000;
constexpr uint32_t PARAM_TAG_TUNER = 0x2000;
constexpr uint32_t PARAM_IMPORTANCE_1 = 0x4000;
constexpr uint32_t PARAM_IMPORTANCE_2 = 0x8000;
constexpr uint32_t PARAM_IMPORTANCE_3 = 0x10000;

// One named value of an enum or bitset option.
struct ParamValueDef {
  const char *name;         // word accepted in the options file
  int32_t value;            // enum value, or the bit of a bitset entry
  const char *apiName;      // public constant of the value
  const char *description;
  int32_t hidden;           // 1: not listed or documented, but accepted when set
};

struct ParamIntPart {
  int32_t defaultValue;
  int32_t boundFlags;
  int32_t minValue;
  int32_t maxValue;
};
struct ParamFloatPart {
  double defaultValue;
  int32_t boundFlags;
  double minValue;
  double maxValue;
};
struct ParamStringPart {
  const char *defaultText;  // null: unset
};
// Enum rows: defaultItem is the index of the default entry. Bitset rows: the
// default mask.
struct ParamListPart {
  int32_t numValues;
  const ParamValueDef *values;
  int32_t defaultItem;
};

// The part of a row that depends on its type; `type` says which member is set.
union ParamTypePart {
  ParamIntPart i;
  ParamFloatPart f;
  ParamStringPart s;
  ParamListPart list;
  constexpr ParamTypePart(ParamIntPart p) : i(p) {}
  constexpr ParamTypePart(ParamFloatPart p) : f(p) {}
  constexpr ParamTypePart(ParamStringPart p) : s(p) {}
  constexpr ParamTypePart(ParamListPart p) : list(p) {}
};

// A type code together with its matching part, so a row cannot pair them wrongly.
struct ParamTypedPart {
  int32_t type;
  ParamTypePart part;
};

struct ParamDef {
  int32_t id;
  const char *apiName;  // public ZV_PARAM_* constant whose value is `id`
  const char *name;
  const char *description;
  int32_t type;  // ParamType
  ParamTypePart part;
  uint32_t flags;
  int32_t slot;  // OptionSlot of the value in SolverOptions

  constexpr ParamDef(int32_t id_, const char *apiName_, const char *name_, const char *description_,
                     ParamTypedPart typed, uint32_t flags_, int32_t slot_)
      : id(id_), apiName(apiName_), name(name_), description(description_), type(typed.type),
        part(typed.part), flags(flags_), slot(slot_) {}
};

// Retired option ids and names. useNew 1: stands for the new option; 0: recognised,
// announced and refused.
struct DeprecatedParamId {
  int32_t oldId;
  int32_t newId;
  int32_t useNew;
};
struct DeprecatedParamName {
  const char *name;
  int32_t newId;
  int32_t useNew;
};

// The printed word of a tag or importance bit.
struct ParamFlagWord {
  uint32_t bit;
  const char *word;
};

constexpr int32_t paramCount = 233;
constexpr int32_t paramMaxId = 4017;  // ids run from 0 to paramMaxId
constexpr int32_t deprecatedParamIdCount = 13;
constexpr int32_t deprecatedParamNameCount = 34;
constexpr int32_t paramFlagWordCount = 15;

extern const ParamDef paramTable[paramCount];
extern const DeprecatedParamId deprecatedParamIds[deprecatedParamIdCount];
extern const DeprecatedParamName deprecatedParamNames[deprecatedParamNameCount];
extern const ParamFlagWord paramFlagWords[paramFlagWordCount];  // increasing bit order

// "integer", "float", "string", "enum" or "bitset"; null for an unknown code.
const char *paramTypeName(int32_t type);

// Process-wide maps, each built once on first use (safe from any thread).
// paramIdMap: paramMaxId + 1 entries, the row number plus one of each id (0: none).
// paramSlotMap: OPTION_SLOT_COUNT entries, the row number plus one of each slot.
const int32_t *paramIdMap();
const int32_t *paramSlotMap();

// The row of an id, or null; a retired id maps as its table says, with a warning
// to `zc` (may be null: then nothing is printed).
const ParamDef *paramRowById(ZV_context *zc, int32_t id);
// The row of an option name (exact, case-sensitive), or null; retired names match
// case-insensitively and are announced to `zc`.
const ParamDef *findParamRowByName(ZV_context *zc, const char *name);

// The retired-name entry matching `name` without regard to case, or null; silent.
const DeprecatedParamName *findDeprecatedParamName(const char *name);

// ASCII comparison of two names without regard to letter case.
bool equalIgnoringCase(const char *a, const char *b);

// Default of integer-like rows (enum: value of the default entry; bitset: the mask;
// other types 0) and of float rows (other types 0.0).
int32_t paramDefaultInt(const ParamDef *row);
double paramDefaultDouble(const ParamDef *row);
