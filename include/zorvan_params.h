/* Zorvan option ids (ZV_PARAM_*) and the constants of option values.
 * Generated from the parameter table by scripts/gen-params-header.sh; do not edit. */
#ifndef ZORVAN_PARAMS_H
#define ZORVAN_PARAMS_H

/* Option ids, in option-name order. */
#define ZV_PARAM_ACT_LPALG                               1109
#define ZV_PARAM_ACT_LPDUMPMPS                           1108
#define ZV_PARAM_ACT_LPFEASTOL                           1098
#define ZV_PARAM_ACT_LPPENALTY                           1111
#define ZV_PARAM_ACT_LPPRESOLVE                          1110
#define ZV_PARAM_ACT_LPSOLVER                            1012
#define ZV_PARAM_ACT_PARAMETRIC                          1107
#define ZV_PARAM_ACT_QPALG                               1092
#define ZV_PARAM_ACT_QPPENALTY                           1128
#define ZV_PARAM_AL_INITPENALTY                          1171
#define ZV_PARAM_AL_MAXPENALTY                           1172
#define ZV_PARAM_AL_METHOD                               4017
#define ZV_PARAM_BAR_CONIC_ENABLE                        1113
#define ZV_PARAM_BAR_DIRECTINTERVAL                      1058
#define ZV_PARAM_BAR_FEASIBLE                            1006
#define ZV_PARAM_BAR_FEASMODETOL                         1021
#define ZV_PARAM_BAR_GLOBALIZE                           1155
#define ZV_PARAM_BAR_INITMU                              1025
#define ZV_PARAM_BAR_INITPI_MPEC                         1093
#define ZV_PARAM_BAR_INITPT                              1009
#define ZV_PARAM_BAR_INITSHIFTTOL                        1132
#define ZV_PARAM_BAR_LINSYS                              1126
#define ZV_PARAM_BAR_LINSYS_STORAGE                      1129
#define ZV_PARAM_BAR_MAXCORRECTORS                       1117
#define ZV_PARAM_BAR_MAXCROSSIT                          1039
#define ZV_PARAM_BAR_MAXMU                               1154
#define ZV_PARAM_BAR_MAXREFACTOR                         1043
#define ZV_PARAM_BAR_MPEC_HEURISTIC                      1142
#define ZV_PARAM_BAR_MURULE                              1004
#define ZV_PARAM_BAR_PENCONS                             1050
#define ZV_PARAM_BAR_PENRULE                             1049
#define ZV_PARAM_BAR_REFINEMENT                          1079
#define ZV_PARAM_BAR_RELAXCONS                           1077
#define ZV_PARAM_BAR_SLACKBOUNDPUSH                      1102
#define ZV_PARAM_BAR_SWITCHOBJ                           1104
#define ZV_PARAM_BAR_SWITCHRULE                          1061
#define ZV_PARAM_BAR_WATCHDOG                            1089
#define ZV_PARAM_BFGS_SCALING                            1131
#define ZV_PARAM_BLAS_NUMTHREADS                         1135
#define ZV_PARAM_BLASOPTION                              1042
#define ZV_PARAM_BLASOPTIONLIB                           1045
#define ZV_PARAM_BNDRANGE                                1112
#define ZV_PARAM_CG_MAXIT                                1013
#define ZV_PARAM_CG_PMEM                                 1103
#define ZV_PARAM_CG_PRECOND                              1041
#define ZV_PARAM_CG_STOPTOL                              1099
#define ZV_PARAM_CONCURRENT_EVALS                        1134
#define ZV_PARAM_CONIC_NUMTHREADS                        1138
#define ZV_PARAM_CONVEX                                  1114
#define ZV_PARAM_CPLEXLIB                                1048
#define ZV_PARAM_CPUPLATFORM                             1120
#define ZV_PARAM_DATACHECK                               1087
#define ZV_PARAM_DEBUG                                   1031
#define ZV_PARAM_DEBUGOPTIONSNAME                        4011
#define ZV_PARAM_DELTA                                   1020
#define ZV_PARAM_DERIVCHECK                              1080
#define ZV_PARAM_DERIVCHECK_TERMINATE                    1088
#define ZV_PARAM_DERIVCHECK_TOL                          1082
#define ZV_PARAM_DERIVCHECK_TYPE                         1081
#define ZV_PARAM_EVAL_COST                               1159
#define ZV_PARAM_EVAL_FCGA                               1116
#define ZV_PARAM_FEASTOL                                 1022
#define ZV_PARAM_FEASTOLABS                              1023
#define ZV_PARAM_FINDIFF_ESTNOISE                        1140
#define ZV_PARAM_FINDIFF_NUMTHREADS                      1141
#define ZV_PARAM_FINDIFF_RELSTEPSIZE                     1123
#define ZV_PARAM_FINDIFF_TERMINATE                       1119
#define ZV_PARAM_FSTOPVAL                                1086
#define ZV_PARAM_FTOL                                    1090
#define ZV_PARAM_FTOL_ITERS                              1091
#define ZV_PARAM_GRADOPT                                 1007
#define ZV_PARAM_HESSIAN_NO_F                            1062
#define ZV_PARAM_HESSOPT                                 1008
#define ZV_PARAM_HONORBNDS                               1002
#define ZV_PARAM_INFEASTOL                               1056
#define ZV_PARAM_INFEASTOL_ITERS                         1124
#define ZV_PARAM_INITPENALTY                             1097
#define ZV_PARAM_INITPT_STRATEGY                         1158
#define ZV_PARAM_INITPTFILE                              1167
#define ZV_PARAM_LINESEARCH                              1095
#define ZV_PARAM_LINESEARCH_MAXTRIALS                    1044
#define ZV_PARAM_LINSOLVER                               1057
#define ZV_PARAM_LINSOLVER_INEXACT                       1083
#define ZV_PARAM_LINSOLVER_INEXACTTOL                    1084
#define ZV_PARAM_LINSOLVER_MAXITREF                      1130
#define ZV_PARAM_LINSOLVER_NODEAMALG                     1145
#define ZV_PARAM_LINSOLVER_NUMTHREADS                    1136
#define ZV_PARAM_LINSOLVER_OOC                           1076
#define ZV_PARAM_LINSOLVER_ORDERING                      1144
#define ZV_PARAM_LINSOLVER_PIVOTTOL                      1029
#define ZV_PARAM_LINSOLVER_SCALING                       1156
#define ZV_PARAM_LMSIZE                                  1038
#define ZV_PARAM_LP_ALGORITHM                            1170
#define ZV_PARAM_MA_MAXTIMEREAL                          1065
#define ZV_PARAM_MA_OUTSUB                               1067
#define ZV_PARAM_MA_SUB_MAXTIME                          1164
#define ZV_PARAM_MA_TERMINATE                            1063
#define ZV_PARAM_MAXFEVALS                               1085
#define ZV_PARAM_MAXIT                                   1014
#define ZV_PARAM_MAXTIME                                 1163
#define ZV_PARAM_MAXTIMEREAL                             1040
#define ZV_PARAM_MIP_BRANCHRULE                          2002
#define ZV_PARAM_MIP_CLIQUE                              2038
#define ZV_PARAM_MIP_CUT_FLOWCOVER                       2053
#define ZV_PARAM_MIP_CUT_PROBING                         2052
#define ZV_PARAM_MIP_CUT_STRATEGY                        4007
#define ZV_PARAM_MIP_CUTFACTOR                           2035
#define ZV_PARAM_MIP_CUTOFF                              2044
#define ZV_PARAM_MIP_CUTOFFABS                           2059
#define ZV_PARAM_MIP_CUTOFFREL                           2060
#define ZV_PARAM_MIP_CUTTINGPLANE                        2043
#define ZV_PARAM_MIP_CUTTINGPLANE_RELTOL                 4010
#define ZV_PARAM_MIP_DEBUG                               2013
#define ZV_PARAM_MIP_GOMORY                              2051
#define ZV_PARAM_MIP_GUB_BRANCH                          2015
#define ZV_PARAM_MIP_HEUR_DIVING                         2042
#define ZV_PARAM_MIP_HEUR_FEASPUMP                       2040
#define ZV_PARAM_MIP_HEUR_LNS                            2045
#define ZV_PARAM_MIP_HEUR_LOCALSEARCH                    2054
#define ZV_PARAM_MIP_HEUR_MAXIT                          2023
#define ZV_PARAM_MIP_HEUR_MISQP                          2049
#define ZV_PARAM_MIP_HEUR_MPEC                           2041
#define ZV_PARAM_MIP_HEUR_STRATEGY                       2039
#define ZV_PARAM_MIP_HEUR_TERMINATE                      2033
#define ZV_PARAM_MIP_IMPLICATNS                          2014
#define ZV_PARAM_MIP_INITPTFILE                          2056
#define ZV_PARAM_MIP_INTEGERTOL                          2009
#define ZV_PARAM_MIP_INTVAR_STRATEGY                     2030
#define ZV_PARAM_MIP_KNAPSACK                            2016
#define ZV_PARAM_MIP_LIFTPROJECT                         2047
#define ZV_PARAM_MIP_LPALG                               2019
#define ZV_PARAM_MIP_MAXNODES                            2021
#define ZV_PARAM_MIP_MAX_SEPCONS                         4005
#define ZV_PARAM_MIP_MAXSOLVES                           2008
#define ZV_PARAM_MIP_MAXTIMEREAL                         2007
#define ZV_PARAM_MIP_METHOD                              2001
#define ZV_PARAM_MIP_MIR                                 2037
#define ZV_PARAM_MIP_MULTISTART                          2046
#define ZV_PARAM_MIP_NODE_LPALG                          2058
#define ZV_PARAM_MIP_NODE_NLPALG                         2032
#define ZV_PARAM_MIP_NUMTHREADS                          2048
#define ZV_PARAM_MIP_OPTGAPABS                           2004
#define ZV_PARAM_MIP_OPTGAPREL                           2005
#define ZV_PARAM_MIP_OUTINTERVAL                         2011
#define ZV_PARAM_MIP_OUTLEVEL                            2010
#define ZV_PARAM_MIP_OUTSUB                              2012
#define ZV_PARAM_MIP_PSEUDOINIT                          2026
#define ZV_PARAM_MIP_REDUCED_COST_FIX                    4014
#define ZV_PARAM_MIP_RELAXABLE                           2031
#define ZV_PARAM_MIP_RESTART                             2050
#define ZV_PARAM_MIP_ROOT_LPALG                          2057
#define ZV_PARAM_MIP_ROOT_NLPALG                         2018
#define ZV_PARAM_MIP_ROUNDING                            2017
#define ZV_PARAM_MIP_SELECTDIR                           2034
#define ZV_PARAM_MIP_SELECTRULE                          2003
#define ZV_PARAM_MIP_SKIPFACTOR                          4004
#define ZV_PARAM_MIP_STRONG_CANDLIM                      2028
#define ZV_PARAM_MIP_STRONG_LEVEL                        2029
#define ZV_PARAM_MIP_STRONG_MAXIT                        2027
#define ZV_PARAM_MIP_SUB_MAXTIME                         2055
#define ZV_PARAM_MIP_TERMINATE                           2020
#define ZV_PARAM_MIP_ZEROHALF                            2036
#define ZV_PARAM_MSDETERMINISTIC                         1078
#define ZV_PARAM_MULTISTART                              1033
#define ZV_PARAM_MS_INITPT_CLUSTER                       1149
#define ZV_PARAM_MSMAXBNDRANGE                           1035
#define ZV_PARAM_MSMAXSOLVES                             1034
#define ZV_PARAM_MSMAXTIMEREAL                           1037
#define ZV_PARAM_MSNUMTOSAVE                             1051
#define ZV_PARAM_MS_NUMTHREADS                           1137
#define ZV_PARAM_MS_OUTSUB                               1068
#define ZV_PARAM_MSSAVETOL                               1052
#define ZV_PARAM_MS_SEED                                 1066
#define ZV_PARAM_MSSTARTPTRANGE                          1055
#define ZV_PARAM_MS_SUB_MAXTIME                          1165
#define ZV_PARAM_MSTERMINATE                             1054
#define ZV_PARAM_MS_TERMINATERULE_TOL                    1160
#define ZV_PARAM_NCVX_QCQP_INIT                          1139
#define ZV_PARAM_NEWPOINT                                1001
#define ZV_PARAM_NLP_ALGORITHM                           1003
#define ZV_PARAM_NUMTHREADS                              1133
#define ZV_PARAM_OBJRANGE                                1026
#define ZV_PARAM_OPTTOL                                  1027
#define ZV_PARAM_OPTTOLABS                               1028
#define ZV_PARAM_OUT_CSVINFO                             1096
#define ZV_PARAM_OUT_CSVNAME                             1106
#define ZV_PARAM_OUT_HINTS                               1115
#define ZV_PARAM_OUT_JSONINFO                            4008
#define ZV_PARAM_OUT_JSONNAME                            4009
#define ZV_PARAM_OUTAPPEND                               1046
#define ZV_PARAM_OUTDIR                                  1047
#define ZV_PARAM_OUTLEV                                  1015
#define ZV_PARAM_OUTLEV_INTERNAL                         4016
#define ZV_PARAM_OUTMODE                                 1016
#define ZV_PARAM_OUTNAME                                 1105
#define ZV_PARAM_PRESOLVE                                1059
#define ZV_PARAM_PRESOLVEDEBUG                           1053
#define ZV_PARAM_PRESOLVE_INITPT                         1127
#define ZV_PARAM_PRESOLVE_LEVEL                          1122
#define ZV_PARAM_PRESOLVE_PASSES                         1121
#define ZV_PARAM_PRESOLVE_TOL                            1060
#define ZV_PARAM_PRESOLVEOP_BIGM                         4012
#define ZV_PARAM_PRESOLVEOP_COEFF_TIGHTENING             4015
#define ZV_PARAM_PRESOLVEOP_DUALFIX                      1169
#define ZV_PARAM_PRESOLVEOP_FIXVAR                       4013
#define ZV_PARAM_PRESOLVEOP_REDUNDANT                    1143
#define ZV_PARAM_PRESOLVEOP_SINGVAR                      1168
#define ZV_PARAM_PRESOLVEOP_SUBSTITUTION                 1146
#define ZV_PARAM_PRESOLVEOP_SUBSTITUTION_FILLIN          1157
#define ZV_PARAM_PRESOLVEOP_SUBSTITUION_REL_FEAS_INCR    1162
#define ZV_PARAM_PRESOLVEOP_SUBSTITUTION_TOL             1147
#define ZV_PARAM_PRESOLVEOP_SUBSTITUTION_ZERO_TOL        1148
#define ZV_PARAM_PRESOLVEOP_TIGHTEN                      1125
#define ZV_PARAM_PRESOLVEOP_VARBND_ABS_MAX_VAL           1151
#define ZV_PARAM_PRESOLVEOP_VARBND_DROP_REDUNDANT        1152
#define ZV_PARAM_PRESOLVEOP_VARBND_REL_MIN_CHANGE        1150
#define ZV_PARAM_RESTARTS                                1100
#define ZV_PARAM_RESTARTS_MAXIT                          1101
#define ZV_PARAM_SCALE                                   1017
#define ZV_PARAM_SCALE_VARS                              1153
#define ZV_PARAM_SIMPLEX_MAXIT                           4001
#define ZV_PARAM_SOC                                     1019
#define ZV_PARAM_SOLTYPE                                 1161
#define ZV_PARAM_STRAT_WARM_START                        1118
#define ZV_PARAM_TUNER                                   1070
#define ZV_PARAM_TUNER_MAXTIMEREAL                       1073
#define ZV_PARAM_TUNER_OPTIONSFILE                       1071
#define ZV_PARAM_TUNER_OUTSUB                            1074
#define ZV_PARAM_TUNER_SUB_MAXTIME                       1166
#define ZV_PARAM_TUNER_TERMINATE                         1075
#define ZV_PARAM_XPRESSLIB                               1069
#define ZV_PARAM_XTOL                                    1030
#define ZV_PARAM_XTOL_ITERS                              1094

