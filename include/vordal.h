/* vordal100: the optimizer library's C API.
 *
 * Every function returns 0 on success or one of the VDL_ERROR_ codes, and
 * leaves a message on its environment or model (VDLgeterrormsg,
 * VDLgetmerrormsg).  Handles are opaque; NULL, freed or wrong-kind handles
 * are refused with an error code.  Text handed out belongs to the library and
 * stays valid until the next call on the same handle. */
#ifndef VORDAL_H
#define VORDAL_H

#include <stddef.h>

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
#define VDL_VERSION_MAJOR 10
#define VDL_VERSION_MINOR 0
#define VDL_VERSION_TECHNICAL 3

/* Creates an unstarted environment in *envP.  apitype is 0 (the C interface);
 * major, minor and technical are the caller's version of this library, whose
 * major and minor numbers must match.  The remaining arguments name a remote
 * optimization service and must be NULL: no remote service is available.  On
 * failure *envP may still hold an environment that carries the error message
 * (VDLgeterrormsg); free it with VDLfreeenv. */
int VDLemptyenvadvinternal(VDLenv** envP, int apitype, int major, int minor, int technical,
                           const char* server, const char* router, const char* password,
                           const char* group, const char* accessid, const char* secret,
                           void* reserved);
int VDLstartenv(VDLenv* env);
int VDLfreeenv(VDLenv* env);
/* Every log line of the environment goes to logcallback (NULL removes it)
 * instead of the console; the log file still receives it. */
int VDLsetlogcallbackfuncenv(VDLenv* env, VDLlogcallback logcallback, void* usrdata);
/* Appends message unchanged (the caller supplies the line end) to the log. */
int VDLmsg(VDLenv* env, const char* message);
const char* VDLplatform(void);
int VDLisContainer(void);
/* Remote-service traffic counters; no remote service exists, so each reads
 * -1.0 (unset). */
int VDLgetcommstats(VDLenv* env, double* recvtime, double* recvbytes, double* recvmsgs, double* sendtime,
                    double* sendbytes, double* sendmsgs);

/* ---- parameters -------------------------------------------------------- */
#define VDL_PARAMTYPE_INT 1
#define VDL_PARAMTYPE_DBL 2
#define VDL_PARAMTYPE_STR 3
#define VDL_PARAMFLAG_SILENT 0x10u /* never listed among changed parameters */
#define VDL_PARAMFLAG_OPAQUE 0x20u /* a secret: never logged nor written to a file */
#define VDL_MAX_STRLEN 512

/* Names are matched ignoring letter case.  The type is 1, 2 or 3, or -1 for a
 * name that names no parameter. */
int VDLgetparamtype(VDLenv* env, const char* paramname);
int VDLgetparamflags(VDLenv* env, const char* paramname, unsigned int* flags);
int VDLgetnumparams(VDLenv* env); /* 0 for an invalid environment */
int VDLgetparamname(VDLenv* env, int index, const char** paramname);
int VDLgetintparaminfo(VDLenv* env, const char* paramname, int* value, int* minimum, int* maximum, int* defval);
/* Doubles at or beyond +-VDL_INFINITY stand for unbounded. */
int VDLgetdblparaminfo(VDLenv* env, const char* paramname, double* value, double* minimum, double* maximum,
                       double* defval);
/* value and defval, when not NULL, receive at most VDL_MAX_STRLEN bytes
 * including the terminating NUL; use VDLgetlongstrparam for longer values. */
int VDLgetstrparaminfo(VDLenv* env, const char* paramname, char* value, char* defval);
/* Copies at most size - 1 bytes of the value and a NUL into buffer; *length
 * receives the value's full length in bytes. */
int VDLgetlongstrparam(VDLenv* env, const char* paramname, char* buffer, int size, int* length);
int VDLsetintparam(VDLenv* env, const char* paramname, int value);
/* Infinities are accepted where the range is unbounded. */
int VDLsetdblparam(VDLenv* env, const char* paramname, double value);
int VDLsetstrparam(VDLenv* env, const char* paramname, const char* value);
int VDLresetparams(VDLenv* env);
/* Keeps the parameter at its current value while tuning. */
int VDLfixtuneparam(VDLenv* env, const char* paramname);
/* Parameter files: one "name value" pair per line; lines starting with '#'
 * and blank lines are ignored.  Reading sets all values or none. */
int VDLreadparams(VDLenv* env, const char* filename);
/* Writes the values that differ from their defaults; secret parameters are
 * never written. */
int VDLwriteparams(VDLenv* env, const char* filename);
/* The parameter's own spelling of its name and its help text, laid out from
 * the parameter table (NULL for a parameter without one); both stay valid for
 * the life of the process. */
