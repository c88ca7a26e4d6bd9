/* Zorvan exported calls. Included by zorvan.h; do not include directly. */
#ifndef ZORVAN_API_H
#define ZORVAN_API_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Context life cycle. */
ZV_API int ZV_new(ZV_context_ptr *zc);
ZV_API int ZV_free(ZV_context_ptr *zc);
ZV_API ZV_context_ptr ZVL_new(void);
ZV_API int ZVL_free(ZV_context_ptr *zc);

/* Variables: adding them, bounds, types and properties, and reading them back.
 * Setters come in three shapes: _all (every variable, values in index order),
 * the plural list form (count, index list, values) and the singular form. */
#define ZVL_VARTYPE_CONTINUOUS 0
#define ZVL_VARTYPE_INTEGER 1
#define ZVL_VARTYPE_BINARY 2

ZV_API int ZV_add_vars(ZV_context_ptr zc, const int nV, int *indexVars);
ZV_API int ZV_add_var(ZV_context_ptr zc, int *indexVar);
ZV_API int ZV_set_var_lobnds_all(ZV_context_ptr zc, const double *xLoBnds);
ZV_API int ZV_set_var_lobnds(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xLoBnds);
ZV_API int ZV_set_var_lobnd(ZV_context_ptr zc, const int indexVar, const double xLoBnd);
ZV_API int ZV_set_var_upbnds_all(ZV_context_ptr zc, const double *xUpBnds);
ZV_API int ZV_set_var_upbnds(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xUpBnds);
ZV_API int ZV_set_var_upbnd(ZV_context_ptr zc, const int indexVar, const double xUpBnd);
ZV_API int ZV_set_var_fxbnds_all(ZV_context_ptr zc, const double *xFxBnds);
ZV_API int ZV_set_var_fxbnds(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xFxBnds);
ZV_API int ZV_set_var_fxbnd(ZV_context_ptr zc, const int indexVar, const double xFxBnd);
ZV_API int ZV_set_var_types_all(ZV_context_ptr zc, const int *xTypes);
ZV_API int ZV_set_var_types(ZV_context_ptr zc, const int nV, const int *indexVars, const int *xTypes);
ZV_API int ZV_set_var_type(ZV_context_ptr zc, const int indexVar, const int xType);
ZV_API int ZV_set_var_properties_all(ZV_context_ptr zc, const int *varProperties);
ZV_API int ZV_set_var_properties(ZV_context_ptr zc, const int nV, const int *indexVars,
                                 const int *varProperties);
ZV_API int ZV_set_var_property(ZV_context_ptr zc, const int indexVar, const int varProperty);
ZV_API int ZV_get_number_vars(ZV_context_ptr zc, int *nV);
ZV_API int ZV_get_var_lobnds_all(ZV_context_ptr zc, double *xLoBnds);
ZV_API int ZV_get_var_lobnds(ZV_context_ptr zc, const int nV, const int *indexVars, double *xLoBnds);
ZV_API int ZV_get_var_lobnd(ZV_context_ptr zc, const int indexVar, double *xLoBnd);
ZV_API int ZV_get_var_upbnds_all(ZV_context_ptr zc, double *xUpBnds);
ZV_API int ZV_get_var_upbnds(ZV_context_ptr zc, const int nV, const int *indexVars, double *xUpBnds);
ZV_API int ZV_get_var_upbnd(ZV_context_ptr zc, const int indexVar, double *xUpBnd);
ZV_API int ZV_get_var_fxbnds_all(ZV_context_ptr zc, double *xFxBnds);
ZV_API int ZV_get_var_fxbnds(ZV_context_ptr zc, const int nV, const int *indexVars, double *xFxBnds);
ZV_API int ZV_get_var_fxbnd(ZV_context_ptr zc, const int indexVar, double *xFxBnd);
ZV_API int ZV_get_var_types_all(ZV_context_ptr zc, int *xTypes);
ZV_API int ZV_get_var_types(ZV_context_ptr zc, const int nV, const int *indexVars, int *xTypes);
ZV_API int ZV_get_var_type(ZV_context_ptr zc, const int indexVar, int *xType);

/* Constraints: adding them, bounds, declared curvature (properties), constant
 * terms, and reading them back; the same three shapes. */
ZV_API int ZV_add_cons(ZV_context_ptr zc, const int nC, int *indexCons);
ZV_API int ZV_add_con(ZV_context_ptr zc, int *indexCon);
ZV_API int ZV_set_con_lobnds_all(ZV_context_ptr zc, const double *cLoBnds);
ZV_API int ZV_set_con_lobnds(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cLoBnds);
ZV_API int ZV_set_con_lobnd(ZV_context_ptr zc, const int indexCon, const double cLoBnd);
ZV_API int ZV_set_con_upbnds_all(ZV_context_ptr zc, const double *cUpBnds);
ZV_API int ZV_set_con_upbnds(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cUpBnds);
ZV_API int ZV_set_con_upbnd(ZV_context_ptr zc, const int indexCon, const double cUpBnd);
ZV_API int ZV_set_con_eqbnds_all(ZV_context_ptr zc, const double *cEqBnds);
ZV_API int ZV_set_con_eqbnds(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cEqBnds);
ZV_API int ZV_set_con_eqbnd(ZV_context_ptr zc, const int indexCon, const double cEqBnd);
ZV_API int ZV_set_con_properties_all(ZV_context_ptr zc, const int *cProperties);
ZV_API int ZV_set_con_properties(ZV_context_ptr zc, const int nC, const int *indexCons, const int *cProperties);
ZV_API int ZV_set_con_property(ZV_context_ptr zc, const int indexCon, const int cProperty);
ZV_API int ZV_add_con_constants_all(ZV_context_ptr zc, const double *constants);
ZV_API int ZV_add_con_constants(ZV_context_ptr zc, const int nC, const int *indexCons, const double *constants);
ZV_API int ZV_add_con_constant(ZV_context_ptr zc, const int indexCon, const double constant);
ZV_API int ZV_del_con_constants_all(ZV_context_ptr zc);
ZV_API int ZV_del_con_constants(ZV_context_ptr zc, const int nC, const int *indexCons);
ZV_API int ZV_del_con_constant(ZV_context_ptr zc, const int indexCon);
ZV_API int ZV_chg_con_constants_all(ZV_context_ptr zc, const double *constants);
ZV_API int ZV_chg_con_constants(ZV_context_ptr zc, const int nC, const int *indexCons, const double *constants);
ZV_API int ZV_chg_con_constant(ZV_context_ptr zc, const int indexCon, const double constant);
ZV_API int ZV_get_number_cons(ZV_context_ptr zc, int *nC);
ZV_API int ZV_get_con_lobnds_all(ZV_context_ptr zc, double *cLoBnds);
ZV_API int ZV_get_con_lobnds(ZV_context_ptr zc, const int nC, const int *indexCons, double *cLoBnds);
ZV_API int ZV_get_con_lobnd(ZV_context_ptr zc, const int indexCon, double *cLoBnd);
ZV_API int ZV_get_con_upbnds_all(ZV_context_ptr zc, double *cUpBnds);
ZV_API int ZV_get_con_upbnds(ZV_context_ptr zc, const int nC, const int *indexCons, double *cUpBnds);
ZV_API int ZV_get_con_upbnd(ZV_context_ptr zc, const int indexCon, double *cUpBnd);
ZV_API int ZV_get_con_eqbnds_all(ZV_context_ptr zc, double *cEqBnds);
ZV_API int ZV_get_con_eqbnds(ZV_context_ptr zc, const int nC, const int *indexCons, double *cEqBnds);
ZV_API int ZV_get_con_eqbnd(ZV_context_ptr zc, const int indexCon, double *cEqBnd);
ZV_API int ZV_get_con_types_all(ZV_context_ptr zc, int *cTypes);
ZV_API int ZV_get_con_types(ZV_context_ptr zc, const int nC, const int *indexCons, int *cTypes);
ZV_API int ZV_get_con_type(ZV_context_ptr zc, const int indexCon, int *cType);