/* Values of the enum and bitset options. */

/* act_lpalg */
#define ZV_ACT_LPALG_DEFAULT                             0
#define ZV_ACT_LPALG_PRIMAL                              1
#define ZV_ACT_LPALG_DUAL                                2
#define ZV_ACT_LPALG_BARRIER                             3

/* act_lpdumpmps */
#define ZV_ACT_LPDUMPMPS_NO                              0
#define ZV_ACT_LPDUMPMPS_YES                             1

/* act_lppenalty */
#define ZV_ACT_LPPENALTY_ALL                             1
#define ZV_ACT_LPPENALTY_NONLINEAR                       2
#define ZV_ACT_LPPENALTY_DYNAMIC                         3

/* act_lppresolve */
#define ZV_ACT_LPPRESOLVE_OFF                            0
#define ZV_ACT_LPPRESOLVE_ON                             1

/* act_lpsolver */
#define ZV_ACT_LPSOLVER_INTERNAL                         1
#define ZV_ACT_LPSOLVER_CPLEX                            2
#define ZV_ACT_LPSOLVER_XPRESS                           3

/* act_parametric */
#define ZV_ACT_PARAMETRIC_NO                             0
#define ZV_ACT_PARAMETRIC_MAYBE                          1
#define ZV_ACT_PARAMETRIC_YES                            2

