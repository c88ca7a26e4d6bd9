// Value slots of every solver option, in slot order (the order options were introduced).
// The parameter table (param_table.cpp) gives each option its slot; algorithm code reads
// these members directly.
#pragma once

#include <cstddef>
#include <cstdint>

// X(name, C type, table type)
#define ZV_SOLVER_OPTION_SLOTS(X) \
  X(cg_pmem, int32_t, int) \
  X(debug, int32_t, enum) \
  X(nlp_algorithm, int32_t, enum) \
  X(maxit, int32_t, int) \
  X(outmode, int32_t, enum) \
  X(outlev, int32_t, enum) \
  X(hessopt, int32_t, enum) \
  X(gradopt, int32_t, enum) \
  X(bar_initpt, int32_t, enum) \
  X(soc, int32_t, enum) \
  X(bar_feasible, int32_t, enum) \
  X(opttol, double, float) \
  X(feastol, double, float) \
  X(opttol_abs, double, float) \
  X(feastol_abs, double, float) \
  X(delta, double, float) \
  X(linsolver_pivottol, double, float) \
  X(bar_initmu, double, float) \
  X(newpoint, int32_t, enum) \
  X(honorbnds, int32_t, enum) \
  X(scale, int32_t, enum) \
  X(cg_maxit, int32_t, int) \
  X(xtol, double, float) \
  X(objrange, double, float) \
  X(bar_feasmodetol, double, float) \
  X(maxtime_real, double, float) \
  X(bar_murule, int32_t, enum) \
  X(act_lpsolver, int32_t, enum) \
  X(cplexlibname, char *, string) \
  X(lmsize, int32_t, int) \
  X(bar_maxcrossit, int32_t, int) \
  X(ms_enable, int32_t, enum) \
  X(ms_maxsolves, int32_t, int) \
  X(ms_maxbndrange, double, float) \
  X(ms_startptrange, double, float) \
  X(ms_maxtime_real, double, float) \
  X(blasoption, int32_t, enum) \
  X(blasoptionlib, char *, string) \
  X(presolve_dbg, int32_t, enum) \
  X(bar_maxrefactor, int32_t, int) \
  X(outappend, int32_t, enum) \
  X(outdir, char *, string) \
  X(bar_penaltyrule, int32_t, enum) \
  X(bar_penaltycons, int32_t, enum) \
  X(ms_num_to_save, int32_t, int) \
  X(ms_savetol, double, float) \
  X(ms_terminate, int32_t, enum) \
  X(mip_root_nlpalg, int32_t, enum) \
  X(mip_lpalg, int32_t, enum) \
  X(mip_method, int32_t, enum) \
  X(mip_branchrule, int32_t, enum) \
  X(mip_selectrule, int32_t, enum) \
  X(mip_rounding, int32_t, enum) \
  X(mip_maxtime_real, double, float) \
  X(mip_maxnodes, int32_t, int) \
  X(mip_maxsolves, int32_t, int) \
  X(mip_integer_tol, double, float) \
  X(mip_opt_gap_abs, double, float) \
  X(mip_opt_gap_rel, double, float) \
  X(mip_outlevel, int32_t, enum) \
  X(mip_outinterval, int32_t, int) \
  X(mip_outsub, int32_t, enum) \
  X(mip_debug, int32_t, enum) \
  X(mip_cutting_plane, int32_t, enum) \
  X(mip_cutting_plane_reltol, double, float) \
  X(mip_implications, int32_t, enum) \
  X(mip_gub_branch, int32_t, enum) \
  X(mip_knapsack, int32_t, enum) \
  X(mip_terminate, int32_t, enum) \
  X(mip_heuristic_maxit, int32_t, int) \
  X(mip_strong_maxit, int32_t, int) \
  X(mip_strong_candlim, int32_t, int) \
  X(mip_strong_level, int32_t, int) \
  X(mip_pseudoinit, int32_t, enum) \
  X(bar_directinterval, int32_t, int) \
  X(linsolver, int32_t, enum) \
  X(infeastol, double, float) \
  X(presolve, int32_t, enum) \
  X(presolve_tol, double, float) \
  X(bar_switchrule, int32_t, enum) \
  X(hessian_no_f, int32_t, enum) \
  X(ma_maxtime_real, double, float) \
  X(ma_outsub, int32_t, enum) \
  X(ma_terminate, int32_t, enum) \
  X(ms_outsub, int32_t, enum) \
  X(ms_seed, int32_t, int) \
  X(numthreads, int32_t, int) \
  X(concurrent_evals, int32_t, enum) \
  X(blas_numthreads, int32_t, int) \
  X(xpresslibname, char *, string) \
  X(tuner, int32_t, enum) \
  X(tuner_optionsfile, char *, string) \
  X(tuner_maxtime_real, double, float) \
  X(tuner_outsub, int32_t, enum) \
  X(tuner_terminate, int32_t, enum) \
  X(linsolver_numthreads, int32_t, int) \
  X(linsolver_ooc, int32_t, enum) \
  X(bar_relaxcons, int32_t, enum) \
  X(ms_deterministic, int32_t, enum) \
  X(bar_refinement, int32_t, enum) \
  X(derivcheck, int32_t, enum) \
  X(derivcheck_type, int32_t, enum) \
  X(derivcheck_tol, double, float) \
  X(maxfevals, int32_t, int) \
  X(fstopval, double, float) \
  X(datacheck, int32_t, enum) \
  X(derivcheck_terminate, int32_t, enum) \
  X(bar_watchdog, int32_t, enum) \
  X(ftol, double, float) \
  X(ftol_iters, int32_t, int) \
  X(act_qpalg, int32_t, enum) \
  X(mip_intvar_strategy, int32_t, enum) \
  X(mip_relaxable, int32_t, enum) \
  X(mip_node_nlpalg, int32_t, enum) \
  X(xtol_iters, int32_t, int) \
  X(linesearch, int32_t, enum) \
  X(linesearch_maxtrials, int32_t, int) \
  X(ms_numthreads, int32_t, int) \
  X(mip_heuristic_terminate, int32_t, enum) \
  X(bar_initpi_mpec, double, float) \
  X(out_csvinfo, int32_t, enum) \
  X(initpenalty, double, float) \
  X(act_lpfeastol, double, float) \
  X(cg_stoptol, double, float) \
  X(restarts, int32_t, int) \
  X(restarts_maxit, int32_t, int) \
  X(bar_slackboundpush, double, float) \
  X(bar_switchobj, int32_t, enum) \
  X(cg_precond, int32_t, enum) \
  X(outname, char *, string) \
  X(out_csvname, char *, string) \
  X(act_parametric, int32_t, enum) \
  X(act_lpdumpmps, int32_t, enum) \
  X(act_lpalg, int32_t, enum) \
  X(act_lppresolve, int32_t, enum) \
  X(act_lppenalty, int32_t, enum) \
  X(mip_selectdir, int32_t, enum) \
  X(bndrange, double, float) \
  X(out_hints, int32_t, enum) \
  X(convex, int32_t, enum) \
  X(bar_conic_enable, int32_t, enum) \
  X(eval_fcga, int32_t, enum) \
  X(bar_maxcorrectors, int32_t, int) \
  X(strat_warm_start, int32_t, enum) \
  X(findiff_terminate, int32_t, enum) \
  X(cpuplatform, int32_t, enum) \
  X(mip_cutfactor, double, float) \
  X(presolve_passes, int32_t, int) \
  X(presolve_level, int32_t, enum) \
  X(mip_zerohalf, int32_t, enum) \
  X(mip_clique, int32_t, enum) \
  X(mip_mir, int32_t, enum) \
  X(mip_skipfactor, int32_t, int) \
  X(mip_maxsepcons, int32_t, int) \
  X(conic_numthreads, int32_t, int) \
  X(findiff_relstepsize, double, float) \
  X(infeastol_iters, int32_t, int) \
  X(presolveop_tighten, int32_t, enum) \
  X(bar_linsys, int32_t, enum) \
  X(presolve_initpt, int32_t, enum) \
  X(act_qppenalty, int32_t, enum) \
  X(bar_linsys_storage, int32_t, enum) \
  X(linsolver_maxitref, int32_t, int) \
  X(bfgs_scaling, int32_t, enum) \
  X(mip_heuristic_strategy, int32_t, enum) \
  X(mip_heuristic_feaspump, int32_t, enum) \
  X(mip_heuristic_mpec, int32_t, enum) \
  X(mip_heuristic_diving, int32_t, int) \
  X(mip_heuristic_localsearch, int32_t, enum) \
  X(bar_initshifttol, double, float) \
  X(mip_cutoff, double, float) \
  X(mip_heuristic_lns, int32_t, int) \
  X(mip_multistart, int32_t, enum) \
  X(mip_liftproject, int32_t, enum) \
  X(mip_numthreads, int32_t, int) \
  X(ncvx_qcqp_init, int32_t, enum) \
  X(mip_heuristic_misqp, int32_t, enum) \
  X(mip_restart, int32_t, enum) \
  X(findiff_estnoise, int32_t, enum) \
  X(findiff_numthreads, int32_t, int) \
  X(bar_mpec_heuristic, int32_t, enum) \
  X(mip_gomory, int32_t, enum) \
  X(linsolver_ordering, int32_t, enum) \
  X(linsolver_scaling, int32_t, enum) \
  X(linsolver_nodeamalg, int32_t, int) \
  X(mip_cut_probing, int32_t, enum) \
  X(mip_cut_flowcover, int32_t, enum) \
  X(ms_initpt_cluster, int32_t, enum) \
  X(scale_vars, int32_t, enum) \
  X(bar_maxmu, double, float) \
  X(bar_globalize, int32_t, enum) \
  X(presolveop_substitution, int32_t, enum) \
  X(initptfile, char *, string) \
  X(mip_initptfile, char *, string) \
  X(out_jsoninfo, int32_t, enum) \
  X(out_jsonname, char *, string) \
  X(presolveop_redundant, int32_t, enum) \
  X(mip_cut_strategy, int32_t, enum) \
  X(linsolver_inexact, int32_t, enum) \
  X(linsolver_inexacttol, double, float) \
  X(presolveop_substitution_tol, double, float) \
  X(presolveop_substitution_zero_tol, double, float) \
  X(presolveop_substitution_fillin, int32_t, int) \
  X(presolveop_bigm, int32_t, enum) \
  X(presolveop_varbnd_rel_min_change, double, float) \
  X(presolveop_varbnd_abs_max_val, double, float) \
  X(presolveop_varbnd_drop_redundant, int32_t, enum) \
  X(initpt_strategy, int32_t, enum) \
  X(eval_cost, int32_t, enum) \
  X(soltype, int32_t, enum) \
  X(debugoptionsname, char *, string) \
  X(simplex_maxit, int32_t, int) \
  X(ms_terminaterule_tol, double, float) \
  X(presolveop_substitution_relfeasincr, double, float) \
  X(maxtime, double, float) \
  X(mip_sub_maxtime, double, float) \
  X(ma_sub_maxtime, double, float) \
  X(ms_sub_maxtime, double, float) \
  X(tuner_sub_maxtime, double, float) \
  X(presolveop_singvar, int32_t, enum) \
  X(presolveop_dualfix, int32_t, bitset) \
  X(presolveop_fixvar, int32_t, enum) \
  X(mip_reduced_cost_fix, int32_t, bitset) \
  X(presolveop_coeff_tightening, int32_t, enum) \
  X(al_initpenalty, double, float) \
  X(al_maxpenalty, double, float) \
  X(al_method, int32_t, enum) \
  X(lp_algorithm, int32_t, enum) \
  X(mip_root_lpalg, int32_t, enum) \
  X(mip_node_lpalg, int32_t, enum) \
  X(outlev_internal, int32_t, bitset) \
  X(mip_cutoff_abs, double, float) \
  X(mip_cutoff_rel, double, float)