/* Model structure: linear terms of constraints, objective and residuals;
 * quadratic terms q * x_i * x_j (a negative second index makes the linear
 * term q * x_i); L2-norm terms ||A x + b|| of constraints; the objective as a
 * whole and the residuals of a least-squares model. Additions take effect at
 * once; deletions and changes (a deletion, then an addition) are possible
 * after a solve only and take effect at the next solve. */
ZV_API int ZV_add_con_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                    const int *indexVars, const double *coefs);
ZV_API int ZV_add_con_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                        const int *indexVars, const double *coefs);
ZV_API int ZV_add_con_linear_term(ZV_context_ptr zc, const int indexCon, const int indexVar, const double coef);
ZV_API int ZV_del_con_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                    const int *indexVars);
ZV_API int ZV_del_con_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                        const int *indexVars);
ZV_API int ZV_del_con_linear_term(ZV_context_ptr zc, const int indexCon, const int indexVar);
ZV_API int ZV_chg_con_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                    const int *indexVars, const double *coefs);
ZV_API int ZV_chg_con_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                        const int *indexVars, const double *coefs);
ZV_API int ZV_chg_con_linear_term(ZV_context_ptr zc, const int indexCon, const int indexVar, const double coef);
ZV_API int ZV_add_obj_linear_struct(ZV_context_ptr zc, const int nnz, const int *indexVars, const double *coefs);
ZV_API int ZV_add_obj_linear_term(ZV_context_ptr zc, const int indexVar, const double coef);
ZV_API int ZV_del_obj_linear_struct(ZV_context_ptr zc, const int nnz, const int *indexVars);
ZV_API int ZV_del_obj_linear_term(ZV_context_ptr zc, const int indexVar);
ZV_API int ZV_del_obj_linear_struct_all(ZV_context_ptr zc);
ZV_API int ZV_chg_obj_linear_struct(ZV_context_ptr zc, const int nnz, const int *indexVars, const double *coefs);
ZV_API int ZV_chg_obj_linear_term(ZV_context_ptr zc, const int indexVar, const double coef);
ZV_API int ZV_add_rsd_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexRsds,
                                    const int *indexVars, const double *coefs);
ZV_API int ZV_add_rsd_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexRsd,
                                        const int *indexVars, const double *coefs);
ZV_API int ZV_add_rsd_linear_term(ZV_context_ptr zc, const int indexRsd, const int indexVar, const double coef);

ZV_API int ZV_add_con_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                       const int *indexVars1, const int *indexVars2, const double *coefs);
ZV_API int ZV_add_con_quadratic_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                           const int *indexVars1, const int *indexVars2, const double *coefs);
ZV_API int ZV_add_con_quadratic_term(ZV_context_ptr zc, const int indexCon, const int indexVar1,
                                     const int indexVar2, const double coef);
ZV_API int ZV_add_obj_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexVars1,
                                       const int *indexVars2, const double *coefs);
ZV_API int ZV_add_obj_quadratic_term(ZV_context_ptr zc, const int indexVar1, const int indexVar2,
                                     const double coef);
ZV_API int ZV_del_con_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                       const int *indexVars1, const int *indexVars2);
ZV_API int ZV_del_obj_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexVars1,
                                       const int *indexVars2);
ZV_API int ZV_del_obj_quadratic_struct_all(ZV_context_ptr zc);

ZV_API int ZV_add_con_L2norm(ZV_context_ptr zc, const int indexCon, const int nCoords, const int64_t nnz,
                             const int *indexCoords, const int *indexVars, const double *coefs,
                             const double *constants);

ZV_API int ZV_set_obj_property(ZV_context_ptr zc, const int objProperty);
ZV_API int ZV_set_obj_goal(ZV_context_ptr zc, const int objGoal);
ZV_API int ZV_get_obj_goal(ZV_context_ptr zc, int *objGoal);
ZV_API int ZV_add_obj_constant(ZV_context_ptr zc, const double constant);
ZV_API int ZV_del_obj_constant(ZV_context_ptr zc);
ZV_API int ZV_chg_obj_constant(ZV_context_ptr zc, const double constant);
ZV_API int ZV_set_obj_scaling(ZV_context_ptr zc, const double objScaleFactor);
ZV_API int ZV_set_obj_name(ZV_context_ptr zc, const char *objName);
ZV_API int ZV_add_rsds(ZV_context_ptr zc, const int nR, int *indexRsds);
ZV_API int ZV_add_rsd(ZV_context_ptr zc, int *indexRsd);
ZV_API int ZV_add_rsd_constants_all(ZV_context_ptr zc, const double *constants);
ZV_API int ZV_add_rsd_constants(ZV_context_ptr zc, const int nR, const int *indexRsds, const double *constants);
ZV_API int ZV_add_rsd_constant(ZV_context_ptr zc, const int indexRsd, const double constant);
ZV_API int ZV_get_number_rsds(ZV_context_ptr zc, int *nR);