int VDLgetparamhelp(VDLenv* env, const char* paramname, const char** name, const char** helptext);

/* ---- models ------------------------------------------------------------ */
/* A model keeps its own copy of the environment it was created on
 * (VDLgetenv), freed with the model.  Additions, deletions and attribute
 * changes queue until VDLupdatemodel; reads see the model as of the last
 * update.  Under the parameter UpdateMode 1, variables and linear constraints
 * added since the last update may already be referred to by their future
 * index (in rows, deletions and attribute writes). */
int VDLnewmodel(VDLenv* env, VDLmodel** modelP, const char* Pname, int numvars, const double* obj,
                const double* lb, const double* ub, const char* vtype, const char* const* varnames);
int VDLfreemodel(VDLmodel* model);
VDLenv* VDLgetenv(VDLmodel* model);
int VDLsetlogcallbackfunc(VDLmodel* model, VDLlogcallback cb, void* usrdata);
int VDLupdatemodel(VDLmodel* model);
/* Deletions take effect at the next update; indices refer to the numbering
 * before it. */
int VDLdelvars(VDLmodel* model, int numdel, const int* ind);
int VDLdelconstrs(VDLmodel* model, int numdel, const int* ind);
int VDLdelsos(VDLmodel* model, int numdel, const int* ind);
int VDLdelqconstrs(VDLmodel* model, int numdel, const int* ind);
int VDLdelgenconstrs(VDLmodel* model, int numdel, const int* ind);
/* *indexP is -1 when no element has that name. */
int VDLgetvarbyname(VDLmodel* model, const char* name, int* indexP);
int VDLgetconstrbyname(VDLmodel* model, const char* name, int* indexP);
/* The current solution as JSON text, released by the caller with VDLfree. */
int VDLgetjsonsolution(VDLmodel* model, char** buffP);
void VDLfree(void* ptr);

/* ---- attributes -------------------------------------------------------- */
/* Value types: 0 char, 1 int, 2 double, 3 string.  Element kinds: 0 model,
 * 1 variable, 2 linear constraint, 3 SOS, 4 quadratic constraint, 5 general
 * constraint.  Names are matched ignoring case. */
int VDLgetattrinfo(VDLmodel* model, const char* attrname, int* datatypeP, int* attrtypeP, int* settableP);
int VDLgetnumattributes(VDLmodel* model);
int VDLgetattrname(VDLmodel* model, int i, const char** attrnameP);
int VDLisattravailable(VDLmodel* model, const char* attrname);
int VDLprefetchattr(VDLmodel* model, const char* attrname);
int VDLgetintattr(VDLmodel* model, const char* attrname, int* valueP);
int VDLsetintattr(VDLmodel* model, const char* attrname, int newvalue);
int VDLgetdblattr(VDLmodel* model, const char* attrname, double* valueP);
int VDLsetdblattr(VDLmodel* model, const char* attrname, double newvalue);
int VDLgetstrattr(VDLmodel* model, const char* attrname, const char** valueP);
int VDLsetstrattr(VDLmodel* model, const char* attrname, const char* newvalue);
int VDLgetcharattrelement(VDLmodel* model, const char* attrname, int element, char* valueP);
int VDLsetcharattrelement(VDLmodel* model, const char* attrname, int element, char newvalue);
int VDLgetintattrelement(VDLmodel* model, const char* attrname, int element, int* valueP);
int VDLsetintattrelement(VDLmodel* model, const char* attrname, int element, int newvalue);
int VDLgetdblattrelement(VDLmodel* model, const char* attrname, int element, double* valueP);
int VDLsetdblattrelement(VDLmodel* model, const char* attrname, int element, double newvalue);
int VDLgetstrattrelement(VDLmodel* model, const char* attrname, int element, const char** valueP);
int VDLsetstrattrelement(VDLmodel* model, const char* attrname, int element, const char* newvalue);
int VDLgetcharattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, char* values);
int VDLsetcharattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const char* values);
int VDLgetintattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, int* values);
int VDLsetintattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const int* values);
int VDLgetdblattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, double* values);
int VDLsetdblattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const double* values);
int VDLgetstrattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const char** values);
int VDLsetstrattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const char* const* values);

/* ---- model building ---------------------------------------------------- */
/* Adding calls append after every existing element, in array order, and add
 * nothing when they fail.  NaN values are refused; infinite values are
 * stored as +-VDL_INFINITY.  Senses: '<', '>', '='.  Types: 'C', 'B', 'I',
 * 'S', 'N'.  Null names mean no name. */
int VDLaddvar(VDLmodel* model, int numnz, const int* vind, const double* vval, double obj, double lb, double ub,
              char vtype, const char* varname);
