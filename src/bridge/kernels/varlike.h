// Column indices of the variable arguments of the adders: a Var of the model
// is read directly, anything else (a one-element MVar, or an object to be
// refused) goes through the module's _extract_varlike_cindex, so that the
// messages are the module's own.
#pragma once
#include <Python.h>

#include "bridge/kernels/rows.h"

namespace varlike {

class Resolver {
public:
    // Resolves for the model of `t` (whose owner the caller holds).
    explicit Resolver(const rows::Target& t) : vars_(t.cmodel, rows::Element::Var), model_(t.owner) {}
    bool ready() const { return vars_.ready(); }
    // The column of `entry`; -1 with an exception set when it has none.
    int index(PyObject* entry) const;
    // The column of a one-element MVar (entry known to be one).
    int matrixIndex(PyObject* entry) const;

private:
    rows::IndexReader vars_;
    PyObject* model_;
};

// Whether `o` is an instance of the module's MVar: 1, 0, or -1 with an
// exception set.
int isMVar(PyObject* o);

// None stands for the empty name or options text; anything else as
// rows::loadName takes it.
bool loadOptionalName(PyObject* name, rows::Ref& holder, const char** out);

}  // namespace varlike