/* act_qpalg */
#define ZV_ACT_QPALG_AUTO                                0
#define ZV_ACT_QPALG_BAR_DIRECT                          1
#define ZV_ACT_QPALG_BAR_CG                              2
#define ZV_ACT_QPALG_ACT_CG                              3

/* act_qppenalty */
#define ZV_ACT_QPPENALTY_AUTO                            (-1)
#define ZV_ACT_QPPENALTY_NONE                            0
#define ZV_ACT_QPPENALTY_ALL                             1

/* al_method */
#define ZV_AL_METHOD_AUTO                                (-1)
#define ZV_AL_METHOD_BC_LBFGSB                           1
#define ZV_AL_METHOD_BC_TRNEWTON                         2
#define ZV_AL_METHOD_NC_BARRIER                          3

/* bar_conic_enable */
#define ZV_BAR_CONIC_ENABLE_AUTO                         (-1)
#define ZV_BAR_CONIC_ENABLE_NONE                         0
#define ZV_BAR_CONIC_ENABLE_SOC                          1

/* bar_feasible */
#define ZV_BAR_FEASIBLE_NO                               0
#define ZV_BAR_FEASIBLE_STAY                             1
#define ZV_BAR_FEASIBLE_GET                              2
#define ZV_BAR_FEASIBLE_GET_STAY                         3