int VDLaddvars(VDLmodel* model, int numvars, int numnz, const int* vbeg, const int* vind, const double* vval,
               const double* obj, const double* lb, const double* ub, const char* vtype,
               const char* const* varnames);
int VDLaddconstr(VDLmodel* model, int numnz, const int* cind, const double* cval, char sense, double rhs,
                 const char* constrname);
int VDLaddrangeconstr(VDLmodel* model, int numnz, const int* cind, const double* cval, double lower, double upper,
                      const char* constrname);
int VDLaddqconstr(VDLmodel* model, int numlnz, const int* lind, const double* lval, int numqnz, const int* qrow,
                  const int* qcol, const double* qval, char sense, double rhs, const char* qcname);
/* Sparse-vector cleaning in place: duplicate indices are merged into their
 * first occurrence (coefficients summed), zero coefficients dropped, order
 * otherwise kept; *lenP is lowered accordingly.  VDLclean3 treats (i, j) and
 * (j, i) as the same term. */
int VDLclean2(int* lenP, int* ind, double* val);
int VDLclean3(int* lenP, int* ind0, int* ind1, double* val);

/* Objectives.  Each call replaces what it sets at the next update.
 * VDLsetobjective replaces objective 0, the model objective (attributes Obj
 * and ObjCon, the quadratic terms and every piecewise-linear term); sense 0
 * keeps ModelSense, 1 minimizes, -1 maximizes.  Duplicate linear terms add
 * up, and so do quadratic terms (i, j) and (j, i): a triple (i, j, v) stands
 * for v * x_i * x_j.  VDLsetobjectiven sets the linear objective `index` of a
 * multi-objective model (objective 0 included, whose quadratic and
 * piecewise-linear terms it removes), creating the objectives up to it; the
 * attributes ObjN, ObjNCon, ObjNPriority, ObjNWeight, ObjNRelTol, ObjNAbsTol
 * and ObjNName address the objective selected by the parameter ObjNumber. */
int VDLsetobjective(VDLmodel* model, int sense, double constant, int lnz, const int* lind, const double* lval,
                    int qnz, const int* qrow, const int* qcol, const double* qval);
int VDLsetobjectiven(VDLmodel* model, int index, int priority, double weight, double abstol, double reltol,
                     const char* name, double constant, int lnz, const int* lind, const double* lval);
/* The quadratic objective terms as of the last update, each pair once with
 * its smaller index first: *qnzP receives their number (the attribute
 * NumQNZs); non-null arrays receive the terms. */
int VDLgetq(VDLmodel* model, int* qnzP, int* qrow, int* qcol, double* qval);
/* A variable's piecewise-linear objective term: npts breakpoints (x, y), x
 * non-decreasing, finite, at least two; npts 0 removes the term.  The term
 * replaces the variable's coefficient in the objective (Obj becomes 0);
 * setting Obj (or ObjN of objective 0) or a new objective removes it.
 * Reading: *nptsP receives the count; non-null x and y receive the points. */
int VDLsetpwlobj(VDLmodel* model, int var, int npts, const double* x, const double* y);
int VDLgetpwlobj(VDLmodel* model, int var, int* nptsP, double* x, double* y);

/* SOS constraints (types 1 and 2): numsos sets, set i holding the members
 * ind[beg[i]] up to the next set's start (or nummembers), each with a weight
 * below VDL_INFINITY in absolute value (NaN and infinities are refused); a
 * variable and a weight appear at most once in a set.  VDLgetsos reads the
 * sets start .. start + len - 1 of the last update the same way: *nummembers
 * receives the member count, non-null arrays the data. */
int VDLaddsos(VDLmodel* model, int numsos, int nummembers, const int* types, const int* beg, const int* ind,
              const double* weight);
int VDLgetsos(VDLmodel* model, int* nummembers, int* types, int* beg, int* ind, double* weight, int start,
              int len);

/* General constraints.  Each adder appends one constraint, pending until the
 * next update (its index is then its position); a null name means none.
 *   MAX / MIN: resvar = max / min of the vars and the constant
 *     (+-VDL_INFINITY for none);  ABS: resvar = |argvar|;
 *   AND / OR: binary resvar = and / or of the binary vars;
 *   NORM: resvar = norm `which` (0, 1, 2 or VDL_INFINITY) of the vars;
 *   INDICATOR: binvar = binval (0 or 1) implies the linear row
 *     sum(val[k] * x[ind[k]]) sense rhs (duplicate terms add up).
 * The attribute GenConstrType gives the kind: 0 MAX, 1 MIN, 2 ABS, 3 AND,
 * 4 OR, 5 NORM, 6 INDICATOR.  When a variable is deleted it leaves the
 * constraints' variable lists; a constraint that loses its resultant,
 * argument or indicator variable keeps its place and name, but its data can
 * no longer be read. */