/* Options by id and by name, their documentation, reset and options files. */
ZV_API int ZV_set_int_param(ZV_context *zc, int id, int value);
ZV_API int ZV_set_double_param(ZV_context *zc, int id, double value);
ZV_API int ZV_set_char_param(ZV_context *zc, int id, const char *value);
ZV_API int ZV_set_int_param_by_name(ZV_context *zc, const char *name, int value);
ZV_API int ZV_set_double_param_by_name(ZV_context *zc, const char *name, double value);
ZV_API int ZV_set_char_param_by_name(ZV_context *zc, const char *name, const char *value);
ZV_API int ZV_set_param_by_name(ZV_context *zc, const char *name, double value);
ZV_API int ZV_get_int_param(ZV_context *zc, int id, int *value);
ZV_API int ZV_get_double_param(ZV_context *zc, int id, double *value);
ZV_API int ZV_get_int_param_by_name(ZV_context *zc, const char *name, int *value);
ZV_API int ZV_get_double_param_by_name(ZV_context *zc, const char *name, double *value);
ZV_API int ZV_get_param_name(ZV_context *zc, int id, char *name, size_t size);
ZV_API int ZV_get_param_doc(ZV_context *zc, int id, char *doc, size_t size);
ZV_API int ZV_get_param_type(ZV_context *zc, int id, int *type);
ZV_API int ZV_get_num_param_values(ZV_context *zc, int id, int *count);
ZV_API int ZV_get_param_value_doc(ZV_context *zc, int id, int value, char *doc, size_t size);
ZV_API int ZV_get_param_value_doc_from_index(ZV_context *zc, int id, int index, char *doc, size_t size);
ZV_API int ZV_get_param_id(ZV_context *zc, const char *name, int *id);
ZV_API int ZV_get_param_id_from_index(ZV_context *zc, int *id, int index);
ZV_API int ZV_reset_params_to_defaults(ZV_context *zc);
ZV_API int ZV_load_param_file(ZV_context *zc, const char *path);
ZV_API int ZV_save_param_file(ZV_context *zc, const char *path);
ZV_API int ZVL_set_int_param(ZV_context *zc, int id, int value);
ZV_API int ZVL_set_double_param(ZV_context *zc, int id, double value);
ZV_API int ZVL_set_char_param(ZV_context *zc, int id, const char *value);
ZV_API int ZVL_set_int_param_by_name(ZV_context *zc, const char *name, int value);
ZV_API int ZVL_set_double_param_by_name(ZV_context *zc, const char *name, double value);
ZV_API int ZVL_set_char_param_by_name(ZV_context *zc, const char *name, const char *value);
ZV_API int ZVL_set_param_by_name(ZV_context *zc, const char *name, double value);
ZV_API int ZVL_get_int_param(ZV_context *zc, int id, int *value);
ZV_API int ZVL_get_double_param(ZV_context *zc, int id, double *value);
ZV_API int ZVL_get_int_param_by_name(ZV_context *zc, const char *name, int *value);
ZV_API int ZVL_get_double_param_by_name(ZV_context *zc, const char *name, double *value);
ZV_API int ZVL_get_param_name(ZV_context *zc, int id, char *name, size_t size);
ZV_API int ZVL_get_param_doc(ZV_context *zc, int id, char *doc, size_t size);
ZV_API int ZVL_get_param_type(ZV_context *zc, int id, int *type);
ZV_API int ZVL_get_num_param_values(ZV_context *zc, int id, int *count);
ZV_API int ZVL_get_param_value_doc(ZV_context *zc, int id, int value, char *doc, size_t size);
ZV_API int ZVL_get_param_id(ZV_context *zc, const char *name, int *id);
ZV_API int ZVL_get_param_id_from_index(ZV_context *zc, int *id, int index);
ZV_API int ZVL_reset_params_to_defaults(ZV_context *zc);
ZV_API int ZVL_load_param_file(ZV_context *zc, const char *path);
ZV_API int ZVL_save_param_file(ZV_context *zc, const char *path);
/* Reads an open options stream (mode 0) or tuner stream (mode 1); writes one. */
ZV_API int ZVL_load_param_filep(ZV_context *zc, FILE *stream, int mode, int *tunerFileNamed);
ZV_API int ZVL_save_param_filep(ZV_context *zc, FILE *stream);
/* "Zorvan <release>", cut at length characters; release holds length + 1. */
ZV_API int ZVL_get_release(int length, char *release);

/* Tuner options file (the options to vary and the values to try) and the
 * JSON description of every public option. */
ZV_API int ZV_load_tuner_file(ZV_context *zc, const char *path);
ZV_API int ZVL_load_tuner_file(ZV_context *zc, const char *path);
ZV_API int ZV_write_param_desc_file(ZV_context *zc, const char *path);

/* Output routine of the host: receives each message with its user pointer. */
typedef int ZV_puts(const char *text, void *userParams);
ZV_API int ZV_set_puts_callback(ZV_context *zc, ZV_puts *routine, void *userParams);

/* Attributes of variables, constraints and integer variables: feasibility
 * tolerances, scalings, names, honour-bounds values, start values of the
 * variables and multipliers, branching priorities, integer-variable
 * strategies and the MIP start point; the same three shapes. The name
 * getters copy into host buffers of nBufferSize characters each. */
ZV_API int ZV_set_var_feastols_all(ZV_context_ptr zc, const double *xFeasTols);
ZV_API int ZV_set_var_feastols(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xFeasTols);
ZV_API int ZV_set_var_feastol(ZV_context_ptr zc, const int indexVar, const double xFeasTol);
ZV_API int ZV_set_var_scalings_all(ZV_context_ptr zc, const double *xScaleFactors, const double *xScaleCenters);
ZV_API int ZV_set_var_scalings(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xScaleFactors,
                               const double *xScaleCenters);
ZV_API int ZV_set_var_scaling(ZV_context_ptr zc, const int indexVar, const double xScaleFactor,
                              const double xScaleCenter);
ZV_API int ZV_set_var_names_all(ZV_context_ptr zc, const char *const *xNames);
ZV_API int ZV_set_var_names(ZV_context_ptr zc, const int nV, const int *indexVars, const char *const *xNames);
ZV_API int ZV_set_var_name(ZV_context_ptr zc, const int indexVar, const char *xName);
ZV_API int ZV_get_var_names_all(ZV_context_ptr zc, const int nBufferSize, char *const *xNames);
ZV_API int ZV_get_var_names(ZV_context_ptr zc, const int nV, const int *indexVars, const int nBufferSize,
                            char *const *xNames);
ZV_API int ZV_get_var_name(ZV_context_ptr zc, const int indexVar, const int nBufferSize, char *xName);
ZV_API int ZV_set_var_honorbnds_all(ZV_context_ptr zc, const int *honorBnds);
ZV_API int ZV_set_var_honorbnds(ZV_context_ptr zc, const int nV, const int *indexVars, const int *honorBnds);
ZV_API int ZV_set_var_honorbnd(ZV_context_ptr zc, const int indexVar, const int honorBnd);
ZV_API int ZV_set_var_primal_init_values_all(ZV_context_ptr zc, const double *xInitVals);
ZV_API int ZV_set_var_primal_init_values(ZV_context_ptr zc, const int nV, const int *indexVars,
                                         const double *xInitVals);
ZV_API int ZV_set_var_primal_init_value(ZV_context_ptr zc, const int indexVar, const double xInitVal);
ZV_API int ZV_set_var_dual_init_values_all(ZV_context_ptr zc, const double *lambdaInitVals);
ZV_API int ZV_set_var_dual_init_values(ZV_context_ptr zc, const int nV, const int *indexVars,
                                       const double *lambdaInitVals);
