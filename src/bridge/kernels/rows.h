// Sparse arrays for the library's adding calls, filled from expressions and
// element handles in one pass.
//
// Every element read here must belong to the model being built (its _cmodel
// is the model's capsule) and have a position (an index code of 0 or more,
// or a pending removal); otherwise the reader raises
// VordalError(ERROR_NOT_IN_MODEL, "Variable not in model") or "Constraint not
// in model" before anything reaches the library.
#pragma once
#include <Python.h>

#include <exception>
#include <vector>

#include "expr/expr.h"
#include "core/pyref.h"
#include "vordal.h"

namespace rows {

using Ref = PyRef;

// The model a building call works on: the Model object (the owner of error
// messages), its shared capsule and the library model.
struct Target {
    PyObject* owner = nullptr;   // borrowed: an argument of the call
    PyObject* cmodel = nullptr;  // strong
    VDLmodel* model = nullptr;
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() { Py_XDECREF(cmodel); }
    // Reads owner._cmodel; a released capsule raises.
    bool load(PyObject* modelObject);
    // 0 stays quiet; any other library code raises VordalError(code, owner).
    bool check(int rc) const;
};

// Column (or row) indices and coefficients of a sparse vector.
struct Terms {
    std::vector<int> ind;
    std::vector<double> val;
    int count() const { return static_cast<int>(ind.size()); }
    void reserve(size_t n) {
        ind.reserve(n);
        val.reserve(n);
    }
};

// Quadratic triples: val * x[row] * x[col].
struct QuadTerms {
    std::vector<int> row, col;
    std::vector<double> val;
    int count() const { return static_cast<int>(val.size()); }
};

// The handle classes whose index a reader resolves.
enum class Element { Var, Constr };

// Resolves element handles of one model to their positions.  Instances of the
// exact handle class are read straight from their index attribute (what
// __cindex__ computes); any other object goes through its own __cindex__().
class IndexReader {
public:
    // `code` is the errno of the refusal (the callback methods raise 0).
    IndexReader(PyObject* cmodel, Element kind, long code = VDL_ERROR_NOT_IN_MODEL);
    // False when the handle class is missing from the module namespace.
    bool ready() const { return cls_ != nullptr; }
    // The handle's position; -1 with an exception set when it has none in
    // this model or cannot be read.
    int index(PyObject* handle) const;

private:
    bool rawIndex(PyObject* handle, long* out) const;
    bool owned(PyObject* handle) const;

    PyObject* cmodel_;  // borrowed: the caller holds the model
    PyObject* cls_;     // borrowed from the module namespace
    PyObject* indexName_;
    const char* message_;
    long code_;
};

// Appends sign * coeff * var for every term of a flat LinExpr, in term order.
bool appendLinear(const IndexReader& vars, LinExprObject* e, double sign, Terms& out);
// Appends coeff * var.
bool appendTerm(const IndexReader& vars, PyObject* var, double coeff, Terms& out);
// Appends the quadratic terms of a flat QuadExpr (its linear part excluded).
bool appendQuadratic(const IndexReader& vars, QuadExprObject* q, QuadTerms& out);

// The name as a NUL-terminated byte string that lives as long as `holder`:
// a text as UTF-8, bytes or a bytearray as they are, anything else refused.
bool loadName(PyObject* name, Ref& holder, const char** out);

// Merges duplicate indices and drops zeros, as the library's cleaning calls do.
void clean(Terms& t);
void clean(QuadTerms& t);

// A number as a double: the float protocol (float(o)) or a plain
// PyFloat_AsDouble conversion (no text parsing).
bool floatValue(PyObject* o, double* out);
bool doubleValue(PyObject* o, double* out);

// Runs a kernel's body: arrays that cannot be allocated (std::bad_alloc, or
// std::length_error for a size no vector can hold) raise
// VordalError(ERROR_OUT_OF_MEMORY) instead of leaving through C.
template <class Body>
PyObject* guarded(Body&& body) {
    try {
        return body();
    } catch (const std::exception&) {
        return expr::raiseVordal(VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    }
}

}  // namespace rows