int VDLaddgenconstrMax(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars, double constant);
int VDLaddgenconstrMin(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars, double constant);
int VDLaddgenconstrAbs(VDLmodel* model, const char* name, int resvar, int argvar);
int VDLaddgenconstrAnd(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars);
int VDLaddgenconstrOr(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars);
int VDLaddgenconstrNorm(VDLmodel* model, const char* name, int resvar, int nvars, const int* vars, double which);
int VDLaddgenconstrIndicator(VDLmodel* model, const char* name, int binvar, int binval, int nvars, const int* ind,
                             const double* val, char sense, double rhs);
/* Constraints y = f(x) between two variables.  PWL: npts >= 2 finite
 * breakpoints with x never decreasing (a repeated x is a jump); the first and
 * last pieces continue beyond them.  Poly: plen >= 1 finite coefficients,
 * highest power first.  ExpA: base a > 0; LogA: base a > 0 and a != 1; Pow:
 * exponent a.  The options text steers the piecewise-linear approximation of
 * this one constraint: blank-separated Name=value items overriding the
 * parameters FuncPieces, FuncPieceLength, FuncPieceError and FuncPieceRatio;
 * an unknown name or a bad value is refused naming the option.  Null or
 * empty options: the model's parameters. */
int VDLaddgenconstrPWL(VDLmodel* model, const char* name, int xvar, int yvar, int npts, const double* xpts,
                       const double* ypts);
int VDLaddgenconstrPoly(VDLmodel* model, const char* name, int xvar, int yvar, int plen, const double* p,
                        const char* options);
int VDLaddgenconstrExp(VDLmodel* model, const char* name, int xvar, int yvar, const char* options);
int VDLaddgenconstrExpA(VDLmodel* model, const char* name, int xvar, int yvar, double a, const char* options);
int VDLaddgenconstrLog(VDLmodel* model, const char* name, int xvar, int yvar, const char* options);
int VDLaddgenconstrLogA(VDLmodel* model, const char* name, int xvar, int yvar, double a, const char* options);
int VDLaddgenconstrPow(VDLmodel* model, const char* name, int xvar, int yvar, double a, const char* options);
int VDLaddgenconstrSin(VDLmodel* model, const char* name, int xvar, int yvar, const char* options);
int VDLaddgenconstrCos(VDLmodel* model, const char* name, int xvar, int yvar, const char* options);
int VDLaddgenconstrTan(VDLmodel* model, const char* name, int xvar, int yvar, const char* options);
int VDLaddgenconstrLogistic(VDLmodel* model, const char* name, int xvar, int yvar, const char* options);
/* Readers of general constraint `id` of the last update; each refuses a
 * constraint of another kind.  Null outputs are skipped: a first call with
 * null arrays gives the counts. */
int VDLgetgenconstrMax(VDLmodel* model, int id, int* resvar, int* nvars, int* vars, double* constant);
int VDLgetgenconstrMin(VDLmodel* model, int id, int* resvar, int* nvars, int* vars, double* constant);
int VDLgetgenconstrAbs(VDLmodel* model, int id, int* resvar, int* argvar);
int VDLgetgenconstrAnd(VDLmodel* model, int id, int* resvar, int* nvars, int* vars);
int VDLgetgenconstrOr(VDLmodel* model, int id, int* resvar, int* nvars, int* vars);
int VDLgetgenconstrNorm(VDLmodel* model, int id, int* resvar, int* nvars, int* vars, double* which);
int VDLgetgenconstrIndicator(VDLmodel* model, int id, int* binvar, int* binval, int* nvars, int* ind, double* val,
                             char* sense, double* rhs);

/* ---- model queries ----------------------------------------------------- */
/* Reads see the model as of the last update: an element added since gives
 * VDL_ERROR_DATA_NOT_AVAILABLE.  Counts are written first by a call with null
 * arrays; a second call fills arrays of those sizes. */
/* The coefficient of variable var in linear constraint constr (0 when the
 * row does not hold the variable). */
int VDLgetcoeff(VDLmodel* model, int constr, int var, double* valP);
/* Sets cnt coefficients (row cind[k], column vind[k]) to val[k] at the next
 * update, in this order (a later change of the same entry wins; 0 removes
 * it).  Under UpdateMode 1 pending variables and rows may be named. */
int VDLchgcoeffs(VDLmodel* model, int cnt, const int* cind, const int* vind, const double* val);
/* The rows (columns) start .. start + len - 1: *numnzP receives the number of
 * entries, beg[i] the offset of the i-th row (column) in ind and val, which
 * receive the variable (constraint) positions and coefficients in position
 * order. */
