// The compact handle classes (see handletype.h), and
//   _bridge.compacthandleclass(cls, indexname) -> the compact class made
//       from the handle class `cls`, whose index attribute is `indexname`
//   _bridge.samestate(a, b) -> vars(a) == vars(b), without making them
#include "core/handletype.h"

#include <structmember.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/bridge.h"
#include "core/positions.h"

namespace {

constexpr Py_ssize_t kNoIndex = PY_SSIZE_T_MIN;

// What every instance of a handle class holds, as a plain instance does: the
// basic size a plain class's instances have, which copy and pickle check.
struct Handle {
    PyObject_HEAD
    PyObject* dict;
    PyObject* weakrefs;
};

// After the basic size, in the instances of a compact class itself (never in
// those of a subclass, which the interpreter allocates): the state until the
// dictionary is made.  A field never assigned is null; the index is kept as
// index ^ kNoIndex, so that zeroed memory reads as no index.
struct Fields {
    PyObject* cmodel;
    Py_ssize_t indexCode;

    bool hasIndex() const { return indexCode != 0; }
    bool empty() const { return !cmodel && !hasIndex(); }
    Py_ssize_t index() const { return indexCode ^ kNoIndex; }
    void setIndex(Py_ssize_t value) { indexCode = value ^ kNoIndex; }
    void dropIndex() { indexCode = 0; }
};

Handle* asHandle(PyObject* o) { return reinterpret_cast<Handle*>(o); }
Fields* fieldsOf(PyObject* o) { return reinterpret_cast<Fields*>(reinterpret_cast<char*>(o) + sizeof(Handle)); }

constexpr int kNumpyProbes = 5;

struct ClassInfo {
    PyTypeObject* cls;
    PyObject* indexName;
    PyObject* ownHook;  // the class statement's __getattr__, or null
    // The texts of the errors raised for NumPy's probes, made at first use,
    // and the _typename they were made with.
    mutable PyObject* refusals[kNumpyProbes];
    mutable PyObject* refusalsTypeName;
};

// The classes made by compacthandleclass, each held for the process: the
// module body makes five per start-up.
std::vector<ClassInfo>& classes() {
    static std::vector<ClassInfo> made;
    return made;
}

struct Names {
    PyObject* cmodel = PyUnicode_InternFromString("_cmodel");
    PyObject* getattrHook = PyUnicode_InternFromString("__getattr__");
    PyObject* dict = PyUnicode_InternFromString("__dict__");
    PyObject* getstate = PyUnicode_InternFromString("__getstate__");
    PyObject* getattribute = PyUnicode_InternFromString("__getattribute__");
    PyObject* weakref = PyUnicode_InternFromString("__weakref__");
    PyObject* typeName = PyUnicode_InternFromString("_typename");
    // What NumPy asks an operand of its scalars' and arrays' operators for.
    PyObject* numpyProbes[kNumpyProbes] = {
        PyUnicode_InternFromString("__array_ufunc__"),     PyUnicode_InternFromString("__array_priority__"),
        PyUnicode_InternFromString("__array_interface__"), PyUnicode_InternFromString("__array_struct__"),
        PyUnicode_InternFromString("__array__"),
    };
    bool ok() const {
        for (PyObject* probe : numpyProbes)
            if (!probe) return false;
        return cmodel && getattrHook && dict && getstate && getattribute && weakref && typeName;
    }
};

const Names& names() {
    static const Names made;
    return made;
}

// The class's information when `t` is a compact class itself, whose
// instances have fields; null for any other class, its subclasses included.
const ClassInfo* exactInfo(PyTypeObject* t) {
    const std::vector<ClassInfo>& made = classes();
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (it->cls == t) return &*it;
    return nullptr;
}

// The compact class `t` is or derives from; null for other classes.
const ClassInfo* compactBase(PyTypeObject* t) {
    for (; t; t = t->tp_base)
        if (const ClassInfo* info = exactInfo(t)) return info;
    return nullptr;
}

bool sameName(PyObject* name, PyObject* field) {
    return name == field || (PyUnicode_Check(name) && PyUnicode_GET_LENGTH(name) == PyUnicode_GET_LENGTH(field) &&
                             PyUnicode_Compare(name, field) == 0);
}

bool cycleFree(PyObject* value) { return value == Py_None || PyCapsule_CheckExact(value); }

void track(PyObject* o) {
    if (!PyObject_GC_IsTracked(o)) PyObject_GC_Track(o);
}

// The dictionary made if need be, and, for an instance with fields, the
// state moved into it, which holds it from then on.  False with an
// exception set.
bool toDict(PyObject* o) {
    Handle* h = asHandle(o);
    if (!h->dict && !(h->dict = PyDict_New())) return false;
    track(o);
    const ClassInfo* info = exactInfo(Py_TYPE(o));
    if (!info) return true;
    Fields* f = fieldsOf(o);
    // An entry the dictionary holds already was stored past the fields
    // (object.__setattr__ writes the dictionary directly) and is the newer.
    if (f->cmodel) {
        if (!PyDict_SetDefault(h->dict, names().cmodel, f->cmodel)) return false;
        Py_CLEAR(f->cmodel);
    }
    if (f->hasIndex()) {
        PyObject* v = PyLong_FromSsize_t(f->index());
        const bool ok = v && PyDict_SetDefault(h->dict, info->indexName, v);
        Py_XDECREF(v);
        if (!ok) return false;
        f->dropIndex();
    }
    return true;
}

// The fields of `o` when they hold its state: an instance of a compact class
// itself that has no dictionary.  Null otherwise, after moving what the
// fields still hold into a dictionary made past them (null with an
// exception set when that fails).
Fields* servingFields(PyObject* o) {
    if (!exactInfo(Py_TYPE(o))) return nullptr;
    Fields* f = fieldsOf(o);
    if (!asHandle(o)->dict) return f;
    if (!f->empty()) toDict(o);
    return nullptr;
}

// The attribute `name` as a plain instance's dictionary gives it, past the
// class's __getattr__ hook.
PyObject* fieldOrGeneric(PyObject* o, PyObject* name) {
    if (Fields* f = servingFields(o)) {
        const ClassInfo& info = *exactInfo(Py_TYPE(o));
        if (f->cmodel && sameName(name, names().cmodel)) return Py_NewRef(f->cmodel);
        if (f->hasIndex() && sameName(name, info.indexName)) return PyLong_FromSsize_t(f->index());
        // Copy and pickle read the state from the dictionary.
        if (sameName(name, names().getstate) && !toDict(o)) return nullptr;
    } else if (PyErr_Occurred()) {
        return nullptr;
    }
    return PyObject_GenericGetAttr(o, name);
}

// The class attribute `name` as the type's lookup finds it: the first
// dictionary along the method resolution order holding it.  (From Python
// 3.12 on, object and the other static built-in types keep theirs out of
// tp_dict; none of them defines the hooks looked up here.)  Borrowed
// reference, or null (with no exception set when it is not there).
PyObject* lookupInMro(PyTypeObject* t, PyObject* name) {
    PyObject* mro = t->tp_mro;
    for (Py_ssize_t i = 0; mro && i < PyTuple_GET_SIZE(mro); ++i) {
        PyObject* dict = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro, i))->tp_dict;
        PyObject* found = dict ? PyDict_GetItemWithError(dict, name) : nullptr;
        if (found || PyErr_Occurred()) return found;
    }
    return nullptr;
}