// Holds one plain member per solver option and gives generic code a way to reach a member by
// number. A single list is expanded four times, into the struct members, the slot numbers, the
// byte offsets and the names, so the four stay in step when an entry is added, moved or removed.
// Code that knows its option reads the member directly; table-driven code takes the slot number
// from a row, looks up the offset and gets a typed pointer from optionSlotAs. The struct sets no
// defaults itself, and copying it copies string pointers, not their texts.
struct SolverOptions {
// The semicolon sits inside the macro because list entries have no separator between them. The
// third argument is dropped here and in the other three expansions, so it has no effect on the
// layout; the second argument alone fixes the member's type, and a kind such as enum or bitset is
// still stored as a plain int32_t.
#define ZV_DECLARE_OPTION_SLOT(name, ctype, kind) ctype name;
  // List order becomes memory order, but offsets are not slot times a fixed size, because members
  // differ in width and the compiler may pad. The first eleven entries are int32_t and fill 44
  // bytes; where doubles need 8-byte alignment, opttol, the twelfth, starts at byte 48. This is
  // why offsets are taken with offsetof and not calculated from slot numbers.
  ZV_SOLVER_OPTION_SLOTS(ZV_DECLARE_OPTION_SLOT)
#undef ZV_DECLARE_OPTION_SLOT
};

