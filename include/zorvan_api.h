/* Zorvan exported calls. Included by zorvan.h; do not include directly. */
#ifndef ZORVAN_API_H
#define ZORVAN_API_H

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

#ifdef __cplusplus
}
#endif

#endif /* ZORVAN_API_H */
