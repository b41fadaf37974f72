// The module's table of interned names and cached objects, shared by the
// expression types and the bridge kernels.
//
// cached::build() makes every entry once, at module start-up, and fails the
// import with the Python error set when one cannot be made; from then on the
// entries are read as they are, without checks.  The table holds a strong
// reference to each entry and keeps it for the process, as the module itself
// is kept (see cached.cpp).
#pragma once
#include <Python.h>

// X(field, text): an interned name.
#define CACHED_NAMES(X)                                                                                            \
    /* element handles and the Model object's own fields */                                                        \
    X(cmodel, "_cmodel")                                                                                           \
    X(colno, "_colno")                                                                                             \
    X(rowno, "_rowno")                                                                                             \
    X(sosno, "_sosno")                                                                                             \
    X(qconstrno, "_qconstrno")                                                                                     \
    X(genconstrno, "_genconstrno")                                                                                 \
    X(cindex, "__cindex__")                                                                                        \
    X(modelVars, "_Model__vars")                                                                                   \
    X(modelConstrs, "_Model__constrs")                                                                             \
    X(modelUpdateMode, "_Model__updatemode")                                                                       \
    X(modelDelVars, "_Model__delvars")                                                                             \
    X(modelDelConstrs, "_Model__delconstrs")                                                                       \
    X(lhs, "_lhs")                                                                                                 \
    X(sense, "_sense")                                                                                             \
    X(rhs, "_rhs")                                                                                                 \
    X(coeffs, "_coeffs")                                                                                           \
    X(constrs, "_constrs")                                                                                         \
    X(tupledictPositions, "_tupledict__pos")                                                                       \
    /* names the module body binds */                                                                              \
    X(var, "Var")                                                                                                  \
    X(constr, "Constr")                                                                                            \
    X(column, "Column")                                                                                            \
    X(tempConstr, "TempConstr")                                                                                    \
    X(tupledict, "tupledict")                                                                                      \
    X(mvar, "MVar")                                                                                                \
    X(mlinexpr, "MLinExpr")                                                                                        \
    X(mquadexpr, "MQuadExpr")                                                                                      \
    X(quicksum, "quicksum")                                                                                        \
    X(vdl, "VDL")                                                                                                  \
    X(vordalError, "VordalError")                                                                                  \
    X(extractVarlikeCindex, "_extract_varlike_cindex")                                                             \
    /* methods and attributes called or read */                                                                    \
    X(flatten, "_flatten")                                                                                         \
    X(clear, "clear")                                                                                              \
    X(add, "add")                                                                                                  \
    X(addConstant, "addConstant")                                                                                  \
    X(addTerms, "addTerms")                                                                                        \
    X(addConstr, "addConstr")                                                                                      \
    X(mul, "_mul")                                                                                                 \
    X(normalize, "_normalize")                                                                                     \
    X(remove, "remove")                                                                                            \
    X(getValue, "getValue")                                                                                        \
    X(asprettystring, "_asprettystring")                                                                           \
    X(safename, "_safename")                                                                                       \
    X(sameAs, "sameAs")                                                                                            \
    X(x, "x")                                                                                                      \
    X(dict, "__dict__")                                                                                            \
    X(init, "__init__")                                                                                            \
    X(update, "update")                                                                                            \
    X(get, "get")                                                                                                  \
    X(values, "values")                                                                                            \
    X(flat, "flat")                                                                                                \
    X(sum, "sum")                                                                                                  \
    X(axis, "axis")                                                                                                \
    X(lessEqual, "LESS_EQUAL")                                                                                     \
    X(greaterEqual, "GREATER_EQUAL")                                                                               \
    X(equal, "EQUAL")                                                                                              \
    /* texts compared with or joined by */                                                                         \
    X(underscore, "_")                                                                                             \
    X(comma, ",")

// X(field, how it is made): an object other than a name (made in cached.cpp).
#define CACHED_OBJECTS(X)                                                                                          \
    X(emptyTuple, PyTuple_New(0))                                                                                  \
    X(emptyText, PyUnicode_FromString(""))                                                                         \
    X(blank, PyUnicode_FromString(" "))                                                                            \
    X(zero, PyFloat_FromDouble(0.0))                                                                               \
    X(one, PyFloat_FromDouble(1.0))                                                                                \
    X(minusOneFloat, PyFloat_FromDouble(-1.0))              /* the multiplier of -= */                             \
    X(minusOne, PyLong_FromLong(-1))                        /* of "-1 * right" and "e * -1" */                     \
    X(two, PyLong_FromLong(2))                              /* the one exponent ** accepts */                      \
    X(nameKeyword, Py_BuildValue("(s)", "name"))            /* keyword names of a vectorcall */                    \
    X(iterable, attributeOf("collections.abc", "Iterable")) /* imported by the module body too */

namespace cached {

// Turns one list entry into one struct member and drops the text: X(cmodel, "_cmodel") becomes
// PyObject* cmodel. The same list is expanded again in cached.cpp, where the entry becomes the
// address of that member paired with a function that interns "_cmodel". Both expansions come from
// one list, so a name added there gets its member and its build step together, and neither can be
// forgotten. The field must be a valid and unique C++ identifier, while the text is free to be
// anything, such as "," for comma.
#define CACHED_NAMES_FIELD(field, text) PyObject* field;
// Each member is the text of a name, not the thing it names: names().mvar is the string "MVar",
// which isMVar looks up in the module whenever it is called, so a later rebinding is seen.
// Interning gives one shared object per text, which lets dictionary lookups usually match by
// pointer before comparing characters. Private attributes are spelled in their mangled form, as in
// "_Model__vars", because Python mangles __vars only in source compiled inside the class, not in
// strings passed from C++. The members are bare pointers, so copying the struct would add no
// references.
struct Names {
    CACHED_NAMES(CACHED_NAMES_FIELD)
};
#undef CACHED_NAMES_FIELD

// Drops the making expression, which matters here: attributeOf exists only inside cached.cpp, yet
// the list can be expanded in every file that includes this header because the unused argument
// disappears before the compiler sees it. X(zero, PyFloat_FromDouble(0.0)) thus leaves just
// PyObject* zero. Commas within an expression, as in Py_BuildValue("(s)", "name"), are protected
// by its parentheses and do not split the macro argument; an expression with a bare comma at the
// top level would not expand.
#define CACHED_OBJECTS_FIELD(field, making) PyObject* field;
// These members are the objects themselves, fixed when the table is built. -1 is held twice
// because the type carries into Python arithmetic: minusOne times 2 gives the int -2,
// minusOneFloat times 2 the float -2.0, so one cannot replace the other unnoticed. nameKeyword is
// the tuple ("name",), since a vectorcall takes its keyword names as a tuple; with two positional
// arguments the value for name is then args[2]. iterable needs an import, which may fail; build()
// then clears the entries already made, the names included, and reports -1.
struct Objects {
    CACHED_OBJECTS(CACHED_OBJECTS_FIELD)
};
#undef CACHED_OBJECTS_FIELD

// Makes the table, once; 0, or -1 with the error set and nothing kept.
int build();

// The entries, borrowed; only after build() succeeded.
const Names& names();
// Both accessors return a reference to the one table, so a read costs no reference counting. A
// caller that stores an entry or returns it to Python must take its own reference first, and must
// not release the borrowed one, because that would use up the reference the table relies on for
// the rest of the process. Before build() has run, and again after it has failed, the members are
// null. The const covers the pointers, not the objects: a member cannot be reassigned through it,
// but can be passed straight to API calls that take a PyObject*.
const Objects& objects();

}  // namespace cached