// The class attribute `attr` bound to `o` (as Python binds a method) and
// called with `arg`.  New reference, or null with an exception set.
PyObject* callBound(PyObject* attr, PyObject* o, PyObject* arg) {
    Py_INCREF(attr);  // the call may drop the class's reference
    descrgetfunc bind = Py_TYPE(attr)->tp_descr_get;
    PyObject* bound = bind ? bind(attr, o, reinterpret_cast<PyObject*>(Py_TYPE(o))) : Py_NewRef(attr);
    Py_DECREF(attr);
    if (!bound) return nullptr;
    PyObject* result = PyObject_CallOneArg(bound, arg);
    Py_DECREF(bound);
    return result;
}

// The position of `name` among NumPy's probes, or -1 (at once for a name
// that does not start as "__a" and is shorter than the shortest probe, as
// the handles' own names are).
int numpyProbe(PyObject* name) {
    if (!PyUnicode_Check(name) || PyUnicode_GET_LENGTH(name) < 9 || PyUnicode_READ_CHAR(name, 2) != 'a') return -1;
    const Names& n = names();
    for (int k = 0; k < kNumpyProbes; ++k)
        if (sameName(name, n.numpyProbes[k])) return k;
    return -1;
}

// NumPy asks each operand of an operator with one of its scalars for several
// attributes (dropping the errors) before it falls back to its generic path;
// on a handle each miss ran the class's __getattr__ hook and built two
// errors, ten times the cost of the operation itself.  While the instance
// has no dictionary, its class has no such attribute and the hook is the
// class statement's own, the error the hook raises for a private name is
// raised directly: "'vordalpy.<_typename>' object has no attribute
// '<name>'" (_typename read as the hook reads it, the text kept while it
// reads the same).  True with the error (or a failure) set; false where the
// general path answers.
bool refusedNumpyProbe(PyObject* o, PyObject* name) {
    const int probe = numpyProbe(name);
    PyTypeObject* t = Py_TYPE(o);
    const ClassInfo* found = probe < 0 ? nullptr : exactInfo(t);
    if (!found || asHandle(o)->dict || lookupInMro(t, name) || PyErr_Occurred() ||
        lookupInMro(t, names().getattrHook) != found->ownHook)
        return PyErr_Occurred() != nullptr;
    PyObject* typeName = PyObject_GetAttr(o, names().typeName);
    if (!typeName) return true;
    // The property ran Python code, which may have made another class and
    // moved the table: its entry is looked up again.
    const ClassInfo& info = *exactInfo(t);
    const int same = info.refusalsTypeName ? PyObject_RichCompareBool(typeName, info.refusalsTypeName, Py_EQ) : 0;
    if (same < 0) {
        Py_DECREF(typeName);
        return true;
    }
    if (!same) {
        for (PyObject*& kept : info.refusals) Py_CLEAR(kept);
        Py_XSETREF(info.refusalsTypeName, Py_NewRef(typeName));
    }
    if (!info.refusals[probe])
        info.refusals[probe] = PyUnicode_FromFormat("'vordalpy.%S' object has no attribute '%U'", typeName, name);
    Py_DECREF(typeName);
    if (!info.refusals[probe]) return true;
    PyErr_SetObject(PyExc_AttributeError, info.refusals[probe]);
    return true;
}