/* bar_globalize */
#define ZV_BAR_GLOBALIZE_NONE                            0
#define ZV_BAR_GLOBALIZE_KKT                             1
#define ZV_BAR_GLOBALIZE_FILTER                          2

/* bar_initpt */
#define ZV_BAR_INITPT_AUTO                               0
#define ZV_BAR_INITPT_CONVEX                             1
#define ZV_BAR_INITPT_NEARBND                            2
#define ZV_BAR_INITPT_CENTRAL                            3

/* bar_linsys */
#define ZV_BAR_LINSYS_AUTO                               (-1)
#define ZV_BAR_LINSYS_FULL                               0
#define ZV_BAR_LINSYS_COMPACT1                           1
#define ZV_BAR_LINSYS_COMPACT2                           2
#define ZV_BAR_LINSYS_ELIMINATE_INEQS                    3

/* bar_linsys_storage */
#define ZV_BAR_LINSYS_STORAGE_AUTO                       (-1)
#define ZV_BAR_LINSYS_STORAGE_LOWMEM                     1
#define ZV_BAR_LINSYS_STORAGE_NORMAL                     2

/* bar_mpec_heuristic */
#define ZV_BAR_MPEC_HEURISTIC_NO                         0
#define ZV_BAR_MPEC_HEURISTIC_YES                        1

/* bar_murule */
#define ZV_BAR_MURULE_AUTOMATIC                          0
#define ZV_BAR_MURULE_MONOTONE                           1
#define ZV_BAR_MURULE_ADAPTIVE                           2
#define ZV_BAR_MURULE_PROBING                            3
#define ZV_BAR_MURULE_DAMPMPC                            4
#define ZV_BAR_MURULE_FULLMPC                            5
#define ZV_BAR_MURULE_QUALITY                            6
#define ZV_BAR_MURULE_QUALITYFC                          7

/* bar_penaltycons */
#define ZV_BAR_PENCONS_AUTO                              (-1)
#define ZV_BAR_PENCONS_NONE                              0
#define ZV_BAR_PENCONS_ALL                               2
#define ZV_BAR_PENCONS_EQUALITIES                        3

/* bar_penaltyrule */
#define ZV_BAR_PENRULE_AUTO                              0
#define ZV_BAR_PENRULE_SINGLE                            1
#define ZV_BAR_PENRULE_FLEX                              2

/* bar_refinement */
#define ZV_BAR_REFINEMENT_NO                             0
#define ZV_BAR_REFINEMENT_YES                            1

/* bar_relaxcons */
#define ZV_BAR_RELAXCONS_NONE                            0
#define ZV_BAR_RELAXCONS_EQS                             1
#define ZV_BAR_RELAXCONS_INEQS                           2
#define ZV_BAR_RELAXCONS_ALL                             3

/* bar_switchobj */
#define ZV_BAR_SWITCHOBJ_NONE                            0
#define ZV_BAR_SWITCHOBJ_SCALARPROX                      1
#define ZV_BAR_SWITCHOBJ_DIAGPROX                        2

/* bar_switchrule */
#define ZV_BAR_SWITCHRULE_AUTO                           (-1)
#define ZV_BAR_SWITCHRULE_NEVER                          0
#define ZV_BAR_SWITCHRULE_MODERATE                       2
#define ZV_BAR_SWITCHRULE_AGGRESSIVE                     3

/* bar_watchdog */
#define ZV_BAR_WATCHDOG_NO                               0
#define ZV_BAR_WATCHDOG_YES                              1

/* bfgs_scaling */
#define ZV_BFGS_SCALING_DYNAMIC                          0
#define ZV_BFGS_SCALING_INVHESS                          1
#define ZV_BFGS_SCALING_HESS                             2

/* blasoption */
#define ZV_BLASOPTION_AUTO                               (-1)
#define ZV_BLASOPTION_ZORVAN                             0
#define ZV_BLASOPTION_INTEL                              1
#define ZV_BLASOPTION_DYNAMIC                            2
#define ZV_BLASOPTION_BLIS                               3
#define ZV_BLASOPTION_APPLE                              4

/* cg_precond */
#define ZV_CG_PRECOND_NONE                               0
#define ZV_CG_PRECOND_CHOL                               1

/* concurrent_evals */
#define ZV_CONCURRENT_EVALS_NO                           0
#define ZV_CONCURRENT_EVALS_YES                          1

/* convex */
#define ZV_CONVEX_AUTO                                   (-1)
#define ZV_CONVEX_NO                                     0
#define ZV_CONVEX_YES                                    1

/* cpuplatform */
#define ZV_CPUPLATFORM_AUTO                              (-1)
#define ZV_CPUPLATFORM_COMPATIBLE                        1
#define ZV_CPUPLATFORM_SSE2                              2
#define ZV_CPUPLATFORM_AVX                               3
#define ZV_CPUPLATFORM_AVX2                              4
#define ZV_CPUPLATFORM_AVX512                            5

/* datacheck */
#define ZV_DATACHECK_NO                                  0
#define ZV_DATACHECK_YES                                 1

/* debug */
#define ZV_DEBUG_NONE                                    0
#define ZV_DEBUG_PROBLEM                                 1
#define ZV_DEBUG_EXECUTION                               2

/* derivcheck */
#define ZV_DERIVCHECK_NONE                               0
#define ZV_DERIVCHECK_FIRST                              1
#define ZV_DERIVCHECK_SECOND                             2
#define ZV_DERIVCHECK_ALL                                3

