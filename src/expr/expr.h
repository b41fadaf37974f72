// The native expression objects LinExpr and QuadExpr as the rest of the C++
// code sees them: their field layout and the shared machinery that reads,
// checks and builds them.
//
// Readers outside the two types call flatLinExpr / flatQuadExpr first: they
// run the object's own _flatten and check the field invariants, so the lists
// can then be read with PyList_GET_ITEM up to their (equal) sizes.
#pragma once
#include <Python.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "cached.h"
#include "expr/exprtypes.h"

// LinExpr: constant + sum(coeffs[i] * vars[i]) + value of cont.
struct LinExprObject {
    PyObject_HEAD
    double constant;   // _constant
    PyObject* coeffs;  // _coeffs: list (None only before __init__)
    PyObject* vars;    // _vars: list of Var, parallel to coeffs
    PyObject* cont;    // _continue: LinExpr or None
};

// QuadExpr: linear part + sum(coeffs[i] * vars1[i] * vars2[i]) + value of cont.
struct QuadExprObject {
    PyObject_HEAD
    PyObject* linexpr;  // __linexpr: the owned LinExpr (None only before __init__)
    PyObject* coeffs;   // _coeffs: list
    PyObject* vars1;    // _vars1: list of Var
    PyObject* vars2;    // _vars2: list of Var
    PyObject* cont;     // _continue: QuadExpr or None
};