/* The same with int counts and starts, for up to INT_MAX entries. */
int VDLgetconstrs(VDLmodel* model, int* numnzP, int* cbeg, int* cind, double* cval, int start, int len);
int VDLXgetconstrs(VDLmodel* model, size_t* numnzP, size_t* cbeg, int* cind, double* cval, int start, int len);
int VDLXgetvars(VDLmodel* model, size_t* numnzP, size_t* vbeg, int* vind, double* vval, int start, int len);
/* Quadratic constraint qc: its linear terms, then its quadratic triples
 * (qval[k] * x[qrow[k]] * x[qcol[k]]), as stored (duplicates merged). */
int VDLgetqconstr(VDLmodel* model, int qc, int* numlnzP, int* lind, double* lval, int* numqnzP, int* qrow,
                  int* qcol, double* qval);
/* Readers of the piecewise-linear, polynomial and function constraint kinds
 * (GENCONSTR_PWL .. GENCONSTR_LOGISTIC), as their adders stored them; a
 * constraint of another kind is refused as by every reader. */
int VDLgetgenconstrPWL(VDLmodel* model, int id, int* xvar, int* yvar, int* npts, double* xpts, double* ypts);
int VDLgetgenconstrPoly(VDLmodel* model, int id, int* xvar, int* yvar, int* plen, double* p);
int VDLgetgenconstrExp(VDLmodel* model, int id, int* xvar, int* yvar);
int VDLgetgenconstrExpA(VDLmodel* model, int id, int* xvar, int* yvar, double* a);
int VDLgetgenconstrLog(VDLmodel* model, int id, int* xvar, int* yvar);
int VDLgetgenconstrLogA(VDLmodel* model, int id, int* xvar, int* yvar, double* a);
int VDLgetgenconstrPow(VDLmodel* model, int id, int* xvar, int* yvar, double* a);
int VDLgetgenconstrSin(VDLmodel* model, int id, int* xvar, int* yvar);
int VDLgetgenconstrCos(VDLmodel* model, int id, int* xvar, int* yvar);
int VDLgetgenconstrTan(VDLmodel* model, int id, int* xvar, int* yvar);
int VDLgetgenconstrLogistic(VDLmodel* model, int id, int* xvar, int* yvar);

/* ---- solving ----------------------------------------------------------- */
/* Status codes, read as the attribute Status. */
#define VDL_LOADED 1
#define VDL_OPTIMAL 2
#define VDL_INFEASIBLE 3
#define VDL_INF_OR_UNBD 4
#define VDL_UNBOUNDED 5
#define VDL_CUTOFF 6
#define VDL_ITERATION_LIMIT 7
#define VDL_NODE_LIMIT 8
#define VDL_TIME_LIMIT 9
#define VDL_SOLUTION_LIMIT 10
#define VDL_INTERRUPTED 11
#define VDL_NUMERIC 12
#define VDL_SUBOPTIMAL 13
#define VDL_INPROGRESS 14
#define VDL_USER_OBJ_LIMIT 15
#define VDL_WORK_LIMIT 16
#define VDL_MEM_LIMIT 17

/* Solves the model as of the last update with HiGHS: LP, MILP (with
 * semi-continuous and semi-integer variables) and convex continuous QP.
 * Quadratic constraints, SOS and general constraints, several objectives and
 * integer variables with a quadratic objective are refused with
 * VDL_ERROR_NOT_SUPPORTED; a non-convex quadratic objective with
 * VDL_ERROR_Q_NOT_PSD.  Results are read as attributes.  Log lines and
 * callbacks run on the calling thread.  A second long call on a model that
 * is solving is refused with VDL_ERROR_OPTIMIZATION_IN_PROGRESS. */
int VDLoptimize(VDLmodel* model);
/* Stops a running solve of the model soon (status VDL_INTERRUPTED); safe from
 * any thread and from a callback. */
void VDLterminate(VDLmodel* model);
/* Later solves of the model stop on Ctrl-C (SIGINT) instead of passing it on
 * while they run. */
int VDLsetsignal(VDLmodel* model);
/* Drops the results of the last solve; clearall also drops the solve inputs
 * (Start, PStart, DStart, VBasis, CBasis). */
int VDLreset(VDLmodel* model, int clearall);
/* An irreducible inconsistent subsystem of an infeasible model of any class,
 * read through IISMinimal, IISLB, IISUB, IISConstr, IISQConstr, IISSOS and
 * IISGenConstr; the IIS...Force attributes include (1) or exclude (0)
 * elements.  A feasible model gives VDL_ERROR_IIS_NOT_INFEASIBLE; IISMinimal
 * is 0 when TimeLimit ended the search early. */