/* derivcheck_terminate */
#define ZV_DERIVCHECK_STOPERROR                          1
#define ZV_DERIVCHECK_STOPALWAYS                         2

/* derivcheck_type */
#define ZV_DERIVCHECK_FORWARD                            1
#define ZV_DERIVCHECK_CENTRAL                            2

/* eval_cost */
#define ZV_EVAL_COST_UNSPECIFIED                         0
#define ZV_EVAL_COST_INEXPENSIVE                         1
#define ZV_EVAL_COST_EXPENSIVE                           2

/* eval_fcga */
#define ZV_EVAL_FCGA_NO                                  0
#define ZV_EVAL_FCGA_YES                                 1

/* findiff_estnoise */
#define ZV_FINDIFF_ESTNOISE_NO                           0
#define ZV_FINDIFF_ESTNOISE_YES                          1
#define ZV_FINDIFF_ESTNOISE_WITHCURV                     2

/* findiff_terminate */
#define ZV_FINDIFF_TERMINATE_NONE                        0
#define ZV_FINDIFF_TERMINATE_ERREST                      1

/* gradopt */
#define ZV_GRADOPT_EXACT                                 1
#define ZV_GRADOPT_FORWARD                               2
#define ZV_GRADOPT_CENTRAL                               3
#define ZV_GRADOPT_USER_FORWARD                          4
#define ZV_GRADOPT_USER_CENTRAL                          5

/* hessian_no_f */
#define ZV_HESSIAN_NO_F_FORBID                           0
#define ZV_HESSIAN_NO_F_ALLOW                            1

/* hessopt */
#define ZV_HESSOPT_AUTO                                  0
#define ZV_HESSOPT_EXACT                                 1
#define ZV_HESSOPT_BFGS                                  2
#define ZV_HESSOPT_SR1                                   3
#define ZV_HESSOPT_PRODUCT_FINDIFF                       4
#define ZV_HESSOPT_PRODUCT                               5
#define ZV_HESSOPT_LBFGS                                 6

/* honorbnds */
#define ZV_HONORBNDS_AUTO                                (-1)
#define ZV_HONORBNDS_NO                                  0
#define ZV_HONORBNDS_ALWAYS                              1
#define ZV_HONORBNDS_INITPT                              2

/* initpt_strategy */
#define ZV_INITPT_STRATEGY_AUTO                          (-1)
#define ZV_INITPT_STRATEGY_BASIC                         1
#define ZV_INITPT_STRATEGY_ADVANCED                      2

/* linesearch */
#define ZV_LINESEARCH_AUTO                               0
#define ZV_LINESEARCH_BACKTRACK                          1
#define ZV_LINESEARCH_INTERPOLATE                        2
#define ZV_LINESEARCH_WEAKWOLFE                          3

/* linsolver */
#define ZV_LINSOLVER_AUTO                                0
#define ZV_LINSOLVER_INTERNAL                            1
#define ZV_LINSOLVER_HYBRID                              2
#define ZV_LINSOLVER_DENSEQR                             3
#define ZV_LINSOLVER_MA27                                4
#define ZV_LINSOLVER_MA57                                5
#define ZV_LINSOLVER_MKLPARDISO                          6
#define ZV_LINSOLVER_MA97                                7
#define ZV_LINSOLVER_MA86                                8
#define ZV_LINSOLVER_APPLE                               9

/* linsolver_inexact */
#define ZV_LINSOLVER_INEXACT_NO                          0
#define ZV_LINSOLVER_INEXACT_YES                         1

/* linsolver_ooc */
#define ZV_LINSOLVER_OOC_NO                              0
#define ZV_LINSOLVER_OOC_MAYBE                           1
#define ZV_LINSOLVER_OOC_YES                             2

/* linsolver_ordering */
#define ZV_LINSOLVER_ORDERING_AUTO                       (-1)
#define ZV_LINSOLVER_ORDERING_BEST                       0
#define ZV_LINSOLVER_ORDERING_AMD                        1
#define ZV_LINSOLVER_ORDERING_METIS                      2

/* linsolver_scaling */
#define ZV_LINSOLVER_SCALING_NONE                        0
#define ZV_LINSOLVER_SCALING_ALWAYS                      1
#define ZV_LINSOLVER_SCALING_DYNAMIC                     2

/* lp_algorithm */
#define ZV_LP_ALG_AUTO                                   (-1)
#define ZV_LP_ALG_NLPALGORITHM                           0
#define ZV_LP_ALG_PRIMALSIMPLEX                          1
#define ZV_LP_ALG_DUALSIMPLEX                            2
#define ZV_LP_ALG_BARRIER                                3
#define ZV_LP_ALG_PDLP                                   4

/* ma_outsub */
#define ZV_MA_OUTSUB_NONE                                0
#define ZV_MA_OUTSUB_YES                                 1

/* ma_terminate */
#define ZV_MA_TERMINATE_ALL                              0
#define ZV_MA_TERMINATE_OPTIMAL                          1
#define ZV_MA_TERMINATE_FEASIBLE                         2
#define ZV_MA_TERMINATE_ANY                              3

/* mip_branchrule */
#define ZV_MIP_BRANCH_AUTO                               0
#define ZV_MIP_BRANCH_MOSTFRAC                           1
#define ZV_MIP_BRANCH_PSEUDOCOST                         2
#define ZV_MIP_BRANCH_STRONG                             3
#define ZV_MIP_BRANCH_LESSFRAC                           4
#define ZV_MIP_BRANCH_VECTORLENGTH                       5
#define ZV_MIP_BRANCH_COEFFICIENT                        6
#define ZV_MIP_BRANCH_GUIDED                             7
#define ZV_MIP_BRANCH_LINESEARCH                         8

/* mip_clique */
#define ZV_MIP_CLIQUE_AUTO                               (-1)
#define ZV_MIP_CLIQUE_NONE                               0
#define ZV_MIP_CLIQUE_ROOT                               1
#define ZV_MIP_CLIQUE_TREE                               2

