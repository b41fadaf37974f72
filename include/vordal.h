/* vordal100: the optimizer library's C API.
 *
 * Every function returns 0 on success or one of the VDL_ERROR_ codes, and
 * leaves a message on its environment or model (VDLgeterrormsg,
 * VDLgetmerrormsg).  Handles are opaque; NULL, freed or wrong-kind handles
 * are refused with an error code.  Text handed out belongs to the library and
 * stays valid until the next call on the same handle. */
#ifndef VORDAL_H
#define VORDAL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _VDLenv VDLenv;
typedef struct _VDLmodel VDLmodel;
typedef struct _VDLbatch VDLbatch;

/* ---- error codes ------------------------------------------------------- */
#define VDL_ERROR_OUT_OF_MEMORY 10001
#define VDL_ERROR_NULL_ARGUMENT 10002
#define VDL_ERROR_INVALID_ARGUMENT 10003
#define VDL_ERROR_UNKNOWN_ATTRIBUTE 10004
#define VDL_ERROR_DATA_NOT_AVAILABLE 10005
#define VDL_ERROR_INDEX_OUT_OF_RANGE 10006
#define VDL_ERROR_UNKNOWN_PARAMETER 10007
#define VDL_ERROR_VALUE_OUT_OF_RANGE 10008
#define VDL_ERROR_NO_LICENSE 10009
#define VDL_ERROR_SIZE_LIMIT_EXCEEDED 10010
#define VDL_ERROR_CALLBACK 10011
#define VDL_ERROR_FILE_READ 10012
#define VDL_ERROR_FILE_WRITE 10013
#define VDL_ERROR_NUMERIC 10014
#define VDL_ERROR_IIS_NOT_INFEASIBLE 10015
#define VDL_ERROR_NOT_FOR_MIP 10016
#define VDL_ERROR_OPTIMIZATION_IN_PROGRESS 10017
#define VDL_ERROR_DUPLICATES 10018
#define VDL_ERROR_NODEFILE 10019
#define VDL_ERROR_Q_NOT_PSD 10020
#define VDL_ERROR_QCP_EQUALITY_CONSTRAINT 10021
#define VDL_ERROR_NETWORK 10022
#define VDL_ERROR_JOB_REJECTED 10023
#define VDL_ERROR_NOT_SUPPORTED 10024
#define VDL_ERROR_EXCEED_2B_NONZEROS 10025
#define VDL_ERROR_INVALID_PIECEWISE_OBJ 10026
#define VDL_ERROR_UPDATEMODE_CHANGE 10027
#define VDL_ERROR_CLOUD 10028
#define VDL_ERROR_MODEL_MODIFICATION 10029
#define VDL_ERROR_QSWORKER 10030
#define VDL_ERROR_TUNE_MODEL_TYPES 10031
#define VDL_ERROR_SECURITY 10032
#define VDL_ERROR_NOT_IN_MODEL 20001
#define VDL_ERROR_FAILED_TO_CREATE_MODEL 20002
#define VDL_ERROR_INTERNAL 20003

#define VDL_INFINITY 1e100
#define VDL_UNDEFINED 1e101

/* ---- log and callback entry points ------------------------------------- */
typedef int (*VDLlogcallback)(char* msg, void* usrdata);
typedef int (*VDLcallback)(VDLmodel* model, void* cbdata, int where, void* usrdata);

/* ---- errors and version ------------------------------------------------ */
const char* VDLgeterrormsg(VDLenv* env);
const char* VDLgetmerrormsg(VDLmodel* model);
void VDLversion(int* major, int* minor, int* technical);

/* ---- environments ------------------------------------------------------ */

/* ---- parameters -------------------------------------------------------- */

/* ---- models ------------------------------------------------------------ */

/* ---- attributes -------------------------------------------------------- */

/* ---- model building ---------------------------------------------------- */

/* ---- solving ----------------------------------------------------------- */

/* ---- files ------------------------------------------------------------- */

/* ---- callbacks --------------------------------------------------------- */

/* ---- batch jobs -------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* VORDAL_H */