ZV_API int ZV_set_var_dual_init_value(ZV_context_ptr zc, const int indexVar, const double lambdaInitVal);

ZV_API int ZV_set_con_feastols_all(ZV_context_ptr zc, const double *cFeasTols);
ZV_API int ZV_set_con_feastols(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cFeasTols);
ZV_API int ZV_set_con_feastol(ZV_context_ptr zc, const int indexCon, const double cFeasTol);
ZV_API int ZV_set_con_scalings_all(ZV_context_ptr zc, const double *cScaleFactors);
ZV_API int ZV_set_con_scalings(ZV_context_ptr zc, const int nC, const int *indexCons,
                               const double *cScaleFactors);
ZV_API int ZV_set_con_scaling(ZV_context_ptr zc, const int indexCon, const double cScaleFactor);
ZV_API int ZV_set_con_names_all(ZV_context_ptr zc, const char *const *cNames);
ZV_API int ZV_set_con_names(ZV_context_ptr zc, const int nC, const int *indexCons, const char *const *cNames);
ZV_API int ZV_set_con_name(ZV_context_ptr zc, const int indexCon, const char *cName);
ZV_API int ZV_get_con_names_all(ZV_context_ptr zc, const int nBufferSize, char *const *cNames);
ZV_API int ZV_get_con_names(ZV_context_ptr zc, const int nC, const int *indexCons, const int nBufferSize,
                            char *const *cNames);
ZV_API int ZV_get_con_name(ZV_context_ptr zc, const int indexCon, const int nBufferSize, char *cName);
ZV_API int ZV_set_con_honorbnds_all(ZV_context_ptr zc, const int *honorBnds);
ZV_API int ZV_set_con_honorbnds(ZV_context_ptr zc, const int nC, const int *indexCons, const int *honorBnds);
ZV_API int ZV_set_con_honorbnd(ZV_context_ptr zc, const int indexCon, const int honorBnd);
ZV_API int ZV_set_con_dual_init_values_all(ZV_context_ptr zc, const double *lambdaInitVals);
ZV_API int ZV_set_con_dual_init_values(ZV_context_ptr zc, const int nC, const int *indexCons,
                                       const double *lambdaInitVals);
ZV_API int ZV_set_con_dual_init_value(ZV_context_ptr zc, const int indexCon, const double lambdaInitVal);

ZV_API int ZV_set_mip_branching_priorities_all(ZV_context_ptr zc, const int *xPriorities);
ZV_API int ZV_set_mip_branching_priorities(ZV_context_ptr zc, const int nV, const int *indexVars,
                                           const int *xPriorities);
ZV_API int ZV_set_mip_branching_priority(ZV_context_ptr zc, const int indexVar, const int xPriority);
ZV_API int ZV_set_mip_intvar_strategies_all(ZV_context_ptr zc, const int *xStrategies);
ZV_API int ZV_set_mip_intvar_strategies(ZV_context_ptr zc, const int nV, const int *indexVars,
                                        const int *xStrategies);
ZV_API int ZV_set_mip_intvar_strategy(ZV_context_ptr zc, const int indexVar, const int xStrategy);
ZV_API int ZV_set_mip_var_primal_init_values_all(ZV_context_ptr zc, const double *xInitVals);
ZV_API int ZV_set_mip_var_primal_init_values(ZV_context_ptr zc, const int nV, const int *indexVars,
                                             const double *xInitVals);
ZV_API int ZV_set_mip_var_primal_init_value(ZV_context_ptr zc, const int indexVar, const double xInitVal);

/* Whole-model loading into a newly created model: an LP (linear objective,
 * variable and constraint bounds, linear constraint terms), a QP (plus
 * quadratic objective terms) or a QCQP (plus quadratic constraint terms),
 * built as the builders above would; NULL bounds leave that side unbounded.
 * ZV_read_problem reads an MPS or CBF file, the format taken from readOptions
 * ('m' or 'c', the last one wins) or else from the file name's extension. */
ZV_API int ZV_load_lp(ZV_context_ptr zc, const int n, const double *lobjCoefs, const double *xLoBnds,
                      const double *xUpBnds, const int m, const double *cLoBnds, const double *cUpBnds,
                      const int64_t nnzJ, const int *ljacIndexCons, const int *ljacIndexVars,
                      const double *ljacCoefs);
ZV_API int ZV_load_qp(ZV_context_ptr zc, const int n, const double *lobjCoefs, const double *xLoBnds,
                      const double *xUpBnds, const int m, const double *cLoBnds, const double *cUpBnds,
                      const int64_t nnzJ, const int *ljacIndexCons, const int *ljacIndexVars,
                      const double *ljacCoefs, const int64_t nnzH, const int *qobjIndexVars1,
                      const int *qobjIndexVars2, const double *qobjCoefs);
ZV_API int ZV_load_qcqp(ZV_context_ptr zc, const int n, const double *lobjCoefs, const double *xLoBnds,
                        const double *xUpBnds, const int m, const double *cLoBnds, const double *cUpBnds,
                        const int64_t nnzJ, const int *ljacIndexCons, const int *ljacIndexVars,
                        const double *ljacCoefs, const int64_t nnzH, const int *qobjIndexVars1,
                        const int *qobjIndexVars2, const double *qobjCoefs, const int64_t nnzQ,
                        const int *qconIndexCons, const int *qconIndexVars1, const int *qconIndexVars2,
                        const double *qconCoefs);
ZV_API int ZV_read_problem(ZV_context_ptr zc, const char *filename, const char *readOptions);

/* MPS files. ZV_load_mps_file reads a linear, quadratic or quadratically
 * constrained model into a context that holds no model yet and returns 0 when
 * it was read, 8 when the context's model is not empty, 16 when a model
 * builder refused a call and 32 when the file cannot be opened or is
 * malformed (-516 for a bad context, -503 when memory runs out).
 * ZV_write_mps_file writes the linear and quadratic parts of the model to
 * outdir + filename and returns 0, or 32 when the file cannot be opened or
 * written (-516 for a bad context, -503 when memory runs out). */
ZV_API int ZV_load_mps_file(ZV_context_ptr zc, const char *filename);
ZV_API int ZV_write_mps_file(ZV_context_ptr zc, const char *filename);

/* Evaluation callbacks: creation (a callback for the objective and some
 * constraints, or for some residuals of a least-squares model), the
 * description of its derivatives (counts of -2 and -3 declare a dense
 * pattern by rows or by columns; nV -1 all variables), its settings, its
 * removal and its sizes. The handle written to *cb stays valid until the
 * callbacks are deleted or the context is released. */