// The attribute slot of a compact class: its instances' fields, then the
// ordinary lookup, then the class's __getattr__ hook, as Python runs it for
// a class with one.
PyObject* getattro(PyObject* o, PyObject* name) {
    if (refusedNumpyProbe(o, name)) return nullptr;
    PyObject* result = fieldOrGeneric(o, name);
    if (result || !PyErr_ExceptionMatches(PyExc_AttributeError)) return result;
    PyObject* hook = lookupInMro(Py_TYPE(o), names().getattrHook);
    if (!hook) return nullptr;
    PyErr_Clear();
    return callBound(hook, o, name);
}

// 1 when the value went into a field, 0 when it is for the dictionary, -1
// with an exception set.
int storeField(PyObject* o, PyObject* name, PyObject* value) {
    Fields* f = value ? servingFields(o) : nullptr;
    if (!f) return PyErr_Occurred() ? -1 : 0;
    if (sameName(name, names().cmodel)) {
        Py_XSETREF(f->cmodel, Py_NewRef(value));
        if (!cycleFree(value)) track(o);
        return 1;
    }
    if (!PyLong_CheckExact(value) || !sameName(name, exactInfo(Py_TYPE(o))->indexName)) return 0;
    const Py_ssize_t index = PyLong_AsSsize_t(value);
    if ((index == -1 && PyErr_Occurred()) || index == kNoIndex) {
        PyErr_Clear();
        return 0;
    }
    f->setIndex(index);
    return 1;
}

