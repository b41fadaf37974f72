// The compact handle classes (see handletype.h), and
//   _bridge.compacthandleclass(cls, indexname) -> the compact class made
//       from the handle class `cls`, whose index attribute is `indexname`
//   _bridge.samestate(a, b) -> vars(a) == vars(b), without making them
#include "core/handletype.h"

#include <structmember.h>

#include <climits>
#include <cstddef>
#include <vector>

#include "core/bridge.h"
#include "core/positions.h"

namespace {

constexpr Py_ssize_t kNoIndex = PY_SSIZE_T_MIN;

// Until its dictionary is made, a handle's state is its two fields; a field
// that was never assigned is null.  The index is kept as index ^ kNoIndex,
// so that the zeroed memory of a new instance reads as no index.
struct Handle {
    PyObject_HEAD
    PyObject* cmodel;
    Py_ssize_t indexCode;
    PyObject* dict;  // once made, the whole state
    PyObject* weakrefs;

    bool hasIndex() const { return indexCode != 0; }
    Py_ssize_t index() const { return indexCode ^ kNoIndex; }
    void setIndex(Py_ssize_t value) { indexCode = value ^ kNoIndex; }
    void dropIndex() { indexCode = 0; }
};

Handle* asHandle(PyObject* o) { return reinterpret_cast<Handle*>(o); }

PyObject* getState(PyObject* o, PyObject*);

PyMethodDef kGetState = {"__getstate__", getState, METH_NOARGS, nullptr};

struct ClassInfo {
    PyTypeObject* cls;
    PyObject* indexName;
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
    bool ok() const { return cmodel && getattrHook && dict && getstate && getattribute && weakref; }
};

const Names& names() {
    static const Names made;
    return made;
}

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

// The state moved into the instance dictionary (made if need be), which
// holds it from then on.  False with an exception set.
bool toDict(PyObject* o, const ClassInfo& info) {
    Handle* h = asHandle(o);
    if (!h->dict && !(h->dict = PyDict_New())) return false;
    track(o);
    // An entry the dictionary holds already was stored past the fields
    // (object.__setattr__ writes the dictionary directly) and is the newer.
    if (h->cmodel) {
        if (!PyDict_SetDefault(h->dict, names().cmodel, h->cmodel)) return false;
        Py_CLEAR(h->cmodel);
    }
    if (h->hasIndex()) {
        PyObject* v = PyLong_FromSsize_t(h->index());
        const bool ok = v && PyDict_SetDefault(h->dict, info.indexName, v);
        Py_XDECREF(v);
        if (!ok) return false;
        h->dropIndex();
    }
    return true;
}

// 1 when the fields serve `o`: an instance of the compact class itself that
// has no dictionary.  Anything else is brought to its dictionary first: 0,
// or -1 with an exception set.
int fieldsServe(PyObject* o, const ClassInfo& info) {
    Handle* h = asHandle(o);
    if (Py_TYPE(o) == info.cls && !h->dict) return 1;
    return toDict(o, info) ? 0 : -1;
}

PyObject* fieldOrGeneric(PyObject* o, PyObject* name, const ClassInfo& info) {
    Handle* h = asHandle(o);
    const int fields = fieldsServe(o, info);
    if (fields < 0) return nullptr;
    if (fields) {
        if (h->cmodel && sameName(name, names().cmodel)) return Py_NewRef(h->cmodel);
        if (h->hasIndex() && sameName(name, info.indexName)) return PyLong_FromSsize_t(h->index());
    }
    // The state for copy and pickle, which the class's dictionary does not
    // list (a plain class has none of its own).
    if (sameName(name, names().getstate)) return PyCFunction_New(&kGetState, o);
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

PyObject* getattro(PyObject* o, PyObject* name) {
    PyObject* result = fieldOrGeneric(o, name, *compactBase(Py_TYPE(o)));
    // The class's __getattr__ hook, as Python runs it for a class with one
    // (a subclass's own slot runs it after this).
    if (result || Py_TYPE(o)->tp_getattro != getattro || !PyErr_ExceptionMatches(PyExc_AttributeError))
        return result;
    PyObject* hook = lookupInMro(Py_TYPE(o), names().getattrHook);
    if (!hook) return nullptr;
    PyErr_Clear();
    return callBound(hook, o, name);
}

// 1 when the value went into a field, 0 when it is for the dictionary, -1
// with an exception set.
int storeField(PyObject* o, PyObject* name, PyObject* value, const ClassInfo& info) {
    Handle* h = asHandle(o);
    const int fields = value ? fieldsServe(o, info) : 0;
    if (fields <= 0) return fields;
    if (sameName(name, names().cmodel)) {
        Py_XSETREF(h->cmodel, Py_NewRef(value));
        if (!cycleFree(value)) track(o);
        return 1;
    }
    if (!PyLong_CheckExact(value) || !sameName(name, info.indexName)) return 0;
    const Py_ssize_t index = PyLong_AsSsize_t(value);
    if ((index == -1 && PyErr_Occurred()) || index == kNoIndex) {
        PyErr_Clear();
        return 0;
    }
    h->setIndex(index);
    return 1;
}

PyObject* getDict(PyObject* o, void*) {
    if (!toDict(o, *compactBase(Py_TYPE(o)))) return nullptr;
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
    h->dropIndex();
    Py_XINCREF(value);
    if (value) track(o);
    PyObject* oldModel = h->cmodel;
    PyObject* oldDict = h->dict;
    h->cmodel = nullptr;
    h->dict = value;
    // Released last: their destructors may reach this handle again.
    Py_XDECREF(oldModel);
    Py_XDECREF(oldDict);
    return 0;
}

// The state a plain instance gives to copy and pickle: its dictionary, or
// None while it is empty.
PyObject* getState(PyObject* o, PyObject*) {
    Handle* h = asHandle(o);
    if (!h->dict && !h->cmodel && !h->hasIndex()) Py_RETURN_NONE;
    if (h->dict) {
        if (!toDict(o, *compactBase(Py_TYPE(o)))) return nullptr;
        if (PyDict_GET_SIZE(h->dict) == 0) Py_RETURN_NONE;
        return Py_NewRef(h->dict);
    }
    PyObject* state = PyDict_New();
    PyObject* index = h->hasIndex() ? PyLong_FromSsize_t(h->index()) : nullptr;
    bool ok = state && (!h->hasIndex() || index);
    if (ok && h->cmodel) ok = PyDict_SetItem(state, names().cmodel, h->cmodel) == 0;
    if (ok && index) ok = PyDict_SetItem(state, compactBase(Py_TYPE(o))->indexName, index) == 0;
    Py_XDECREF(index);
    if (!ok) Py_CLEAR(state);
    return state;
}

int traverse(PyObject* o, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(o));
    Py_VISIT(asHandle(o)->cmodel);
    Py_VISIT(asHandle(o)->dict);
    return 0;
}

int clear(PyObject* o) {
    Py_CLEAR(asHandle(o)->cmodel);
    Py_CLEAR(asHandle(o)->dict);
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
bool copyMembers(PyTypeObject* from, PyObject* to) {
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    const Names& n = names();
    while (PyDict_Next(from->tp_dict, &pos, &key, &value)) {
        if (sameName(key, n.dict) || sameName(key, n.weakref)) continue;
        const bool hook = sameName(key, n.getattrHook);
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
    if (!cls || !copyMembers(from, cls)) {
        Py_XDECREF(cls);
        Py_DECREF(indexName);
        return nullptr;
    }
    try {
        classes().push_back({reinterpret_cast<PyTypeObject*>(cls), indexName});
    } catch (const std::exception&) {
        Py_DECREF(cls);
        Py_DECREF(indexName);
        return PyErr_NoMemory();
    }
    Py_INCREF(cls);  // the list's reference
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
        const Handle* x = asHandle(a[0]);
        const Handle* y = asHandle(a[1]);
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

PyObject* handletype::getField(PyObject* handle, PyObject* name) {
    const ClassInfo* info = compactBase(Py_TYPE(handle));
    return info ? fieldOrGeneric(handle, name, *info) : PyObject_GenericGetAttr(handle, name);
}

bool handletype::getIndex(PyObject* handle, PyObject* name, long* out) {
    const ClassInfo* info = exactInfo(Py_TYPE(handle));
    const Handle* h = asHandle(handle);
    if (info && !h->dict && h->hasIndex() && sameName(name, info->indexName) && h->index() >= LONG_MIN &&
        h->index() <= LONG_MAX) {
        *out = static_cast<long>(h->index());
        return true;
    }
    PyObject* v = getField(handle, name);
    if (!v) return false;
    *out = PyLong_AsLong(v);
    Py_DECREF(v);
    return !(*out == -1 && PyErr_Occurred());
}

int handletype::setField(PyObject* handle, PyObject* name, PyObject* value) {
    const ClassInfo* info = compactBase(Py_TYPE(handle));
    if (!info) return PyObject_GenericSetAttr(handle, name, value);
    const int stored = storeField(handle, name, value, *info);
    if (stored) return stored > 0 ? 0 : -1;
    return toDict(handle, *info) ? PyObject_GenericSetAttr(handle, name, value) : -1;
}

int handletype::setIndex(PyObject* handle, PyObject* name, Py_ssize_t value) {
    const ClassInfo* info = exactInfo(Py_TYPE(handle));
    Handle* h = asHandle(handle);
    if (info && !h->dict && value != kNoIndex && sameName(name, info->indexName)) {
        h->setIndex(value);
        return 0;
    }
    PyObject* v = positions::get(value);
    const int rc = v ? setField(handle, name, v) : -1;
    Py_XDECREF(v);
    return rc;
}

bool handletype::isCompactClass(PyTypeObject* cls) { return exactInfo(cls) != nullptr; }

PyObject* handletype::make(PyTypeObject* cls, PyObject* cmodel, Py_ssize_t index) {
    Handle* h = PyObject_GC_New(Handle, cls);
    if (!h) return nullptr;
    h->cmodel = Py_NewRef(cmodel);
    h->setIndex(index);
    h->dict = nullptr;
    h->weakrefs = nullptr;
    PyObject* o = reinterpret_cast<PyObject*>(h);
    if (!cycleFree(cmodel)) track(o);
    return o;
}
