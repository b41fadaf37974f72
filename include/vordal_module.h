/* vordal100: the few entry points only the Python module uses.
 *
 * They follow the contract of vordal.h (0 or a VDL_ERROR_ code, outputs
 * preset to safe values, any output pointer may be NULL) but are not part of
 * the library's public API. */
#ifndef VORDAL_MODULE_H
#define VORDAL_MODULE_H

#include "vordal.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Number of values a vector item of the callback event holds (the model's
 * variable count).  Callback data that is not live is refused with
 * VDL_ERROR_INVALID_ARGUMENT and a size of 0. */
int VDLcbvectorsize(void* cbdata, int* sizeP);

/* The callback data handle of the model, live as long as the model: outside
 * a callback event every callback call on it is refused with
 * VDL_ERROR_CALLBACK and a message on the model.  NULL for a model that is
 * not live. */
void* VDLgetcallbackdata(VDLmodel* model);

/* VDLgetconcurrentenv (multiobj 0) or VDLgetmultiobjenv (multiobj 1) with
 * the code of a refusal: VDL_ERROR_INVALID_ARGUMENT for a negative number or
 * a multi-objective number past the model's objectives (no such
 * environment), VDL_ERROR_OPTIMIZATION_IN_PROGRESS while another thread
 * solves the model, VDL_ERROR_OUT_OF_MEMORY (the environments made by the
 * call are dropped again).  *envP is NULL on failure. */
int VDLgetsolveenv(VDLmodel* model, int multiobj, int num, VDLenv** envP);

/* Solves a fixed two-variable LP (max x + y s.t. x + 2y <= 4, 3x + y <= 6,
 * x, y >= 0, optimum 2.8) with HiGHS inside the library and gives its optimal
 * objective, so that a broken engine installation is found by the first
 * test.  Fails with VDL_ERROR_INTERNAL when HiGHS does not solve it. */
int VDLselfcheck(double* objvalP);

/* Evaluates the point x (len values, one per variable of the updated model)
 * on the model as the check of every solve's reported solution does
 * (bounds, rows, quadratic rows, integrality, SOS and general constraints,
 * each within the model's tolerances): *feasibleP 1 or 0, *violationP the
 * worst violation and *elementP the element it is of (empty when none; valid
 * until the next call on the model).  A len other than the variable count is
 * refused with VDL_ERROR_INVALID_ARGUMENT. */
int VDLchecksolution(VDLmodel* model, int len, const double* x, int* feasibleP, double* violationP,
                     const char** elementP);

/* The solver model a solve of the updated model on engine 0 (HiGHS) or 1
 * (SCIP) takes, translated as VDLoptimize translates it and not solved: the
 * user's columns and rows first, in their order, then the auxiliary columns
 * and rows of the reformulations of what the engine has no form for.
 * VDLgetsolvermodelsize gives its counts of columns, rows, matrix entries
 * and quadratic objective terms, and of the quadratic rows, SOS constraints
 * and general constraints the engine takes in its own constraint kinds
 * (handed to it as they are, outside these arrays).  VDLgetsolvermodel,
 * given the first four counts, fills the non-null outputs: the sense (1
 * minimize, -1 maximize), the objective constant, per column the cost, the
 * bounds (1e100 for none) and the type ('C', 'I' (binaries too), 'S' or 'N'),
 * per row its lower and upper bound, the matrix column-wise (cbeg: numcols +
 * 1 starts; cind: row indices, ascending within each column; cval) and the
 * quadratic objective terms (qrow[k] <= qcol[k], each pair once).  A model the engine cannot take is
 * refused with the translation's code and message; an engine other than 0
 * or 1, or counts other than the translation's (the model changed since the
 * size call), with VDL_ERROR_INVALID_ARGUMENT.  The model is left as it is. */
int VDLgetsolvermodelsize(VDLmodel* model, int engine, int* numcolsP, int* numrowsP, int* numnzP, int* numqnzP,
                          int* numqconstrsP, int* numsosP, int* numgenconstrsP);
int VDLgetsolvermodel(VDLmodel* model, int engine, int numcols, int numrows, int numnz, int numqnz, int* senseP,
                      double* offsetP, double* obj, double* lb, double* ub, char* vtype, double* rowlb,
                      double* rowub, int* cbeg, int* cind, double* cval, int* qrow, int* qcol, double* qval);

#ifdef __cplusplus
}
#endif

#endif /* VORDAL_MODULE_H */