/* mip_cut_flowcover */
#define ZV_MIP_CUT_FLOWCOVER_AUTO                        (-1)
#define ZV_MIP_CUT_FLOWCOVER_NONE                        0
#define ZV_MIP_CUT_FLOWCOVER_ROOT                        1
#define ZV_MIP_CUT_FLOWCOVER_TREE                        2

/* mip_cut_probing */
#define ZV_MIP_CUT_PROBING_AUTO                          (-1)
#define ZV_MIP_CUT_PROBING_NONE                          0
#define ZV_MIP_CUT_PROBING_ROOT                          1
#define ZV_MIP_CUT_PROBING_TREE                          2

/* mip_cut_strategy */
#define ZV_MIP_CUT_STRATEGY_AUTO                         (-1)
#define ZV_MIP_CUT_STRATEGY_NONE                         0
#define ZV_MIP_CUT_STRATEGY_ROOT                         1
#define ZV_MIP_CUT_STRATEGY_TREE                         2

/* mip_cutting_plane */
#define ZV_MIP_CUTTINGPLANE_NONE                         0
#define ZV_MIP_CUTTINGPLANE_ROOT                         1
#define ZV_MIP_CUTTINGPLANE_ALL                          2

/* mip_debug */
#define ZV_MIP_DEBUG_NONE                                0
#define ZV_MIP_DEBUG_ALL                                 1

/* mip_gomory */
#define ZV_MIP_GOMORY_AUTO                               (-1)
#define ZV_MIP_GOMORY_NONE                               0
#define ZV_MIP_GOMORY_ROOT                               1
#define ZV_MIP_GOMORY_TREE                               2

/* mip_gub_branch */
#define ZV_MIP_GUB_BRANCH_NO                             0
#define ZV_MIP_GUB_BRANCH_YES                            1

/* mip_heuristic_feaspump */
#define ZV_MIP_HEUR_FEASPUMP_AUTO                        (-1)
#define ZV_MIP_HEUR_FEASPUMP_OFF                         0
#define ZV_MIP_HEUR_FEASPUMP_ON                          1

/* mip_heuristic_localsearch */
#define ZV_MIP_HEUR_LOCALSEARCH_AUTO                     (-1)
#define ZV_MIP_HEUR_LOCALSEARCH_OFF                      0
#define ZV_MIP_HEUR_LOCALSEARCH_ON                       1

/* mip_heuristic_misqp */
#define ZV_MIP_HEUR_MISQP_AUTO                           (-1)
#define ZV_MIP_HEUR_MISQP_OFF                            0
#define ZV_MIP_HEUR_MISQP_ON                             1

/* mip_heuristic_mpec */
#define ZV_MIP_HEUR_MPEC_AUTO                            (-1)
#define ZV_MIP_HEUR_MPEC_OFF                             0
#define ZV_MIP_HEUR_MPEC_ON                              1

/* mip_heuristic_strategy */
#define ZV_MIP_HEUR_STRATEGY_AUTO                        (-1)
#define ZV_MIP_HEUR_STRATEGY_NONE                        0
#define ZV_MIP_HEUR_STRATEGY_BASIC                       1
#define ZV_MIP_HEUR_STRATEGY_ADVANCED                    2
#define ZV_MIP_HEUR_STRATEGY_EXTENSIVE                   3

/* mip_heuristic_terminate */
#define ZV_MIP_HEUR_TERMINATE_FEASIBLE                   1
#define ZV_MIP_HEUR_TERMINATE_LIMIT                      2

/* mip_implications */
#define ZV_MIP_IMPLICATNS_NO                             0
#define ZV_MIP_IMPLICATNS_YES                            1

/* mip_intvar_strategy */
#define ZV_MIP_INTVAR_STRATEGY_NONE                      0
#define ZV_MIP_INTVAR_STRATEGY_RELAX                     1
#define ZV_MIP_INTVAR_STRATEGY_MPEC                      2

/* mip_knapsack */
#define ZV_MIP_KNAPSACK_AUTO                             (-1)
#define ZV_MIP_KNAPSACK_NO                               0
#define ZV_MIP_KNAPSACK_ROOT                             1
#define ZV_MIP_KNAPSACK_TREE                             2

/* mip_liftproject */
#define ZV_MIP_LIFTPROJECT_AUTO                          (-1)
#define ZV_MIP_LIFTPROJECT_NONE                          0
#define ZV_MIP_LIFTPROJECT_ROOT                          1

/* mip_lpalg */
#define ZV_MIP_LPALG_AUTO                                0
#define ZV_MIP_LPALG_BAR_DIRECT                          1
#define ZV_MIP_LPALG_BAR_CG                              2
#define ZV_MIP_LPALG_ACT_CG                              3

/* mip_method */
#define ZV_MIP_METHOD_AUTO                               0
#define ZV_MIP_METHOD_BB                                 1
#define ZV_MIP_METHOD_HQG                                2
#define ZV_MIP_METHOD_MISQP                              3
#define ZV_MIP_METHOD_BB_CLASSIC                         4

/* mip_mir */
#define ZV_MIP_MIR_AUTO                                  (-1)
#define ZV_MIP_MIR_NONE                                  0
#define ZV_MIP_MIR_ROOT                                  1
#define ZV_MIP_MIR_TREE                                  2

/* mip_multistart */
#define ZV_MIP_MULTISTART_OFF                            0
#define ZV_MIP_MULTISTART_ON                             1

/* mip_node_lpalg */
#define ZV_MIP_NODE_LPALG_AUTO                           (-1)
#define ZV_MIP_NODE_LPALG_NLPALGORITHM                   0
#define ZV_MIP_NODE_LPALG_PRIMALSIMPLEX                  1
#define ZV_MIP_NODE_LPALG_DUALSIMPLEX                    2
#define ZV_MIP_NODE_LPALG_BARRIER                        3
#define ZV_MIP_NODE_LPALG_PDLP                           4

/* mip_node_nlpalg */
#define ZV_MIP_NODEALG_AUTO                              0
#define ZV_MIP_NODEALG_BAR_DIRECT                        1
#define ZV_MIP_NODEALG_BAR_CG                            2
#define ZV_MIP_NODEALG_ACT_CG                            3
#define ZV_MIP_NODEALG_ACT_SQP                           4
#define ZV_MIP_NODEALG_MULTI                             5