ZV_API int ZV_add_eval_callback(ZV_context_ptr zc, const int evalObj, const int nC, const int *indexCons,
                                ZV_eval_routine funcCallback, EvalCallback **cb);
ZV_API int ZV_add_eval_callback_all(ZV_context_ptr zc, ZV_eval_routine funcCallback, EvalCallback **cb);
ZV_API int ZV_add_eval_callback_one(ZV_context_ptr zc, const int index, ZV_eval_routine funcCallback,
                                    EvalCallback **cb);
ZV_API int ZV_add_lsq_eval_callback(ZV_context_ptr zc, const int nR, const int *indexRsds,
                                    ZV_eval_routine rsdCallback, EvalCallback **cb);
ZV_API int ZV_add_lsq_eval_callback_all(ZV_context_ptr zc, ZV_eval_routine rsdCallback, EvalCallback **cb);
ZV_API int ZV_add_lsq_eval_callback_one(ZV_context_ptr zc, const int index, ZV_eval_routine rsdCallback,
                                        EvalCallback **cb);
ZV_API int ZV_set_cb_grad(ZV_context_ptr zc, EvalCallback *cb, const int nV, const int *objGradIndexVars,
                          const int64_t nnzJ, const int *jacIndexCons, const int *jacIndexVars,
                          ZV_eval_routine gradCallback);
ZV_API int ZV_set_cb_hess(ZV_context_ptr zc, EvalCallback *cb, const int64_t nnzH, const int *hessIndexVars1,
                          const int *hessIndexVars2, ZV_eval_routine hessCallback);
ZV_API int ZV_set_cb_rsd_jac(ZV_context_ptr zc, EvalCallback *cb, const int64_t nnzJ, const int *jacIndexRsds,
                             const int *jacIndexVars, ZV_eval_routine rsdJacCallback);
ZV_API int ZV_set_cb_user_params(ZV_context_ptr zc, EvalCallback *cb, void *userParams);
ZV_API int ZV_set_cb_gradopt(ZV_context_ptr zc, EvalCallback *cb, const int gradopt);
ZV_API int ZV_set_cb_relstepsizes_all(ZV_context_ptr zc, EvalCallback *cb, const double *xRelStepSizes);
ZV_API int ZV_set_cb_relstepsizes(ZV_context_ptr zc, EvalCallback *cb, const int nV, const int *indexVars,
                                  const double *xRelStepSizes);
ZV_API int ZV_set_cb_relstepsize(ZV_context_ptr zc, EvalCallback *cb, const int indexVar,
                                 const double xRelStepSize);
ZV_API int ZV_del_eval_callbacks(ZV_context_ptr zc);
ZV_API int ZV_del_obj_eval_callback(ZV_context_ptr zc, EvalCallback *cb);
ZV_API int ZV_del_obj_eval_callback_all(ZV_context_ptr zc);
ZV_API int ZV_get_cb_number_cons(ZV_context_ptr zc, const EvalCallback *cb, int *nC);
ZV_API int ZV_get_cb_number_rsds(ZV_context_ptr zc, const EvalCallback *cb, int *nR);
ZV_API int ZV_get_cb_objgrad_nnz(ZV_context_ptr zc, const EvalCallback *cb, int *nnz);
ZV_API int ZV_get_cb_jacobian_nnz(ZV_context_ptr zc, const EvalCallback *cb, int64_t *nnz);
ZV_API int ZV_get_cb_rsd_jacobian_nnz(ZV_context_ptr zc, const EvalCallback *cb, int64_t *nnz);
ZV_API int ZV_get_cb_hessian_nnz(ZV_context_ptr zc, const EvalCallback *cb, int64_t *nnz);

/* Other host callbacks of a context; a NULL routine removes one. */
/* The new-point routine is called after each new iterate. A branch and bound
 * calls it at every new point of its sub-solves from the search's worker
 * threads, with the main context and no point or multipliers; calls are made
 * one at a time unless concurrent_evals is 1, and a locking call on the main
 * context from it fails with -515. */
ZV_API int ZV_set_newpt_callback(ZV_context_ptr zc, ZV_point_routine fnNewPt, void *userParams);
ZV_API int ZV_set_linsolver_callback(ZV_context_ptr zc, ZV_linsolver_routine fnLinsolver, void *userParams);
/* The node routine is called at each progress display of the branch and
 * bound, from the search's worker that made the display, with the main
 * context and no point or multipliers (NULL). Calls are made one at a time;
 * beside the other host routines only when concurrent_evals is 1. It may
 * read the incumbent and bounds through the MIP getters; a locking call on
 * the main context from it fails with -515. Returning -504 stops the
 * search. */
ZV_API int ZV_set_mip_node_callback(ZV_context_ptr zc, ZV_point_routine fnNode, void *userParams);
/* The user-cut routine is called at each cutting-plane pass of a
 * branch-and-bound node, from the search's worker threads, with the node's
 * solved sub-problem context, its point and multipliers; the constraints it
 * adds to that context become candidate cuts of the pass. Calls are made one
 * at a time unless concurrent_evals is 1; a locking call on the main context
 * from it fails with -515. */
ZV_API int ZV_set_mip_usercuts_callback(ZV_context_ptr zc, ZV_point_routine fnUserCuts, void *userParams);
/* The lazy-constraint routine is called after each branch-and-bound
 * sub-solve that found a usable point, from the search's worker threads,
 * with the sub-problem's context, its point and multipliers; it may add
 * constraints to that context. Calls are made one at a time unless
 * concurrent_evals is 1; a locking call on the main context from it fails
 * with -515. */
ZV_API int ZV_set_mip_lazyconstraints_callback(ZV_context_ptr zc, ZV_point_routine fnLazyCons, void *userParams);
ZV_API int ZV_set_ms_process_callback(ZV_context_ptr zc, ZV_point_routine fnMsProcess, void *userParams);
ZV_API int ZV_set_ms_callback(ZV_context_ptr zc, ZV_point_routine fnMs, void *userParams);
ZV_API int ZV_set_ms_initpt_callback(ZV_context_ptr zc, ZV_ms_initpt_routine fnMsInitpt, void *userParams);

/* Routine setters of the older interface: the routines are stored and only
 * tested for presence. The new-point, multistart, MIP node and multistart
 * start-point setters keep the stored routine when given NULL. */