PyObject* getDict(PyObject* o, void*) {
    if (!toDict(o)) return nullptr;
    return Py_NewRef(asHandle(o)->dict);
}

// Assigning a dictionary replaces the whole state; deleting it empties the
// state, as for a plain instance.
int setDict(PyObject* o, PyObject* value, void*) {
    if (value && !PyDict_Check(value)) {
        PyErr_Format(PyExc_TypeError, "__dict__ must be set to a dictionary, not a '%.200s'",
                     Py_TYPE(value)->tp_name);
        return -1;
    }
    Handle* h = asHandle(o);
    PyObject* oldModel = nullptr;
    if (exactInfo(Py_TYPE(o))) {
        Fields* f = fieldsOf(o);
        f->dropIndex();
        oldModel = f->cmodel;
        f->cmodel = nullptr;
    }
    Py_XINCREF(value);
    if (value) track(o);
    PyObject* oldDict = h->dict;
    h->dict = value;
    // Released last: their destructors may reach this handle again.
    Py_XDECREF(oldModel);
    Py_XDECREF(oldDict);
    return 0;
}

int traverse(PyObject* o, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(o));
    Py_VISIT(asHandle(o)->dict);
    if (exactInfo(Py_TYPE(o))) Py_VISIT(fieldsOf(o)->cmodel);
    return 0;
}

int clear(PyObject* o) {
    Py_CLEAR(asHandle(o)->dict);
    if (exactInfo(Py_TYPE(o))) Py_CLEAR(fieldsOf(o)->cmodel);
    return 0;
}

// Under the trashcan: handles chained through their model entries free
// one after the other instead of recursing once per link.
void dealloc(PyObject* o) {
    PyTypeObject* t = Py_TYPE(o);
    PyObject_GC_UnTrack(o);
    Py_TRASHCAN_BEGIN(o, dealloc)
    if (asHandle(o)->weakrefs) PyObject_ClearWeakRefs(o);
    clear(o);
    t->tp_free(o);
    Py_DECREF(t);
    Py_TRASHCAN_END
}

// A new instance of the compact class `t` with its fields, zeroed and
// outside the collector.
PyObject* allocate(PyTypeObject* t) {
#if PY_VERSION_HEX >= 0x030C0000
    return PyUnstable_Object_GC_NewWithExtraData(t, sizeof(Fields));
#else
    // The interpreter has no call that allocates past the basic size before
    // 3.12: the size is raised for the one allocation, with the collector
    // held off so that no Python code runs while it is.
    const int collecting = PyGC_Disable();
    t->tp_basicsize += static_cast<Py_ssize_t>(sizeof(Fields));
    PyObject* o = _PyObject_GC_New(t);
    t->tp_basicsize -= static_cast<Py_ssize_t>(sizeof(Fields));
    if (collecting) PyGC_Enable();
    if (o) std::memset(reinterpret_cast<char*>(o) + sizeof(PyObject), 0, sizeof(Handle) + sizeof(Fields) - sizeof(PyObject));
    return o;
#endif
}

PyObject* allocSlot(PyTypeObject* t, Py_ssize_t) { return allocate(t); }

// The class's own deallocator function: an instance of a compact class has
// fields that one of a subclass lacks, so the interpreter, seeing the two
// classes free their instances differently, refuses to switch an instance
// between them (__class__ assignment).
void freeSlot(void* p) { PyObject_GC_Del(p); }