int VDLcomputeIIS(VDLmodel* model);
/* Tries a few settings of the library's parameters on the engine that solves
 * the model (HiGHS or SCIP) within TuneTimeLimit and keeps at
 * most TuneResults improving settings, best first (TuneResultCount);
 * VDLgettuneresult loads one into the model's environment. */
int VDLtunemodel(VDLmodel* model);
int VDLgettuneresult(VDLmodel* model, int i);
/* Per-solve environments, copies of the model's environment made on first
 * request and freed by the discard calls or with the model; null for a bad
 * model, a negative number, a multi-objective number past the model's
 * objectives, out of memory, or while another thread solves the model (whose
 * discard calls are refused with VDL_ERROR_OPTIMIZATION_IN_PROGRESS).  Their
 * parameters are stored; the HiGHS engine runs neither concurrent nor
 * multi-objective solves. */
VDLenv* VDLgetconcurrentenv(VDLmodel* model, int num);
int VDLdiscardconcurrentenvs(VDLmodel* model);
VDLenv* VDLgetmultiobjenv(VDLmodel* model, int num);
int VDLdiscardmultiobjenvs(VDLmodel* model);

/* ---- files ------------------------------------------------------------- */
/* The suffix of a file name decides its format, letter case ignored; model
 * and attribute files may add .gz or .bz2 for compression.
 *   model files      .mps .rew (MPS), .lp .rlp (LP); .rew and .rlp are
 *                    written with generic names (C0, R0, ...)
 *   attribute files  .sol (solution), .mst (MIP start), .hnt (hints),
 *                    .bas (basis), .ord (branching priorities), .attr
 *                    (stored attribute values), .json (JSON solution,
 *                    written only)
 *   parameter files  .prm (VDLreadparams, VDLwriteparams)
 * A file that cannot be read gives VDL_ERROR_FILE_READ with the file name and
 * line in the message and changes nothing. */
/* Reads a model file into a new model on env (as VDLnewmodel does); on
 * failure *modelP is NULL and the message is on env. */
int VDLreadmodel(VDLenv* env, const char* filename, VDLmodel** modelP);
/* Reads an attribute or parameter file into the model: the values read are
 * queued like attribute writes (solutions and MIP starts set Start).  Model
 * files are refused: read them with VDLreadmodel. */
int VDLread(VDLmodel* model, const char* filename);
/* Writes the model as of its last update, or its attribute values, or its
 * environment copy's parameters.  A model file keeps every element's name
 * (an unnamed element is written under its generic name) and reads back as
 * the same model; a name the format cannot hold, one that two variables or
 * two rows (linear, quadratic, general) share, or a model name the format
 * would cut gives VDL_ERROR_FILE_WRITE naming the element, and nothing is
 * written. */
int VDLwrite(VDLmodel* model, const char* filename);
/* 1 when the name denotes a model file (or an attribute file), else 0. */
int VDLismodelfile(const char* filename);
int VDLisattrfile(const char* filename);
/* An independent copy of the model in its present state, pending changes
 * included, with its own environment copy; NULL on failure (message on the
 * model). */
VDLmodel* VDLcopymodel(VDLmodel* model);

/* ---- derived models and feasibility relaxation ------------------------- */
/* Each derivation reads the model as of its last update and hands out a new,
 * independent model in *newP (with its own copy of the environment); the
 * model itself is not changed.  On failure *newP is NULL and the message is
 * on the model and also on the environment the model was made on. */
/* Integrality dropped (binaries keep [0, 1], semi-continuous variables take
 * the hull of 0 and their range); SOS and general constraints removed. */
int VDLrelaxmodel(VDLmodel* model, VDLmodel** newP);
/* Integer variables fixed at the current solution (rounded), semi-continuous
 * ones at 0 when they are 0: a continuous model whose solve gives duals.
 * Needs a solution when the model has discrete variables
 * (VDL_ERROR_DATA_NOT_AVAILABLE otherwise). */
int VDLfixmodel(VDLmodel* model, VDLmodel** newP);
/* HiGHS's presolve of the model (LP, MILP, convex QP); rows and columns keep
 * their names.  A model presolve proves infeasible or unbounded is refused. */
int VDLpresolvemodel(VDLmodel* model, VDLmodel** newP);
/* The LP dual: one variable per finite row side and per finite nonzero
 * bound, one row per primal variable; its optimum equals the primal's.  MIP
 * models are refused with VDL_ERROR_NOT_FOR_MIP, other non-LP models with
 * VDL_ERROR_NOT_SUPPORTED. */