/* mip_outlevel */
#define ZV_MIP_OUTLEVEL_NONE                             0
#define ZV_MIP_OUTLEVEL_ITERS                            1
#define ZV_MIP_OUTLEVEL_ITERSTIME                        2
#define ZV_MIP_OUTLEVEL_ROOT                             3
#define ZV_MIP_OUTLEVEL_ITERS_ASIT                       4

/* mip_outsub */
#define ZV_MIP_OUTSUB_NONE                               0
#define ZV_MIP_OUTSUB_YES                                1
#define ZV_MIP_OUTSUB_YESPROB                            2

/* mip_pseudoinit */
#define ZV_MIP_PSEUDOINIT_AUTO                           0
#define ZV_MIP_PSEUDOINIT_AVE                            1
#define ZV_MIP_PSEUDOINIT_STRONG                         2

/* mip_reduced_cost_fix */
#define ZV_REDUCED_COST_FIX_ON                           1
#define ZV_REDUCED_COST_FIX_HARD_CHECK                   2

/* mip_relaxable */
#define ZV_MIP_RELAXABLE_NONE                            0
#define ZV_MIP_RELAXABLE_ALL                             1

/* mip_restart */
#define ZV_MIP_RESTART_OFF                               0
#define ZV_MIP_RESTART_ON                                1

/* mip_root_lpalg */
#define ZV_MIP_ROOT_LPALG_AUTO                           (-1)
#define ZV_MIP_ROOT_LPALG_NLPALGORITHM                   0
#define ZV_MIP_ROOT_LPALG_PRIMALSIMPLEX                  1
#define ZV_MIP_ROOT_LPALG_DUALSIMPLEX                    2
#define ZV_MIP_ROOT_LPALG_BARRIER                        3
#define ZV_MIP_ROOT_LPALG_PDLP                           4

/* mip_root_nlpalg */
#define ZV_MIP_ROOTALG_AUTO                              0
#define ZV_MIP_ROOTALG_BAR_DIRECT                        1
#define ZV_MIP_ROOTALG_BAR_CG                            2
#define ZV_MIP_ROOTALG_ACT_CG                            3
#define ZV_MIP_ROOTALG_ACT_SQP                           4
#define ZV_MIP_ROOTALG_MULTI                             5

/* mip_rounding */
#define ZV_MIP_ROUND_AUTO                                (-1)
#define ZV_MIP_ROUND_NONE                                0
#define ZV_MIP_ROUND_HEURISTIC                           2
#define ZV_MIP_ROUND_NLP_SOME                            3
#define ZV_MIP_ROUND_NLP_ALWAYS                          4

/* mip_selectdir */
#define ZV_MIP_SELECTDIR_DOWN                            0
#define ZV_MIP_SELECTDIR_UP                              1

/* mip_selectrule */
#define ZV_MIP_SEL_AUTO                                  0
#define ZV_MIP_SEL_DEPTHFIRST                            1
#define ZV_MIP_SEL_BESTBOUND                             2
#define ZV_MIP_SEL_COMBO_1                               3

/* mip_terminate */
#define ZV_MIP_TERMINATE_OPTIMAL                         0
#define ZV_MIP_TERMINATE_FEASIBLE                        1
#define ZV_MIP_TERMINATE_HEURISTIC                       2

/* mip_zerohalf */
#define ZV_MIP_ZEROHALF_AUTO                             (-1)
#define ZV_MIP_ZEROHALF_NONE                             0
#define ZV_MIP_ZEROHALF_ROOT                             1
#define ZV_MIP_ZEROHALF_TREE                             2

/* ms_deterministic */
#define ZV_MSDETERMINISTIC_NO                            0
#define ZV_MSDETERMINISTIC_YES                           1

/* ms_enable */
#define ZV_MULTISTART_NO                                 0
#define ZV_MULTISTART_YES                                1

/* ms_initpt_cluster */
#define ZV_MS_INITPT_CLUSTER_NONE                        0
#define ZV_MS_INITPT_CLUSTER_SL                          1
#define ZV_MS_INITPT_CLUSTER_ML                          2
#define ZV_MS_INITPT_CLUSTER_ALL                         3

/* ms_outsub */
#define ZV_MS_OUTSUB_NONE                                0
#define ZV_MS_OUTSUB_YES                                 1

/* ms_terminate */
#define ZV_MSTERMINATE_MAXSOLVES                         0
#define ZV_MSTERMINATE_OPTIMAL                           1
#define ZV_MSTERMINATE_FEASIBLE                          2
#define ZV_MSTERMINATE_ANY                               3
#define ZV_MSTERMINATE_RULEBASED                         4

/* ncvx_qcqp_init */
#define ZV_NCVX_QCQP_INIT_AUTO                           (-1)
#define ZV_NCVX_QCQP_INIT_NONE                           0
#define ZV_NCVX_QCQP_INIT_LINEAR                         1
#define ZV_NCVX_QCQP_INIT_HYBRID                         2
#define ZV_NCVX_QCQP_INIT_PENALTY                        3
#define ZV_NCVX_QCQP_INIT_CVXQUAD                        4

/* newpoint */
#define ZV_NEWPOINT_NONE                                 0
#define ZV_NEWPOINT_SAVEONE                              1
#define ZV_NEWPOINT_SAVEALL                              2

/* nlp_algorithm */
#define ZV_ALG_INITPT                                    (-2)
#define ZV_ALG_PRESOLVE                                  (-1)
#define ZV_ALG_AUTOMATIC                                 0
#define ZV_ALG_BAR_DIRECT                                1
#define ZV_ALG_BAR_CG                                    2
#define ZV_ALG_ACT_CG                                    3
#define ZV_ALG_ACT_SQP                                   4
#define ZV_ALG_MULTI                                     5
#define ZV_ALG_AL                                        6

/* out_csvinfo */
#define ZV_OUT_CSVINFO_NO                                0
#define ZV_OUT_CSVINFO_YES                               1

/* out_hints */
#define ZV_OUT_HINTS_NO                                  0
#define ZV_OUT_HINTS_YES                                 1