// Slot numbers: the position of each member in SolverOptions.
enum OptionSlot : int32_t {
// Enumerators count up from 0 without explicit values, so SLOT_cg_pmem is 0 and SLOT_opttol is 11.
// The prefix keeps them apart from the member names, and the comma ending each expansion lets
// OPTION_SLOT_COUNT follow the last entry and take the number of slots as its value.
#define ZV_DECLARE_SLOT_INDEX(name, ctype, kind) SLOT_##name,
  // Inserting or moving an entry renumbers the slots after it. Code using the SLOT_ constants
  // follows once recompiled, but a slot number written as a literal or kept outside the program
  // would then point at another option.
  ZV_SOLVER_OPTION_SLOTS(ZV_DECLARE_SLOT_INDEX)
#undef ZV_DECLARE_SLOT_INDEX
  OPTION_SLOT_COUNT
};

// Byte offset and name of each slot, indexed by OptionSlot.
inline constexpr size_t optionSlotOffset[OPTION_SLOT_COUNT] = {
#define ZV_SLOT_OFFSET(name, ctype, kind) offsetof(SolverOptions, name),
    ZV_SOLVER_OPTION_SLOTS(ZV_SLOT_OFFSET)
#undef ZV_SLOT_OFFSET
};
// Each entry is turned into a string literal of its member name, so index 11 gives "opttol". The
// array has the same length and order as the enum, and any slot from 0 to OPTION_SLOT_COUNT - 1
// has a non-null name.
inline constexpr const char *optionSlotName[OPTION_SLOT_COUNT] = {
#define ZV_SLOT_NAME(name, ctype, kind) #name,
    ZV_SOLVER_OPTION_SLOTS(ZV_SLOT_NAME)
#undef ZV_SLOT_NAME
};