int VDLdualmodel(VDLmodel* model, VDLmodel** newP);
/* The model without its objective (single and multiple objectives). */
int VDLfeasibility(VDLmodel* model, VDLmodel** newP);
/* Products of a binary variable with a binary or bounded variable, in the
 * objective and in quadratic constraints, replaced by a new variable and four
 * linear rows; a quadratic constraint left without quadratic terms becomes a
 * linear row.  Other products are kept. */
int VDLlinearizemodel(VDLmodel* model, VDLmodel** newP);
/* The scenario that the parameter ScenarioNumber selects, as a plain model:
 * the stored ScenN values replace bounds, objective and right-hand sides. */
int VDLsinglescenariomodel(VDLmodel* model, VDLmodel** newP);

/* Feasibility relaxation, in place: violation variables (and rows for
 * relaxed bounds) are added and the update applied at once.  Penalty arrays
 * hold NumVars (lbpen, ubpen) or NumConstrs (rhspen) entries, NULL for none;
 * a penalty of VDL_INFINITY or more leaves the bound or row as it is.
 * relaxobjtype: 0 sum of penalty x violation, 1 sum of penalty x violation
 * squared, 2 sum of penalties of violated bounds and rows (binaries with
 * indicator constraints).  minrelax 0 replaces the objective with the
 * penalty; otherwise the penalty is minimised first, then bounded by its
 * minimum in a new row (a quadratic constraint for type 1) under the
 * original objective, and *feasobjP receives that minimum (0 otherwise).
 * The model must have no pending changes. */
int VDLfeasrelax(VDLmodel* model, int relaxobjtype, int minrelax, const double* lbpen, const double* ubpen,
                 const double* rhspen, double* feasobjP);

/* ---- callbacks --------------------------------------------------------- */
/* Where codes and what codes of callback events. */
#define VDL_CB_POLLING 0
#define VDL_CB_PRESOLVE 1
#define VDL_CB_SIMPLEX 2
#define VDL_CB_MIP 3
#define VDL_CB_MIPSOL 4
#define VDL_CB_MIPNODE 5
#define VDL_CB_MESSAGE 6
#define VDL_CB_BARRIER 7
#define VDL_CB_MULTIOBJ 8
#define VDL_CB_IIS 9
#define VDL_CB_PRE_COLDEL 1000
#define VDL_CB_PRE_ROWDEL 1001
#define VDL_CB_SPX_ITRCNT 2000
#define VDL_CB_SPX_OBJVAL 2001
#define VDL_CB_MIP_OBJBST 3000
#define VDL_CB_MIP_OBJBND 3001
#define VDL_CB_MIP_NODCNT 3002
#define VDL_CB_MIP_SOLCNT 3003
#define VDL_CB_MIP_CUTCNT 3004
#define VDL_CB_MIP_NODLFT 3005
#define VDL_CB_MIP_ITRCNT 3006
#define VDL_CB_MIPSOL_SOL 4001
#define VDL_CB_MIPSOL_OBJ 4002
#define VDL_CB_MIPSOL_OBJBST 4003
#define VDL_CB_MIPSOL_OBJBND 4004
#define VDL_CB_MIPSOL_NODCNT 4005
#define VDL_CB_MIPSOL_SOLCNT 4006
#define VDL_CB_MIPNODE_STATUS 5001
#define VDL_CB_MIPNODE_REL 5002
#define VDL_CB_MIPNODE_OBJBST 5003
#define VDL_CB_MIPNODE_OBJBND 5004
#define VDL_CB_MIPNODE_NODCNT 5005
#define VDL_CB_MIPNODE_SOLCNT 5006
#define VDL_CB_MSG_STRING 6001
#define VDL_CB_RUNTIME 6002
#define VDL_CB_BARRIER_ITRCNT 7001
#define VDL_CB_BARRIER_PRIMOBJ 7002
#define VDL_CB_MULTIOBJ_OBJCNT 8001
#define VDL_CB_MULTIOBJ_SOLCNT 8002
#define VDL_CB_MULTIOBJ_SOL 8003
#define VDL_CB_IIS_CONSTRMIN 9001
#define VDL_CB_IIS_CONSTRMAX 9002
#define VDL_CB_IIS_CONSTRGUESS 9003
#define VDL_CB_IIS_BOUNDMIN 9004
#define VDL_CB_IIS_BOUNDMAX 9005
#define VDL_CB_IIS_BOUNDGUESS 9006

/* The callback runs on the thread that called VDLoptimize or VDLcomputeIIS,
 * with the model registered here; NULL removes it.  Events: POLLING (at most
 * every 50 ms at progress points), SIMPLEX, BARRIER, MIP, MIPSOL (each new
 * incumbent; with the SCIP engine each candidate solution, which lazy rows
 * may reject), MESSAGE (each log text) and IIS; with the SCIP engine also
 * PRESOLVE and MIPNODE (node relaxations); MULTIOBJ after each level of a
 * multi-objective solve.  A MIP solved with a callback or with
 * LazyConstraints=1 goes to SCIP when it can be loaded.  A non-zero result
 * stops the solve. */