/* out_jsoninfo */
#define ZV_OUT_JSONINFO_NO                               0
#define ZV_OUT_JSONINFO_YES                              1

/* outappend */
#define ZV_OUTAPPEND_NO                                  0
#define ZV_OUTAPPEND_YES                                 1

/* outlev */
#define ZV_OUTLEV_NONE                                   0
#define ZV_OUTLEV_SUMMARY                                1
#define ZV_OUTLEV_ITER_10                                2
#define ZV_OUTLEV_ITER                                   3
#define ZV_OUTLEV_ITER_VERBOSE                           4
#define ZV_OUTLEV_ITER_X                                 5
#define ZV_OUTLEV_ALL                                    6

/* outlev_internal */
#define ZV_OUTLEV_INTERNAL_APP_TABLE                     1
#define ZV_OUTLEV_INTERNAL_APP_LP_PROB                   2
#define ZV_OUTLEV_INTERNAL_PRE_LP_PROB                   4
#define ZV_OUTLEV_INTERNAL_CLP_PROB                      8
#define ZV_OUTLEV_INTERNAL_CLP_LOGS                      16
#define ZV_OUTLEV_INTERNAL_FEAS_EXPLAIN                  32
#define ZV_OUTLEV_INTERNAL_CLEAR_NAMES                   64

/* outmode */
#define ZV_OUTMODE_SCREEN                                0
#define ZV_OUTMODE_FILE                                  1
#define ZV_OUTMODE_BOTH                                  2

/* presolve */
#define ZV_PRESOLVE_NO                                   0
#define ZV_PRESOLVE_YES                                  1

/* presolve_dbg */
#define ZV_PRESOLVEDBG_NONE                              0
#define ZV_PRESOLVEDBG_BASIC                             1
#define ZV_PRESOLVEDBG_VERBOSE                           2

/* presolve_initpt */
#define ZV_PRESOLVE_INITPT_AUTO                          (-1)
#define ZV_PRESOLVE_INITPT_NOSHIFT                       0
#define ZV_PRESOLVE_INITPT_LINSHIFT                      1
#define ZV_PRESOLVE_INITPT_ANYSHIFT                      2

/* presolve_level */
#define ZV_PRESOLVE_LEVEL_AUTO                           (-1)
#define ZV_PRESOLVE_LEVEL_1                              1
#define ZV_PRESOLVE_LEVEL_2                              2

/* presolveop_bigm */
#define ZV_PRESOLVEOP_BIGM_ON                            1
#define ZV_PRESOLVEOP_BIGM_OFF                           0

/* presolveop_coeff_tightening */
#define ZV_PRESOLVEOP_COEFF_TIGHTENING_OFF               0
#define ZV_PRESOLVEOP_COEFF_TIGHTENING_ON                1

/* presolveop_dualfix */
#define ZV_PRESOLVEOP_DUALFIX_AUTO                       1
#define ZV_PRESOLVEOP_DUALFIX_SINGVAR_INEQ               2
#define ZV_PRESOLVEOP_DUALFIX_LINEAR_FIX                 4

/* presolveop_fixvar */
#define ZV_PRESOLVEOP_FIXVAR_OFF                         0
#define ZV_PRESOLVEOP_FIXVAR_ON                          1

/* presolveop_redundant */
#define ZV_PRESOLVEOP_REDUNDANT_NONE                     0
#define ZV_PRESOLVEOP_REDUNDANT_DUPCON                   1
#define ZV_PRESOLVEOP_REDUNDANT_DEPCON                   2

/* presolveop_singvar */
#define ZV_PRESOLVEOP_SINGVAR_NO                         0
#define ZV_PRESOLVEOP_SINGVAR_YES                        1

/* presolveop_substitution */
#define ZV_PRESOLVEOP_SUBSTITUTION_AUTO                  (-1)
#define ZV_PRESOLVEOP_SUBSTITUTION_NONE                  0
#define ZV_PRESOLVEOP_SUBSTITUTION_SIMPLE                1
#define ZV_PRESOLVEOP_SUBSTITUTION_ALL                   2

/* presolveop_tighten */
#define ZV_PRESOLVEOP_TIGHTEN_AUTO                       (-1)
#define ZV_PRESOLVEOP_TIGHTEN_NONE                       0
#define ZV_PRESOLVEOP_TIGHTEN_VARBND                     1
#define ZV_PRESOLVEOP_TIGHTEN_VARBND_MULTIPASS           4

/* presolveop_varbnd_drop_redundant */
#define ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_NONE         0
#define ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_FINAL        1
#define ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_ALWAYS       2
#define ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_TIGHT        3

/* scale */
#define ZV_SCALE_NEVER                                   0
#define ZV_SCALE_USER_INTERNAL                           1
#define ZV_SCALE_USER_NONE                               2
#define ZV_SCALE_INTERNAL                                3

/* scale_vars */
#define ZV_SCALE_VARS_NONE                               0
#define ZV_SCALE_VARS_BNDS                               1

/* soc */
#define ZV_SOC_NO                                        0
#define ZV_SOC_MAYBE                                     1
#define ZV_SOC_YES                                       2

/* soltype */
#define ZV_SOLTYPE_FINAL                                 0
#define ZV_SOLTYPE_BESTFEAS                              1

/* strat_warm_start */
#define ZV_STRAT_WARM_START_NO                           0
#define ZV_STRAT_WARM_START_YES                          1

/* tuner */
#define ZV_TUNER_OFF                                     0
#define ZV_TUNER_ON                                      1

/* tuner_outsub */
#define ZV_TUNER_OUTSUB_NONE                             0
#define ZV_TUNER_OUTSUB_SUMMARY                          1
#define ZV_TUNER_OUTSUB_ALL                              2

/* tuner_terminate */
#define ZV_TUNER_TERMINATE_ALL                           0
#define ZV_TUNER_TERMINATE_OPTIMAL                       1
#define ZV_TUNER_TERMINATE_FEASIBLE                      2
#define ZV_TUNER_TERMINATE_ANY                           3

#endif /* ZORVAN_PARAMS_H */
