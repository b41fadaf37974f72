// The table of interned names and cached objects (see cached.h).
//
// The module defines no free function: module.cpp keeps its one module
// object for the process and refuses a second initialisation, and the
// expression types and kernels that read this table can run until the
// interpreter ends.  The table's references therefore live as long as the
// module does, for the process; only a failed build gives them back.
#include "cached.h"

#include "core/pyref.h"

namespace cached {

namespace {

Names g_names;
Objects g_objects;
bool g_built = false;

PyObject* attributeOf(const char* module, const char* name) {
    const PyRef imported(PyImport_ImportModule(module));
    return imported.p ? PyObject_GetAttrString(imported.p, name) : nullptr;
}

// A slot of the table and how its entry is made.
struct Entry {
    PyObject** slot;
    PyObject* (*make)();
};

#define CACHED_NAME_ENTRY(field, text) {&g_names.field, [] { return PyUnicode_InternFromString(text); }},
#define CACHED_OBJECT_ENTRY(field, making) {&g_objects.field, []() -> PyObject* { return making; }},
const Entry kEntries[] = {CACHED_NAMES(CACHED_NAME_ENTRY) CACHED_OBJECTS(CACHED_OBJECT_ENTRY)};
#undef CACHED_NAME_ENTRY
#undef CACHED_OBJECT_ENTRY

}  // namespace

int build() {
    if (g_built) return 0;
    for (const Entry& e : kEntries) {
        if ((*e.slot = e.make())) continue;
        for (const Entry& made : kEntries) Py_CLEAR(*made.slot);
        return -1;
    }
    g_built = true;
    return 0;
}

const Names& names() { return g_names; }
const Objects& objects() { return g_objects; }

}  // namespace cached