ZV_API int ZVL_set_func_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_func_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_grad_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_grad_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_hess_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_hess_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_newpt_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_newpt_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_newpoint_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_ms_process_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_ms_process_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_mip_node_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_mip_node_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_set_ms_initpt_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_lsq_set_res_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_lsq_set_res_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_lsq_set_res_callback_nvec(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_lsq_set_jac_callback(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_lsq_set_jac_callback64(ZV_context_ptr zc, ZVL_routine routine);
ZV_API int ZVL_lsq_set_jac_callback_nvec(ZV_context_ptr zc, ZVL_routine routine);

/* Presolve results. ZV_get_presolve_error copies the error record of the
 * last presolve (component 0 none, 1 a variable, 3 a constraint; the index,
 * -1 when none; the return code of the failing deduction; the size of the
 * contradiction) and returns 1 when that code is negative, else 0. Without
 * presolve data it gives 0, -1, 0 and 0.0. A NULL output is skipped. */
ZV_API int ZV_get_presolve_error(ZV_context_ptr zc, int *component, int *index, int *error, double *violation);

/* Complementarity pairs: two variables x_a >= 0, x_b >= 0 with x_a * x_b = 0
 * at a solution, each variable in one pair at most. The ZV_ calls add pairs
 * before the first solve and set their attributes in the three shapes; the
 * older calls declare them after ZVL_init_problem. */
#define ZV_CCTYPE_VAR 0

ZV_API int ZV_add_compcons(ZV_context_ptr zc, const int nCC, const int *ccTypes, const int *indexComps1,
                           const int *indexComps2, int *indexCompCons);
ZV_API int ZV_add_compcon(ZV_context_ptr zc, const int ccType, const int indexComp1, const int indexComp2,
                          int *indexCompCon);
ZV_API int ZV_set_compcons(ZV_context_ptr zc, const int nCC, const int *ccTypes, const int *indexComps1,
                           const int *indexComps2);
ZV_API int ZV_get_number_compcons(ZV_context_ptr zc, int *nCC);
ZV_API int ZV_set_compcon_feastols_all(ZV_context_ptr zc, const double *ccFeasTols);
ZV_API int ZV_set_compcon_feastols(ZV_context_ptr zc, const int nCC, const int *indexCompCons,
                                   const double *ccFeasTols);
ZV_API int ZV_set_compcon_feastol(ZV_context_ptr zc, const int indexCompCon, const double ccFeasTol);
ZV_API int ZV_set_compcon_scalings_all(ZV_context_ptr zc, const double *ccScaleFactors);
ZV_API int ZV_set_compcon_scalings(ZV_context_ptr zc, const int nCC, const int *indexCompCons,
                                   const double *ccScaleFactors);
ZV_API int ZV_set_compcon_scaling(ZV_context_ptr zc, const int indexCompCon, const double ccScaleFactor);
ZV_API int ZV_set_compcon_names_all(ZV_context_ptr zc, const char *const *ccNames);
ZV_API int ZV_set_compcon_names(ZV_context_ptr zc, const int nCC, const int *indexCompCons,
                                const char *const *ccNames);
ZV_API int ZV_set_compcon_name(ZV_context_ptr zc, const int indexCompCon, const char *ccName);
ZV_API int ZVL_set_compcons(ZV_context_ptr zc, const int n, const int *indexList1, const int *indexList2);
ZV_API int ZVL_addcompcons(ZV_context_ptr zc, const int n, const int *indexList1, const int *indexList2);

/* Older whole-problem loading into a context made by ZVL_new, once in its
 * life. A NULL bound array leaves that side at -1e20 or +1e20; nnzJ < 0
 * asks for a dense Jacobian (not with exact gradients); Hessian entries lie
 * in the upper triangle. The least-squares forms take nR residuals and
 * their Jacobian pattern (dense when it is not given); their sixth
 * argument is not used. */
ZV_API int ZVL_init_problem(ZV_context_ptr zc, int n, int objGoal, int objType, const double *xLoBnds,
                            const double *xUpBnds, int m, const int *cType, const double *cLoBnds,
                            const double *cUpBnds, int nnzJ, const int *jacIndexVars, const int *jacIndexCons,
                            int nnzH, const int *hessIndexRows, const int *hessIndexCols, const double *xInitial,
                            const double *lambdaInitial);
ZV_API int ZVL_init_problem64(ZV_context_ptr zc, int n, int objGoal, int objType, const double *xLoBnds,
                              const double *xUpBnds, int m, const int *cType, const double *cLoBnds,
                              const double *cUpBnds, int64_t nnzJ, const int *jacIndexVars,
                              const int *jacIndexCons, int64_t nnzH, const int *hessIndexRows,
                              const int *hessIndexCols, const double *xInitial, const double *lambdaInitial);
ZV_API int ZVL_lsq_init_problem(ZV_context_ptr zc, int n, const double *xLoBnds, const double *xUpBnds, int nR,
                                const void *reserved, int nnzJ, const int *jacIndexVars, const int *jacIndexRsds,
                                const double *xInitial, const double *lambdaInitial);
ZV_API int ZVL_lsq_init_problem64(ZV_context_ptr zc, int n, const double *xLoBnds, const double *xUpBnds, int nR,
                                  const void *reserved, int64_t nnzJ, const int *jacIndexVars,
                                  const int *jacIndexRsds, const double *xInitial, const double *lambdaInitial);

/* Older whole-array setters of a loaded problem: each replaces its item's
 * array (NULL removes it). ZVL_chgvarbnds replaces all variable bounds
 * between solves. */
#define ZVL_LINEARVAR_NO 0
ZV_API int ZVL_set_feastols(ZV_context_ptr zc, const double *cFeasTols, const double *xFeasTols,
                            const double *ccFeasTols);
ZV_API int ZVL_set_var_scalings(ZV_context_ptr zc, const double *xScaleFactors, const double *xScaleCenters);
ZV_API int ZVL_set_con_scalings(ZV_context_ptr zc, const double *cScaleFactors, const double *ccScaleFactors);
ZV_API int ZVL_set_obj_scaling(ZV_context_ptr zc, const double objScaleFactor);
ZV_API int ZVL_set_names(ZV_context_ptr zc, const char *objName, const char *const *xNames,
                         const char *const *cNames);
ZV_API int ZVL_set_linearvars(ZV_context_ptr zc, const int *linearVars);
ZV_API int ZVL_set_honorbnds(ZV_context_ptr zc, const int *honorBnds);
ZV_API int ZVL_chgvarbnds(ZV_context_ptr zc, const double *xLoBnds, const double *xUpBnds);

/* Older result getters: counters and errors of the last solve (0 before
 * one; the relative errors are then NaN), the solution and the value
 * arrays. They check only the context and take no lock. */
ZV_API int ZVL_get_number_FC_evals(ZV_context_ptr zc);
ZV_API int ZVL_get_number_GA_evals(ZV_context_ptr zc);
ZV_API int ZVL_get_number_H_evals(ZV_context_ptr zc);
ZV_API int ZVL_get_number_HV_evals(ZV_context_ptr zc);
ZV_API int ZVL_get_number_iters(ZV_context_ptr zc);
ZV_API int ZVL_get_number_major_iters(ZV_context_ptr zc);
ZV_API int ZVL_get_number_minor_iters(ZV_context_ptr zc);
ZV_API int ZVL_get_number_cg_iters(ZV_context_ptr zc);
ZV_API int ZVL_get_solution(ZV_context_ptr zc, int *status, double *obj, double *x, double *lambda);
ZV_API int ZVL_get_constraint_values(ZV_context_ptr zc, double *c);
ZV_API int ZVL_get_objgrad_values(ZV_context_ptr zc, double *objGrad);
ZV_API int ZVL_get_jacobian_values(ZV_context_ptr zc, double *jac);
ZV_API int ZVL_lsq_get_jacobian_values(ZV_context_ptr zc, double *rsdJac);
ZV_API int ZVL_get_hessian_values(ZV_context_ptr zc, double *hess);
ZV_API double ZVL_get_rel_feas_error(ZV_context_ptr zc);
ZV_API double ZVL_get_abs_feas_error(ZV_context_ptr zc);
ZV_API double ZVL_get_rel_opt_error(ZV_context_ptr zc);
ZV_API double ZVL_get_abs_opt_error(ZV_context_ptr zc);
ZV_API int ZVL_set_puts_callback(ZV_context_ptr zc, ZV_puts *routine);

/* The basis of the last active-set LP (0 at lower bound, 1 at upper bound,
 * 2 superbasic, 3 basic) of variable or constraint index, and the status
 * the next active-set solve starts its LP from. After a solve (or the
 * older loading call) only, -515 before; -516 for a bad context, an index error for a bad index, -517
 * for a status outside 0..3. The getters return the status, the setters 0. */
ZV_API int ZVL_getVarStatus(ZV_context_ptr zc, int index);
ZV_API int ZVL_setVarStatus(ZV_context_ptr zc, int index, int status);
ZV_API int ZVL_getConStatus(ZV_context_ptr zc, int index);
ZV_API int ZVL_setConStatus(ZV_context_ptr zc, int index, int status);

/* Checks the first derivatives against finite differences (finiteDiffMethod
 * 1 forward, 2 central), printing the elements whose absolute difference
 * exceeds absThreshold or whose relative difference exceeds relThreshold.
 * With an older function and gradient routine of one width registered, the
 * check evaluates the model and returns 0 or a negative code. Otherwise it
 * runs by reverse communication: it returns 1 when it needs the objective f
 * and the constraint values c at x, 2 when it needs objGrad and jac at x,
 * and 0 when the check is complete; the host evaluates and calls again with
 * the results (evalError nonzero when it could not evaluate). x is changed
 * in place to the points to evaluate and restored at the end. userParams is
 * not used. */
ZV_API int ZVL_check_first_ders(ZV_context_ptr zc, double *x, int finiteDiffMethod, double absThreshold,
                                double relThreshold, int evalError, double f, const double *c,
                                const double *objGrad, const double *jac, void *userParams);
/* Stores per-variable relative finite-difference steps (n values), or
 * removes them when given NULL. */
ZV_API int ZVL_set_findiff_relstepsizes(ZV_context_ptr zc, const double *relStepSizes);

/* Solving. ZV_solve assembles the model and solves it (the mixed-integer
 * solver when some variable is integer or binary); ZV_update brings the
 * assembled problem up to date without solving. The older interface solves
 * a loaded problem with ZVL_solve into x (n values), lambda (m + n: the
 * constraint multipliers, then the bound multipliers) and *obj; a further
 * ZVL_solve needs ZVL_restart first (new start point and multipliers, or
 * NULL for computed ones). ZVL_mip_solve takes the same arguments. */
ZV_API int ZV_solve(ZV_context_ptr zc);
ZV_API int ZV_update(ZV_context_ptr zc);
ZV_API int ZVL_solve(ZV_context_ptr zc, double *x, double *lambda, int evalStatus, double *obj, double *c,
                     double *objGrad, double *jac, double *hess, double *hessVector, void *userParams);
ZV_API int ZVL_restart(ZV_context_ptr zc, const double *x0, const double *lambda0);
/* The older mixed-integer interface. ZVL_mip_init_problem loads a whole
 * problem as ZVL_init_problem does, with variable types (0 continuous,
 * 1 integer, 2 binary; NULL: all continuous), the objective's and the
 * constraints' function types (0, 1 or 2; NULL: all 0); without an integer
 * or binary variable, ZVL_mip_solve solves it as a continuous problem.
 * Branching priorities of at least 1 hold for integer and binary variables
 * only (NULL removes them); a variable's integer strategy is 0 none,
 * 1 relax, 2 replace a binary by a complementarity pair. */
ZV_API int ZVL_mip_init_problem(ZV_context_ptr zc, int n, int objGoal, int objType, int objFnType,
                                const int *xType, const double *xLoBnds, const double *xUpBnds, int m,
                                const int *cType, const int *cFnType, const double *cLoBnds, const double *cUpBnds,
                                int nnzJ, const int *jacIndexVars, const int *jacIndexCons, int nnzH,
                                const int *hessIndexRows, const int *hessIndexCols, const double *xInitial,
                                const double *lambdaInitial);
ZV_API int ZVL_mip_init_problem64(ZV_context_ptr zc, int n, int objGoal, int objType, int objFnType,
                                  const int *xType, const double *xLoBnds, const double *xUpBnds, int m,
                                  const int *cType, const int *cFnType, const double *cLoBnds,
                                  const double *cUpBnds, int64_t nnzJ, const int *jacIndexVars,
                                  const int *jacIndexCons, int64_t nnzH, const int *hessIndexRows,
                                  const int *hessIndexCols, const double *xInitial, const double *lambdaInitial);
ZV_API int ZVL_mip_set_branching_priorities(ZV_context_ptr zc, const int *xPriorities);
ZV_API int ZVL_mip_set_intvar_strategy(ZV_context_ptr zc, int xIndex, int xStrategy);
ZV_API int ZVL_mip_solve(ZV_context_ptr zc, double *x, double *lambda, int evalStatus, double *obj, double *c,
                         double *objGrad, double *jac, double *hess, double *hessVector, void *userParams);

/* Results of the last solve. The value getters come in the three shapes
 * (_all, a list, one index). The variable violation getters give per
 * variable a bound flag (-1 below its lower bound, 1 above its upper bound,
 * 0 within tolerance), an integrality flag (-1 nearer the integer below,
 * 1 nearer the one above, 0 integral or continuous) and the violation; any
 * of the outputs may be NULL. ZV_get_hessian_nnz gives the number of entries
 * ZV_get_hessian_values writes (0, and 1 from the values getter, when the
 * Hessian mode keeps no values). ZV_get_release writes at most length
 * characters and a terminating zero. */
ZV_API int ZV_get_release(const int length, char *release);
ZV_API int ZV_get_number_FC_evals(ZV_context_ptr zc, int *numFCevals);
ZV_API int ZV_get_number_GA_evals(ZV_context_ptr zc, int *numGAevals);
ZV_API int ZV_get_number_H_evals(ZV_context_ptr zc, int *numHevals);
ZV_API int ZV_get_number_HV_evals(ZV_context_ptr zc, int *numHVevals);
ZV_API int ZV_get_number_iters(ZV_context_ptr zc, int *numIters);
ZV_API int ZV_get_number_cg_iters(ZV_context_ptr zc, int *numCGiters);
ZV_API int ZV_get_solve_time_cpu(ZV_context_ptr zc, double *time);
ZV_API int ZV_get_solve_time_real(ZV_context_ptr zc, double *time);
ZV_API int ZV_get_solution(ZV_context_ptr zc, int *status, double *obj, double *x, double *lambda);
ZV_API int ZV_get_best_feasible_iterate(ZV_context_ptr zc, double *feasError, double *obj, double *x,
                                        double *lambda, double *c);
ZV_API int ZV_get_obj_value(ZV_context_ptr zc, double *obj);
ZV_API int ZV_get_obj_type(ZV_context_ptr zc, int *objType);
ZV_API int ZV_get_var_primal_values_all(ZV_context_ptr zc, double *x);
ZV_API int ZV_get_var_primal_values(ZV_context_ptr zc, const int nV, const int *indexVars, double *x);
ZV_API int ZV_get_var_primal_value(ZV_context_ptr zc, const int indexVar, double *x);
ZV_API int ZV_get_var_dual_values_all(ZV_context_ptr zc, double *lambda);
ZV_API int ZV_get_var_dual_values(ZV_context_ptr zc, const int nV, const int *indexVars, double *lambda);
ZV_API int ZV_get_var_dual_value(ZV_context_ptr zc, const int indexVar, double *lambda);
ZV_API int ZV_get_con_values_all(ZV_context_ptr zc, double *c);
ZV_API int ZV_get_con_values(ZV_context_ptr zc, const int nC, const int *indexCons, double *c);
ZV_API int ZV_get_con_value(ZV_context_ptr zc, const int indexCon, double *c);
ZV_API int ZV_get_con_dual_values_all(ZV_context_ptr zc, double *lambda);
ZV_API int ZV_get_con_dual_values(ZV_context_ptr zc, const int nC, const int *indexCons, double *lambda);
ZV_API int ZV_get_con_dual_value(ZV_context_ptr zc, const int indexCon, double *lambda);
ZV_API int ZV_get_rsd_values_all(ZV_context_ptr zc, double *r);
ZV_API int ZV_get_rsd_values(ZV_context_ptr zc, const int nR, const int *indexRsds, double *r);
ZV_API int ZV_get_rsd_value(ZV_context_ptr zc, const int indexRsd, double *r);
ZV_API int ZV_get_var_viols_all(ZV_context_ptr zc, int *bndInfeas, int *intInfeas, double *viols);
ZV_API int ZV_get_var_viols(ZV_context_ptr zc, const int nV, const int *indexVars, int *bndInfeas, int *intInfeas,
                            double *viols);
ZV_API int ZV_get_var_viol(ZV_context_ptr zc, const int indexVar, int *bndInfeas, int *intInfeas, double *viol);
ZV_API int ZV_get_con_viols_all(ZV_context_ptr zc, int *bndInfeas, double *viols);
ZV_API int ZV_get_con_viols(ZV_context_ptr zc, const int nC, const int *indexCons, int *bndInfeas, double *viols);
ZV_API int ZV_get_con_viol(ZV_context_ptr zc, const int indexCon, int *bndInfeas, double *viol);
ZV_API int ZV_get_objgrad_nnz(ZV_context_ptr zc, int *nnz);
ZV_API int ZV_get_objgrad_values(ZV_context_ptr zc, int *indexVars, double *objGrad);
ZV_API int ZV_get_objgrad_values_all(ZV_context_ptr zc, double *objGrad);
ZV_API int ZV_get_jacobian_nnz(ZV_context_ptr zc, int64_t *nnz);
ZV_API int ZV_get_jacobian_values(ZV_context_ptr zc, int *indexCons, int *indexVars, double *jac);
ZV_API int ZV_get_jacobian_nnz_one(ZV_context_ptr zc, const int indexCon, int *nnz);
ZV_API int ZV_get_jacobian_values_one(ZV_context_ptr zc, const int indexCon, int *indexVars, double *jac);
ZV_API int ZV_get_rsd_jacobian_nnz(ZV_context_ptr zc, int64_t *nnz);
ZV_API int ZV_get_rsd_jacobian_values(ZV_context_ptr zc, int *indexRsds, int *indexVars, double *rsdJac);
ZV_API int ZV_get_hessian_nnz(ZV_context_ptr zc, int64_t *nnz);
ZV_API int ZV_get_hessian_values(ZV_context_ptr zc, int *indexVars1, int *indexVars2, double *hess);
ZV_API int ZV_get_mip_number_nodes(ZV_context_ptr zc, int *numNodes);
ZV_API int ZV_get_mip_number_solves(ZV_context_ptr zc, int *numSolves);
ZV_API int ZV_get_mip_abs_gap(ZV_context_ptr zc, double *absGap);
ZV_API int ZV_get_mip_rel_gap(ZV_context_ptr zc, double *relGap);
ZV_API int ZV_get_mip_incumbent_obj(ZV_context_ptr zc, double *obj);
ZV_API int ZV_get_mip_relaxation_bnd(ZV_context_ptr zc, double *bound);
ZV_API int ZV_get_mip_lastnode_obj(ZV_context_ptr zc, double *obj);
ZV_API int ZV_get_mip_incumbent_x(ZV_context_ptr zc, double *x);
ZV_API int ZV_get_abs_feas_error(ZV_context_ptr zc, double *error);
ZV_API int ZV_get_rel_feas_error(ZV_context_ptr zc, double *error);
ZV_API int ZV_get_abs_opt_error(ZV_context_ptr zc, double *error);
ZV_API int ZV_get_rel_opt_error(ZV_context_ptr zc, double *error);
ZV_API int ZVL_get_mip_num_nodes(ZV_context_ptr zc);
ZV_API int ZVL_get_mip_num_solves(ZV_context_ptr zc);
ZV_API double ZVL_get_mip_abs_gap(ZV_context_ptr zc);
ZV_API double ZVL_get_mip_rel_gap(ZV_context_ptr zc);
ZV_API double ZVL_get_mip_incumbent_obj(ZV_context_ptr zc);
ZV_API double ZVL_get_mip_relaxation_bnd(ZV_context_ptr zc);
ZV_API double ZVL_get_mip_lastnode_obj(ZV_context_ptr zc);
/* -517 for a NULL x, 0 without an incumbent, else 1 with its n values in x. */
ZV_API int ZVL_get_mip_incumbent_x(ZV_context_ptr zc, double *x);

#ifdef __cplusplus
}
#endif

#endif /* ZORVAN_API_H */
