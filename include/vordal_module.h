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

#ifdef __cplusplus
}
#endif

#endif /* VORDAL_MODULE_H */
