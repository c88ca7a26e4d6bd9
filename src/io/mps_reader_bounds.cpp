// The BOUNDS section of an MPS file, the default bounds, the binary
// variables, and the names of rows and columns.
#include <cfloat>

#include "context/builders/builder_entries.h"
#include "io/mps_reader_state.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Kinds are told apart by the address of these constants, so readBounds compares pointers and
// boundKind must return one of them, not a copy.
struct BoundKind {
  const char *code;  // the first two characters of the kind field
  bool takesValue;
  bool integer;
};
constexpr BoundKind kUp{"UP", true, false}, kLo{"LO", true, false}, kMi{"MI", false, false},
    kPl{"PL", false, false}, kFx{"FX", true, false}, kFr{"FR", false, false}, kBv{"BV", false, true},
    kLi{"LI", true, true}, kUi{"UI", true, true};
constexpr const BoundKind *kBoundKinds[] = {&kUp, &kLo, &kMi, &kPl, &kFx, &kFr, &kBv, &kLi, &kUi};

// Compares only the first two characters, so a field "UPX" counts as UP. A field shorter than two
// characters matches nothing and gives nullptr, which readBounds turns into result 32.
const BoundKind *boundKind(std::string_view field) {
  const std::string_view code = field.substr(0, 2);
  for (const BoundKind *k : kBoundKinds) {
    if (code == k->code) return k;
  }
  return nullptr;
}

}  // namespace

int MpsReader::readBounds() {
  return forEachDataLine(MPS_BOUNDS, [&](const char *line) {
    const MpsFields f(line);
    const BoundKind *kind = boundKind(f[0]);
    if (kind == nullptr) {
      logMessage(zc_, "ERROR: parsing MPS file: %s is not a valid identifier for bounds",
                 MpsFieldText(f[0]).c_str());
      return 32;
    }
    double value = 0.0;
    if (kind->takesValue) {
      // The value is the fourth field, after kind, bound set and column, so kinds without a value
      // are not held to this count.
      if (f.count < 4) return failLine("Bound without a value");
      if (int rc = number(f[3], &value)) return rc;
    }
    const int32_t j = cols_.lookup(f[2]);
    // The given flags let applyDefaultBounds tell a bound that was stated from one still to be
    // filled in.
    auto setLower = [&](double v) { varLo_[j] = v, loGiven_[j] = 1; };
    auto setUpper = [&](double v) { varUp_[j] = v, upGiven_[j] = 1; };
    if (kind->integer) varType_[j] = ZVL_VARTYPE_INTEGER;
    if (kind == &kUp || kind == &kUi) setUpper(value);
    if (kind == &kLo || kind == &kLi) setLower(value);
    if (kind == &kMi || kind == &kFr) setLower(-DBL_MAX);
    if (kind == &kPl || kind == &kFr) setUpper(DBL_MAX);
    if (kind == &kFx) setLower(value), setUpper(value);
    // Later lines overwrite earlier ones side by side: BV followed by UI 0 leaves the lower bound
    // 0 and gives [0, 0].
    if (kind == &kBv) setLower(0.0), setUpper(1.0);
    return 0;
  });
}

// A bound that BOUNDS did not give gets its default; then integer variables
// within [0, 1] become binary.
void MpsReader::applyDefaultBounds() {
  for (int32_t j = 0; j < n_; ++j) {
    const bool integer = varType_[j] == ZVL_VARTYPE_INTEGER;
    if (loGiven_[j] && !upGiven_[j]) {
      // A continuous variable with only MI ends as (-DBL_MAX, 0]; an integer one with only MI
      // stays unbounded above.
      varUp_[j] = !integer && varLo_[j] == -DBL_MAX ? 0.0 : DBL_MAX;
    } else if (!loGiven_[j] && upGiven_[j]) {
      varLo_[j] = 0.0;
    } else if (!loGiven_[j] && !upGiven_[j]) {
      varLo_[j] = 0.0;
      // An integer variable without any bound line gets [0, 1] and so turns binary below, while
      // one with only LI 0 gets DBL_MAX above and stays integer.
      varUp_[j] = integer ? 1.0 : DBL_MAX;
    }
    if (integer && varLo_[j] >= 0.0 && varUp_[j] <= 1.0) varType_[j] = ZVL_VARTYPE_BINARY;
  }
}

// Types first: the binary type resets the bounds.
int MpsReader::pushVarAttributes() {
  if (setAllVarTypes(zc_, varType_.data(), Locking::Held) == -503) return -503;
  if (setAllVarBounds(zc_, false, varLo_.data(), Locking::Held) == -503) return -503;
  if (setAllVarBounds(zc_, true, varUp_.data(), Locking::Held) == -503) return -503;
  return 0;
}

int MpsReader::setNames() {
  for (const bool ofVariables : {true, false}) {
    const MpsNameTable &table = ofVariables ? cols_ : rows_;
    const auto count = static_cast<int32_t>(table.entries());
    if (count == 0) continue;
    MpsBuffer<int32_t> indices(zc_);
    MpsBuffer<const char *> names(zc_);
    for (int32_t e = 0; e < count; ++e) {
      // Each name travels with its own index, so the entries of a table need not stand in index
      // order.
      indices.push(table.index(e));
      names.push(table.name(e));
    }
    const int rc = ofVariables ? setVarNames(zc_, count, indices.data(), names.data(), Locking::Held)
                               : setConNames(zc_, count, indices.data(), names.data(), Locking::Held);
    if (rc == -503) return rc;
  }
  return 0;
}