PyGetSetDef kGetSet[] = {
    {"__dict__", getDict, setDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMemberDef kMembers[] = {
    {"__weaklistoffset__", T_PYSSIZET, offsetof(Handle, weakrefs), READONLY, nullptr},
    {"__dictoffset__", T_PYSSIZET, offsetof(Handle, dict), READONLY, nullptr},
    {"__weakref__", T_OBJECT, offsetof(Handle, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// The members of the class statement move over as they are; __getattr__
// goes into the dictionary without taking the attribute slot, which reads
// the fields and runs it on a miss.  (__setattr__ takes its slot: stores
// from Python code go to the dictionary, as the class's own code says.)
bool copyMembers(PyTypeObject* from, PyObject* to, PyObject** ownHook) {
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    const Names& n = names();
    while (PyDict_Next(from->tp_dict, &pos, &key, &value)) {
        if (sameName(key, n.dict) || sameName(key, n.weakref)) continue;
        const bool hook = sameName(key, n.getattrHook);
        if (hook) *ownHook = value;
        const int rc = hook ? PyDict_SetItem(reinterpret_cast<PyTypeObject*>(to)->tp_dict, key, value)
                            : PyObject_SetAttr(to, key, value);
        if (rc < 0) return false;
    }
    // The slot stays; the class's dictionary lists only the class
    // statement's members, as a plain class's does.
    if (PyDict_DelItem(reinterpret_cast<PyTypeObject*>(to)->tp_dict, n.getattribute) < 0) return false;
    PyType_Modified(reinterpret_cast<PyTypeObject*>(to));
    return true;
}

PyObject* compactHandleClass(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (n != 2 || !PyType_Check(a[0]) || !PyUnicode_Check(a[1])) {
        PyErr_SetString(PyExc_TypeError, "compacthandleclass(cls, indexname) needs a class and a name");
        return nullptr;
    }
    if (!names().ok()) return PyErr_Occurred() ? nullptr : PyErr_NoMemory();
    auto* from = reinterpret_cast<PyTypeObject*>(a[0]);
    PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},   {Py_tp_traverse, reinterpret_cast<void*>(traverse)},
        {Py_tp_clear, reinterpret_cast<void*>(clear)},       {Py_tp_getattro, reinterpret_cast<void*>(getattro)},
        {Py_tp_getset, kGetSet},                             {Py_tp_members, kMembers},
        {Py_tp_alloc, reinterpret_cast<void*>(allocSlot)},   {Py_tp_free, reinterpret_cast<void*>(freeSlot)},
        {0, nullptr},
    };
    // Made under a dotted name, as the spec form wants, then given the class
    // statement's own name, which error messages show.
    PyObject* dotted = PyUnicode_FromFormat("vordalpy.%s", from->tp_name);
    const char* specName = dotted ? PyUnicode_AsUTF8(dotted) : nullptr;
    PyType_Spec spec = {specName, static_cast<int>(sizeof(Handle)), 0,
                        Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC, slots};
    PyObject* cls = specName ? PyType_FromSpec(&spec) : nullptr;
    PyObject* plainName = cls ? PyObject_GetAttrString(a[0], "__name__") : nullptr;
    if (cls && (!plainName || PyObject_SetAttrString(cls, "__name__", plainName) < 0)) Py_CLEAR(cls);
    Py_XDECREF(plainName);
    // Python before 3.12 keeps the spec's name as the class's C name until
    // __name__ replaces it.
    Py_XDECREF(dotted);
    PyObject* indexName = Py_NewRef(a[1]);
    PyUnicode_InternInPlace(&indexName);
    PyObject* ownHook = nullptr;
    if (!cls || !copyMembers(from, cls, &ownHook)) {
        Py_XDECREF(cls);
        Py_DECREF(indexName);
        return nullptr;
    }
    try {
        classes().push_back({reinterpret_cast<PyTypeObject*>(cls), indexName, ownHook, {}, nullptr});
    } catch (const std::exception&) {
        Py_DECREF(cls);
        Py_DECREF(indexName);
        return PyErr_NoMemory();
    }
    Py_INCREF(cls);  // the list's reference
    Py_XINCREF(ownHook);
    return cls;
}

// 1 when a's field holds the same as b's (both empty counts), 0 when not,
// -1 with an exception set.
int sameEntry(PyObject* a, PyObject* b) {
    if (!a || !b) return a == b;
    return PyObject_RichCompareBool(a, b, Py_EQ);
}

// samestate(a, b) -> whether the two handles' instance dictionaries are
// equal, read from the fields where both have them, so that comparing
// handles makes no dictionaries.
PyObject* sameState(PyObject*, PyObject* const* a, Py_ssize_t n) {
    if (n != 2) {
        PyErr_SetString(PyExc_TypeError, "samestate(a, b) takes two handles");
        return nullptr;
    }
    const ClassInfo* infoA = exactInfo(Py_TYPE(a[0]));
    const ClassInfo* infoB = exactInfo(Py_TYPE(a[1]));
    if (infoA && infoB && infoA->indexName == infoB->indexName && !asHandle(a[0])->dict && !asHandle(a[1])->dict) {
        const Fields* x = fieldsOf(a[0]);
        const Fields* y = fieldsOf(a[1]);
        if (x->indexCode != y->indexCode) Py_RETURN_FALSE;
        const int same = sameEntry(x->cmodel, y->cmodel);
        if (same < 0) return nullptr;
        return PyBool_FromLong(same);
    }
    PyObject* dictA = PyObject_GetAttr(a[0], names().dict);
    PyObject* dictB = dictA ? PyObject_GetAttr(a[1], names().dict) : nullptr;
    PyObject* result = dictB ? PyObject_RichCompare(dictA, dictB, Py_EQ) : nullptr;
    Py_XDECREF(dictA);
    Py_XDECREF(dictB);
    return result;
}

PyMethodDef kMethods[] = {
    {"samestate", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(sameState)), METH_FASTCALL, nullptr},
    {"compacthandleclass", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(compactHandleClass)),
     METH_FASTCALL, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

BridgeFunctions registered(kMethods);

}  // namespace

PyObject* handletype::getField(PyObject* handle, PyObject* name) { return fieldOrGeneric(handle, name); }

bool handletype::getIndex(PyObject* handle, PyObject* name, long* out) {
    const ClassInfo* info = exactInfo(Py_TYPE(handle));
    const Fields* f = info && !asHandle(handle)->dict ? fieldsOf(handle) : nullptr;
    if (f && f->hasIndex() && sameName(name, info->indexName) && f->index() >= LONG_MIN && f->index() <= LONG_MAX) {
        *out = static_cast<long>(f->index());
        return true;
    }
    PyObject* v = getField(handle, name);
    if (!v) return false;
    *out = PyLong_AsLong(v);
    Py_DECREF(v);
    return !(*out == -1 && PyErr_Occurred());
}

int handletype::setField(PyObject* handle, PyObject* name, PyObject* value) {
    if (!compactBase(Py_TYPE(handle))) return PyObject_GenericSetAttr(handle, name, value);
    const int stored = storeField(handle, name, value);
    if (stored) return stored > 0 ? 0 : -1;
    return toDict(handle) ? PyObject_GenericSetAttr(handle, name, value) : -1;
}

int handletype::setIndex(PyObject* handle, PyObject* name, Py_ssize_t value) {
    const ClassInfo* info = exactInfo(Py_TYPE(handle));
    if (info && !asHandle(handle)->dict && value != kNoIndex && sameName(name, info->indexName)) {
        fieldsOf(handle)->setIndex(value);
        return 0;
    }
    PyObject* v = positions::get(value);
    const int rc = v ? setField(handle, name, v) : -1;
    Py_XDECREF(v);
    return rc;
}

bool handletype::isCompactClass(PyTypeObject* cls) { return exactInfo(cls) != nullptr; }

PyObject* handletype::make(PyTypeObject* cls, PyObject* cmodel, Py_ssize_t index) {
    PyObject* o = allocate(cls);
    if (!o) return nullptr;
    Fields* f = fieldsOf(o);
    f->cmodel = Py_NewRef(cmodel);
    f->setIndex(index);
    if (!cycleFree(cmodel)) track(o);
    return o;
}