namespace expr {

inline LinExprObject* asLin(PyObject* o) { return reinterpret_cast<LinExprObject*>(o); }
inline QuadExprObject* asQuad(PyObject* o) { return reinterpret_cast<QuadExprObject*>(o); }
inline bool isLinExpr(PyObject* o) { return PyObject_TypeCheck(o, linExprType()); }
inline bool isQuadExpr(PyObject* o) { return PyObject_TypeCheck(o, quadExprType()); }

// ---- field invariants -------------------------------------------------------

// 0 when the term lists are lists of equal length (and a QuadExpr holds a
// LinExpr); otherwise -1 with TypeError (fields not set up) or ValueError
// (lists of different length).
int checkLin(PyObject* e);
int checkQuad(PyObject* e);

// Strong references to the nodes of a continuation chain, front first.
struct Chain {
    std::vector<PyObject*> nodes;
    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain();
};
// Collects the nodes that `first` starts, as the continuation of `front`:
// -1 with ValueError when the chain reaches `front` or any node twice (it
// would never end), TypeError when a link is not of front's kind.
int collectChain(PyObject* front, PyObject* first, Chain& chain);

// Runs the object's own _flatten (by name for subclasses) and checks the
// fields; null with an exception set on failure.
LinExprObject* flatLinExpr(PyObject* e);
QuadExprObject* flatQuadExpr(PyObject* e);

// ---- pickling (expr/pickle.cpp) ----------------------------------------------

PyObject* linReduce(PyObject* self, PyObject*);
PyObject* linSetState(PyObject* self, PyObject* state);
PyObject* quadReduce(PyObject* self, PyObject*);
PyObject* quadSetState(PyObject* self, PyObject* state);

// ---- building ---------------------------------------------------------------

PyObject* newLinExpr();                // empty flat LinExpr, base type
PyObject* makeLinExpr(PyObject* arg);  // LinExpr(arg), base type
PyObject* copyLinExpr(PyObject* src);  // LinExpr(src), base type
// LinExpr(coeff, var) for a float object coeff and a variable var, base type.
PyObject* termLinExpr(PyObject* coeff, PyObject* var);
PyObject* copyQuadExpr(PyObject* src); // QuadExpr(src), base type

// left + right, the + operators: NotImplemented when an operand fails the
// operand gate; a new empty front whose continuation is the sum once the sum
// holds 200 terms of its own.
PyObject* linExprSum(PyObject* left, PyObject* right);
PyObject* quadExprSum(PyObject* left, PyObject* right);

// ---- operators (expr/ops.cpp) --------------------------------------------------

// The operand gate of the two-operand operators: a Var, a LinExpr, for the
// QuadExpr operators also a QuadExpr, or a number. 1 passes, 0 fails, -1 error.
enum class ExprKind { Lin, Quad };
int admits(ExprKind kind, PyObject* operand);
// The gate on the right operand, then on the left one.
int admitsBoth(ExprKind kind, PyObject* left, PyObject* right);

PyNumberMethods* linExprNumberMethods();
PyNumberMethods* quadExprNumberMethods();
// <=, >= and == make pending constraints; !=, < and > raise.
PyObject* compareExpr(PyObject* self, PyObject* other, int op);
// The method forms __radd__, __rsub__ and __rmul__ (never used by operator
// dispatch; they replace the slot wrappers of those names).
PyObject* reflectedAdd(PyObject* self, PyObject* other);
PyObject* reflectedSubtract(PyObject* self, PyObject* other);
PyObject* reflectedMultiply(PyObject* self, PyObject* other);

// ---- pending constraints (expr/tempconstr.cpp) ---------------------------------

// Records the module's own TempConstr class and its constructor (at start-up).
int recordTempConstr(PyObject* cls);
// cls(lhs, sense, rhs): the constructor's result, made directly for plain
// scalar operands of the recorded class.
PyObject* newTempConstr(PyObject* cls, PyObject* lhs, PyObject* sense, PyObject* rhs);

// ---- variable operators (expr/varops.cpp) --------------------------------------

// Gives the handle class `var` native forms of its +, -, * and comparison
// operators; its Python methods stay in place and keep the same meaning.
int installVarOperators(PyObject* var);
#define EXPR_REFLECTED_METHODS                                            \
    {"__radd__", expr::reflectedAdd, METH_O | METH_COEXIST, nullptr},      \
    {"__rsub__", expr::reflectedSubtract, METH_O | METH_COEXIST, nullptr}, \
    {"__rmul__", expr::reflectedMultiply, METH_O | METH_COEXIST, nullptr},

// ---- the types' own methods, by name on subclass instances -------------------
// Each is the method of that name; on an instance of a Python subclass it is
// looked up on the object so that overrides take effect.

int linFlatten(PyObject* e);
int linClear(PyObject* e);
int linAdd(PyObject* e, PyObject* arg, PyObject* mult);  // mult may be null: 1.0
// e += term when e is exactly a LinExpr and term exactly a flat LinExpr of one
// term with a float coefficient (a number times a variable): 1 when added,
// 0 when the operands are not such (nothing done), -1 on error.
int linAddFloatTerm(PyObject* e, PyObject* term);
int linAddConstant(PyObject* e, PyObject* constant);
int linAddTerms(PyObject* e, PyObject* coeffs, PyObject* vars);
int linMul(PyObject* e, PyObject* factor);
int linNormalize(PyObject* e);
int linRemove(PyObject* e, PyObject* which);
PyObject* linValue(PyObject* e);
PyObject* linText(PyObject* e);
int quadFlatten(PyObject* q);
int quadClear(PyObject* q);
int quadAdd(PyObject* q, PyObject* arg, PyObject* mult);
int quadMul(PyObject* q, PyObject* factor);
PyObject* quadText(PyObject* q);

// ---- services shared by both types -----------------------------------------

// The module-level name as bound now (borrowed), or null without an error
// while the module has none.
PyObject* moduleName(PyObject* name);

// isinstance(o, Var) with the module's current Var class (false while the
// module has none); -1 with an exception when the test itself fails.
int isVar(PyObject* o);
// True when float(o) succeeds; never raises.
bool isScalar(PyObject* o);
// Sets VordalError(code, message); always returns null.
PyObject* raiseVordal(long code, const char* message);
PyObject* raiseVordalObj(long code, PyObject* message);  // steals message
PyObject* invalidArgument(const char* message);            // code 10003
// -1 after invalidArgument(message), for int-returning callers.
int refuse(const char* message);

// A new list with the same items (a copy that Python code cannot disturb).
inline PyObject* snapshot(PyObject* list) { return PyList_GetSlice(list, 0, PY_SSIZE_T_MAX); }
// a * b as Python computes it (C arithmetic for two floats).
PyObject* multiply(PyObject* a, PyObject* b);
// New list of mult * c for each c of list.
PyObject* scaledList(PyObject* mult, PyObject* list);
// Appends items (lists) to lists, all or nothing.
int extendAll(std::initializer_list<std::pair<PyObject*, PyObject*>> targets);
// Appends one item to each list, all or nothing.
int appendAll(std::initializer_list<std::pair<PyObject*, PyObject*>> targets);
// a + b as Python computes it (C arithmetic for two floats).
PyObject* plus(PyObject* a, PyObject* b);
// Merges terms with equal keys: each later coefficient is added to the first
// term of its key and set to 0. coeffs is a private copy, changed in place.
int mergeEqualKeys(PyObject* coeffs, PyObject* keys);
// keep[i] = (coeffs[i] != 0), as Python compares (NaN is kept).
int nonZeroMask(PyObject* coeffs, std::vector<char>& keep);
// Replaces each field by a new list of the source's items where keep is set;
// all lists are built before any field changes.
int replaceBySelection(std::initializer_list<std::pair<PyObject**, PyObject*>> targets,
                       const std::vector<char>& keep);
// Deletes position `which` (Python indexing) from every list, all or none:
// IndexError when it is out of range.
int deleteAt(PyObject* which, std::initializer_list<PyObject*> lists);
// Replaces *field by value (a new reference, stolen).
void replaceField(PyObject** field, PyObject* value);

// Appends piece (stolen; null means failure) to the list of text pieces.
bool appendPiece(PyObject* pieces, PyObject* piece);

// Pieces of the printed text: "" for a coefficient equal to 1, else
// str(c) + " "; and the variable's name, or its repr() while it is not placed.
PyObject* coeffText(PyObject* c);
PyObject* varText(PyObject* var);
// var.sameAs(other) as a truth value; -1 on error.
int sameVar(PyObject* var, PyObject* other);
// The variable's solution value x as a double; -1.0 with an exception set.
double solutionValue(PyObject* var);

// self.name(*args) with the result dropped: 0, or -1 with an exception.
int callVoid(PyObject* self, PyObject* name, std::initializer_list<PyObject*> args = {});
// self.name(*args): a new reference or null.
PyObject* callMethod(PyObject* self, PyObject* name, std::initializer_list<PyObject*> args = {});
// builtins.print(text)
int printText(PyObject* text);
// Fixed-point text of a number with six decimals (Python's format "f").
PyObject* fixedText(double value);

// ---- the two types' shared plumbing -------------------------------------------

// None after a successful step, null after a failed one.
PyObject* noneOr(int rc);
// A new object of `type` (a subclass marked abstract is refused by object's
// allocator, as for any class), fields still zeroed.
PyObject* allocateObject(PyTypeObject* type);
// Runs a subclass's finalizer before release if it has not run; false when
// the object was resurrected and must not be released.
bool finalizeBeforeRelease(PyObject* self);

// Fills in and readies one of the two native types.
struct TypeSlots {
    const char* name;
    Py_ssize_t size;
    traverseproc traverse;
    inquiry clear;
    destructor dealloc;
    newfunc allocate;
    initproc init;
    reprfunc repr;
    reprfunc str;
    PyMethodDef* methods;
    PyNumberMethods* number;
};
int readyType(PyTypeObject* type, const TypeSlots& slots);

// Calls the method `name` on instances of subclasses (so overrides take
// effect) and the native function on the exact type.
template <class Native, class... Args>
int dispatch(PyTypeObject* exact, PyObject* self, PyObject* name, Native native, Args... args) {
    if (Py_TYPE(self) == exact) return native(self, args...);
    return callVoid(self, name, {args...});
}

// Documentation texts in the module's layout: headings indented four
// blanks, their lines six, a blank line between sections.
#define EXPR_DOC_HEAD(routine, purpose) "\n    ROUTINE:\n      " routine "\n\n    PURPOSE:\n      " purpose "\n\n"
#define EXPR_DOC_EXAMPLE(lines) "    EXAMPLE:\n" lines "\n    "

// Argument parsing for METH_FASTCALL | METH_KEYWORDS methods: fills out[i]
// (borrowed) for each name, leaving null where an optional one is absent.
int parseArgs(const char* function, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
              std::initializer_list<const char*> names, Py_ssize_t required, PyObject** out);

// The module's interned names and cached objects.
using cached::names;
using cached::objects;

}  // namespace expr
