// The solve-options record handed to clpcInitialSolveWithOptions: Clp's own
// record, with the presolve techniques read and set as on/off switches.
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>

#include "lp/clp_guard.h"
#include "lp/clp_solve.h"

namespace {

// The word of the record whose bits switch presolve techniques off.
constexpr int kPresolveWord = 1;
// The part of that word the presolve actions replace.
constexpr int kPresolveActionsMask = 0xffff;

// A set bit means the technique is off, so the test is inverted: with word 8, bit 3 gives 0 and
// every other bit gives 1.
int techniqueOn(const ClpSolve *options, int bit) {
  return (options->independentOption(kPresolveWord) & (1 << bit)) == 0 ? 1 : 0;
}

// Reads the word, changes one bit and writes it back, so the other switches and the bits above
// them keep their values. Only on == 1 clears the bit; 0, 2 or -1 all set it and turn the
// technique off. From word 0, bit 3 with on 0 gives 8, and on 1 then brings it back to 0.
void setTechnique(ClpSolve *options, int bit, int on) {
  const int word = options->independentOption(kPresolveWord);
  options->setIndependentOption(kPresolveWord, on == 1 ? word & ~(1 << bit) : word | (1 << bit));
}

}  // namespace

// The caller owns the record and ends it with clpcSolveOptionsDelete.
ClpSolve *clpcSolveOptionsNew() {
  return clpGuarded<ClpSolve *>(nullptr, nullptr, [] { return new ClpSolve(); });
}
// Null is accepted, since delete does nothing with it; any other record may be passed only once.
void clpcSolveOptionsDelete(ClpSolve *options) { delete options; }

// Clp keeps value and extraInfo under the same index, so clpcSolveOptionsGetSpecialOption and
// clpcSolveOptionsGetExtraInfo read them back with the same which.
void clpcSolveOptionsSetSpecialOption(ClpSolve *options, int which, int value, int extraInfo) {
  options->setSpecialOption(which, value, extraInfo);
}
int clpcSolveOptionsGetSpecialOption(const ClpSolve *options, int which) { return options->getSpecialOption(which); }
// The cast checks no range, so type must already be the number of a ClpSolve::SolveType.
void clpcSolveOptionsSetSolveType(ClpSolve *options, int type, int extraInfo) {
  options->setSolveType(static_cast<ClpSolve::SolveType>(type), extraInfo);
}
int clpcSolveOptionsGetSolveType(ClpSolve *options) { return static_cast<int>(options->getSolveType()); }
// Clp takes extraInfo here as the number of presolve passes, which
// clpcSolveOptionsGetPresolvePasses returns.
void clpcSolveOptionsSetPresolveType(ClpSolve *options, int type, int extraInfo) {
  options->setPresolveType(static_cast<ClpSolve::PresolveType>(type), extraInfo);
}
int clpcSolveOptionsGetPresolveType(ClpSolve *options) { return static_cast<int>(options->getPresolveType()); }
int clpcSolveOptionsGetPresolvePasses(const ClpSolve *options) { return options->getPresolvePasses(); }
int clpcSolveOptionsGetExtraInfo(const ClpSolve *options, int which) { return options->getExtraInfo(which); }
// Any nonzero value counts as true, unlike the technique switches, where only 1 means on.
void clpcSolveOptionsSetInfeasibleReturn(ClpSolve *options, int value) { options->setInfeasibleReturn(value != 0); }
int clpcSolveOptionsInfeasibleReturn(const ClpSolve *options) { return options->infeasibleReturn() ? 1 : 0; }

// The digit in the name is the bit number. Bits 0 to 9 lie inside kPresolveActionsMask, so
// clpcSolveOptionsSetPresolveActions overwrites all ten switches at once.
int clpcSolveOptionsSwitch0(const ClpSolve *options) { return techniqueOn(options, 0); }
int clpcSolveOptionsSwitch1(const ClpSolve *options) { return techniqueOn(options, 1); }
int clpcSolveOptionsSwitch2(const ClpSolve *options) { return techniqueOn(options, 2); }
int clpcSolveOptionsSwitch3(const ClpSolve *options) { return techniqueOn(options, 3); }
int clpcSolveOptionsSwitch4(const ClpSolve *options) { return techniqueOn(options, 4); }
int clpcSolveOptionsSwitch5(const ClpSolve *options) { return techniqueOn(options, 5); }
int clpcSolveOptionsSwitch6(const ClpSolve *options) { return techniqueOn(options, 6); }
int clpcSolveOptionsSwitch7(const ClpSolve *options) { return techniqueOn(options, 7); }
int clpcSolveOptionsSwitch8(const ClpSolve *options) { return techniqueOn(options, 8); }
int clpcSolveOptionsSwitch9(const ClpSolve *options) { return techniqueOn(options, 9); }
void clpcSolveOptionsSetSwitch0(ClpSolve *options, int on) { setTechnique(options, 0, on); }
void clpcSolveOptionsSetSwitch1(ClpSolve *options, int on) { setTechnique(options, 1, on); }
void clpcSolveOptionsSetSwitch2(ClpSolve *options, int on) { setTechnique(options, 2, on); }
void clpcSolveOptionsSetSwitch3(ClpSolve *options, int on) { setTechnique(options, 3, on); }
void clpcSolveOptionsSetSwitch4(ClpSolve *options, int on) { setTechnique(options, 4, on); }
void clpcSolveOptionsSetSwitch5(ClpSolve *options, int on) { setTechnique(options, 5, on); }
void clpcSolveOptionsSetSwitch6(ClpSolve *options, int on) { setTechnique(options, 6, on); }
void clpcSolveOptionsSetSwitch7(ClpSolve *options, int on) { setTechnique(options, 7, on); }
void clpcSolveOptionsSetSwitch8(ClpSolve *options, int on) { setTechnique(options, 8, on); }
void clpcSolveOptionsSetSwitch9(ClpSolve *options, int on) { setTechnique(options, 9, on); }

// The bits keep their inverted sense: a result of 5 means techniques 0 and 2 are off.
int clpcSolveOptionsPresolveActions(const ClpSolve *options) {
  return options->independentOption(kPresolveWord) & kPresolveActionsMask;
}
// Only the low 16 bits are replaced; higher bits of the word stay, and higher bits of actions are
// dropped. With word 0x10008 and actions 0x20005 the new word is 0x10005.
void clpcSolveOptionsSetPresolveActions(ClpSolve *options, int actions) {
  const int word = options->independentOption(kPresolveWord);
  options->setIndependentOption(kPresolveWord, (word & ~kPresolveActionsMask) | (actions & kPresolveActionsMask));
}
int clpcSolveOptionsSubstitution(const ClpSolve *options) { return options->substitution(); }
void clpcSolveOptionsSetSubstitution(ClpSolve *options, int value) { options->setSubstitution(value); }