int VDLsetcallbackfunc(VDLmodel* model, VDLcallback cb, void* usrdata);
/* Value type (1 int, 2 double, 3 text) and array flag of an item.  Callback
 * data is valid only during its event: afterwards every call taking it
 * fails with VDL_ERROR_CALLBACK. */
int VDLgetcbwhatinfo(void* cbdata, int what, int* typeP, int* sizeP);
/* Writes an int, a double, a text pointer, or NumVars doubles (vector items)
 * to resultP; items the engine does not report give
 * VDL_ERROR_DATA_NOT_AVAILABLE.  Objective values are in the model's sense
 * and scale. */
int VDLcbget(void* cbdata, int where, int what, void* resultP);
/* A heuristic solution (NumVars values, VDL_UNDEFINED for values not given,
 * which count as 0 with SCIP) for the engine to try when the event ends, in
 * MIP, MIPNODE and MIPSOL events.  *objvalP is its objective when complete
 * and feasible for the model's rows, else VDL_INFINITY. */
int VDLcbsolution(void* cbdata, const double* solution, double* objvalP);
/* A cut (MIPNODE events, SCIP engine) or a lazy row (MIPNODE and MIPSOL
 * events; SCIP engine, or HiGHS re-solving with the rows added), over the
 * model's columns.  VDL_ERROR_NOT_SUPPORTED where the running solve takes
 * none. */
int VDLcbcut(void* cbdata, int cutlen, const int* cutind, const double* cutval, char cutsense, double cutrhs);
int VDLcblazy(void* cbdata, int lazylen, const int* lazyind, const double* lazyval, char lazysense, double lazyrhs);
/* In a PRESOLVE event of the SCIP engine: presolve ends after the current
 * round.  VDL_ERROR_NOT_SUPPORTED elsewhere. */
int VDLcbproceed(void* cbdata);
/* Stops the pass of objective objnum of the running multi-objective solve;
 * the next level then runs from the best solution of the stopped one. */
int VDLcbstoponemultiobj(VDLmodel* model, void* cbdata, int objnum);

/* ---- batch jobs -------------------------------------------------------- */
#define VDL_BATCH_CREATED 1
#define VDL_BATCH_SUBMITTED 2
#define VDL_BATCH_ABORTED 3
#define VDL_BATCH_FAILED 4
#define VDL_BATCH_COMPLETED 5

/* Batch requests live in a batch store that every process of the machine
 * shares: an SQLite database file named by the QSManager parameter
 * ("sqlite:PATH"; by default batch.db under the user's data directory).
 * VDLoptimizebatch files the updated model as a SUBMITTED job under a new
 * batch ID (written to batchID, at most 512 bytes with the NUL) and returns
 * at once; vordal-batch-worker processes solve the jobs (one is started when
 * none serves the store).  Any process opens a job by its ID. */
int VDLoptimizebatch(VDLmodel* model, char* batchID);
int VDLgetbatch(VDLenv* env, const char* batchID, VDLbatch** batchP);
/* The batch handle's own environment (error messages of batch calls); freed
 * with the handle. */
VDLenv* VDLgetbatchenv(VDLbatch* batch);
int VDLfreebatch(VDLbatch* batch);
/* Flags: value type (1 int, 3 text) in the low four bits, 0x10 read-only. */
int VDLgetbatchattrflags(VDLbatch* batch, const char* attrname, int* flagsP);
int VDLgetbatchintattr(VDLbatch* batch, const char* attrname, int* valueP);
int VDLgetbatchstrattr(VDLbatch* batch, const char* attrname, const char** valueP);
int VDLgetnumbatchattributes(VDLenv* env);
int VDLgetbatchattrname(VDLenv* env, int i, const char** attrnameP);
/* Abort works on requests not yet completed (a running solve stops within a
 * second); retry resubmits an aborted or failed request; discard deletes a
 * request that is not running, model and solution included; update
 * refreshes the attribute values cached in the handle. */
int VDLabortbatch(VDLbatch* batch);
int VDLretrybatch(VDLbatch* batch);
int VDLdiscardbatch(VDLbatch* batch);
int VDLupdatebatch(VDLbatch* batch);
/* The solution as JSON text (VDLgetjsonsolution's layout), released by the
 * caller with VDLfree. */
int VDLgetbatchjsonsolution(VDLbatch* batch, char** jsonsolP);
int VDLwritebatchjsonsolution(VDLbatch* batch, const char* filename);

#ifdef __cplusplus
}
#endif

#endif /* VORDAL_H */