// The member at `slot`, seen as T (int32_t, double or char *, as the slot's type).
template <typename T>
inline T *optionSlotAs(SolverOptions *options, int32_t slot) {
  // The cast to char * makes the addition count in bytes: slot 11 with offset 48 yields the
  // address of opttol. Nothing checks the slot range or T, so a wrong T compiles and reads the
  // bytes as another type. Callers pick T from the row's type: double for float rows, char * for
  // string rows, int32_t for integer, enum and bitset rows. For a string the result is a char **,
  // the address of the member itself, so writing through it replaces the stored pointer and not
  // the characters.
  return reinterpret_cast<T *>(reinterpret_cast<char *>(options) + optionSlotOffset[slot]);
}
// Overload resolution picks this version when the block is const, as in the comparison with
// defaults and the listing of changes, while validation passes a mutable block and gets a writable
// pointer. For a string slot the const applies to the stored pointer, not to the characters it
// points to.
template <typename T>
inline const T *optionSlotAs(const SolverOptions *options, int32_t slot) {
  // The byte pointer has to be const as well, since reinterpret_cast cannot remove const. The
  // offset table is shared with the mutable version, so both give the same address for the same
  // block and slot.
  return reinterpret_cast<const T *>(reinterpret_cast<const char *>(options) +
                                     optionSlotOffset[slot]);
}
