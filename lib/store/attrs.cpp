// The attribute accessors: information, listing, and scalar, element and
// list reads and writes, all driven by the attribute table.  Reads see the
// model as of the last update; writes are checked at once and queued for the
// next update.
#include "store/attrs.h"

#include <climits>
#include <cstring>

#include "store/errors.h"
#include "store/objective.h"

namespace vdl {
namespace {

// Indexed by the numeric value of AttrType in resolve's type-mismatch message, so the order here
// must follow that enum.
const char* kTypeNames[] = {"char", "int", "double", "string"};

// Resolves a name for a call that wants value type `type` on elements of the
// model (element == false) or of one element kind (element == true).
int resolve(VDLmodel* model, const char* name, AttrType type, bool element, const AttrDef** out) {
    if (int rc = checkModel(model)) return rc;
    if (!name) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No attribute name given");
    // Runs for setters as well as getters, and before the lookup, so handedOut is emptied even
    // when the name then proves unknown. VDLisattravailable does not come through here and leaves
    // it uncleared.
    model->state->handedOut.clear();
    const int id = attrId(name);
    if (id < 0) return fail(model, VDL_ERROR_UNKNOWN_ATTRIBUTE, "Unknown attribute '%s'", name);
    const AttrDef& a = attrDef(id);
    // Both sides are booleans: the call's expectation against the table's kind. A scalar call on
    // an element attribute gives false != true and fails, and so does the reverse.
    if (element != (a.kind != ElemKind::Model)) {
        if (element)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Attribute '%s' is a model attribute, not an element attribute",
                        a.name);
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Attribute '%s' is a %s attribute, not a model attribute",
                    a.name, kindNoun(a.kind));
    }
    // Types must match exactly, with no widening: VDLgetdblattr on an Int attribute fails rather
    // than converting.
    if (a.type != type)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Attribute '%s' is of type %s, not %s", a.name,
                    kTypeNames[static_cast<int>(a.type)], kTypeNames[static_cast<int>(type)]);
    *out = &a;
    return 0;
}

// Reads must name an element as of the last update.
int checkReadIndex(VDLmodel* model, const AttrDef& a, int index) {
    // Three outcomes. With count 5 and total 7, index 4 is readable, index 6 exists but waits for
    // the update and gets its own error code, and index 7 or -1 falls through to checkIndex for
    // the ordinary index error.
    const ModelState& s = *model->state;
    const size_t count = s.kind(a.kind).count;
    if (index >= 0 && static_cast<size_t>(index) < count) return 0;
    if (index >= 0 && static_cast<size_t>(index) < s.total(a.kind))
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE,
                    "Attribute '%s' of %s %d is not available before the next model update", a.name,
                    kindNoun(a.kind), index);
    return checkIndex(model, a.kind, index, count);
}

// Checks and normalises one value to be written to `element` (-1: the model).
int checkValue(VDLmodel* model, const AttrDef& a, int element, double& num) {
    // num is a reference because Double values are rewritten in place; the caller must queue the
    // normalised value, not the one passed in. String writes carry no num entries, so queueWrite
    // never calls this for them.
    switch (a.type) {
        case AttrType::Double:
            // NaN has to be caught before the range check: it compares false with everything, so a
            // check written as comparisons could let it through.
            if (std::isnan(num))
                return fail(model, VDL_ERROR_INVALID_ARGUMENT, "NaN is not a valid value of attribute '%s'", a.name);
            num = clampInfinity(num);
            break;
        case AttrType::Char: {
            const char c = static_cast<char>(num);
            // The explicit test for a zero character is needed because strchr also matches the
            // terminating zero of legalChars and would accept it as legal.
            if (a.legalChars && (!c || !std::strchr(a.legalChars, c)))
                return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid value '%c' of attribute '%s' (use one of %s)",
                            c ? c : '?', a.name, a.legalChars);
            // Returns directly, so a Char attribute is checked against legalChars alone and
            // a.check is not consulted.
            return 0;
        }
        case AttrType::Int:
        case AttrType::String: break;
    }
    // Sees Double values after clamping, so the predicate must accept the clamped infinities
    // wherever infinite values are legal.
    if (a.check && !a.check(num)) {
        if (element < 0)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid value %.17g of attribute '%s'", num, a.name);
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid value %.17g of attribute '%s' of %s %d", num, a.name,
                    kindNoun(a.kind), element);
    }
    return 0;
}

// Common part of every write: settable, indices, values; then one queued edit.
struct Write {
    // Parallel arrays: index has one entry per value, -1 for the model. Only one of num and str is
    // filled, depending on the value type; the other stays empty.
    std::vector<int> index;
    std::vector<double> num;
    std::vector<std::string> str;
};

// Every check comes before the push, so one bad index or value in a list rejects the whole list
// and leaves pendingEdits as it was. On success the contents of w are moved into the queued edit,
// so the caller must not use w afterwards.
int queueWrite(VDLmodel* model, const AttrDef& a, Write& w) {
    ModelState& s = *model->state;
    if (!a.settable) return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Attribute '%s' cannot be set", a.name);
    if (a.kind != ElemKind::Model) {
        // Writes are bounded by referable, not by the count that checkReadIndex uses, so the
        // indices accepted for writing and for reading can differ.
        const size_t limit = s.referable(a.kind);
        for (int i : w.index)
            if (int rc = checkIndex(model, a.kind, i, limit)) return rc;
    }
    for (size_t k = 0; k < w.num.size(); ++k)
        if (int rc = checkValue(model, a, k < w.index.size() ? w.index[k] : -1, w.num[k])) return rc;
    // The objective is resolved now and captured by value, so the edit keeps the target selected
    // at the time of the call even if the selection changes before the edit is applied.
    int objective = -1;
    if (a.applyObjective)
        if (int rc = selectedObjective(model, a, true, &objective)) return rc;
    return guarded(model, [&] {
        // Recovers the table position by pointer subtraction, which is valid only while attrDef
        // returns references into one contiguous array. The edit stores this id and looks the
        // definition up again when it runs.
        const int id = static_cast<int>(&a - &attrDef(0));
        s.pendingEdits.push_back([id, objective, w = std::move(w)](ModelState& st) {
            const AttrDef& def = attrDef(id);
            static const std::string kEmpty;
            // Entries are applied in list order, so when an index is repeated the later entry is
            // applied last. An empty list still queues an edit, whose loop does nothing.
            for (size_t k = 0; k < w.index.size(); ++k) {
                const double num = w.num.empty() ? 0.0 : w.num[k];
                // With kEmpty as a named string, both branches are lvalues of the same type and
                // str binds without a copy.
                const std::string& str = w.str.empty() ? kEmpty : w.str[k];
                if (def.applyObjective) {
                    def.applyObjective(st, objective, w.index[k], num, str);
                } else {
                    def.apply(st, def, w.index[k], num, str);
                }
            }
        });
        // Set only after the push has succeeded. This function only ever raises the flag; a later
        // write that keeps the solution does not lower it.
        if (!a.keepsSolution) s.editsTouchSolution = true;
        return 0;
    });
}

// Reads one value of any type; ints are range-checked.
int readOne(VDLmodel* model, const AttrDef& a, int index, double& num, const char*& str) {
    // Defaults for both outputs, so a reader need only fill the one that fits its type.
    num = 0.0;
    str = "";
    if (int rc = a.read(model, a, index, num, str)) return rc;
    // Int values travel as double, so a large count such as 3000000000 arrives intact and is
    // reported here instead of overflowing in the cast in convert. INT_MIN and INT_MAX themselves
    // pass.
    if (a.type == AttrType::Int && (num < INT_MIN || num > INT_MAX))
        return fail(model, VDL_ERROR_EXCEED_2B_NONZEROS, "Value of attribute '%s' exceeds the int range", a.name);
    return 0;
}

// The branch must be resolved at compile time, since a cast from double to a pointer would not
// compile. Strings are passed on as the reader's own pointer, without a copy.
template <typename V>
V convert(double num, const char* str) {
    if constexpr (std::is_same_v<V, const char*>) {
        return str;
    } else {
        return static_cast<V>(num);
    }
}

// Anything other than char, int or double maps to String, so a new value type needs its own line
// here or it will be treated as text.
template <typename V>
constexpr AttrType typeOf() {
    if constexpr (std::is_same_v<V, char>) return AttrType::Char;
    if constexpr (std::is_same_v<V, int>) return AttrType::Int;
    if constexpr (std::is_same_v<V, double>) return AttrType::Double;
    return AttrType::String;
}

// The value outputs hold after a failed read. Strings get "" because V{} would be a null pointer,
// which callers could not print or compare.
template <typename V>
V safeValue() {
    if constexpr (std::is_same_v<V, const char*>) {
        return "";
    } else {
        return V{};
    }
}

template <typename V>
int getScalar(VDLmodel* model, const char* name, V* valueP) {
    // Written before any check, so every failure below leaves a defined value. A null valueP is
    // accepted: the read still runs and its return code is still reported.
    if (valueP) *valueP = safeValue<V>();
    const AttrDef* a = nullptr;
    if (int rc = resolve(model, name, typeOf<V>(), false, &a)) return rc;
    double num;
    const char* str;
    if (int rc = readOne(model, *a, -1, num, str)) return rc;
    if (valueP) *valueP = convert<V>(num, str);
    return 0;
}

template <typename V>
int getElements(VDLmodel* model, const char* name, int len, const int* ind, V* values) {
    // Runs before len is validated; a negative len simply makes no passes and is left to
    // checkCount.
    for (int k = 0; values && k < len; ++k) values[k] = safeValue<V>();
    const AttrDef* a = nullptr;
    if (int rc = resolve(model, name, typeOf<V>(), true, &a)) return rc;
    if (int rc = checkCount(model, len, "elements")) return rc;
    // Null arrays are fine for an empty list, which succeeds without reading anything.
    if (len > 0 && (!ind || !values)) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No index or value array given");
    // All indices are checked before the first read, so a bad index anywhere leaves the output at
    // its safe values.
    for (int k = 0; k < len; ++k)
        if (int rc = checkReadIndex(model, *a, ind[k])) return rc;
    for (int k = 0; k < len; ++k) {
        double num;
        const char* str;
        if (int rc = readOne(model, *a, ind[k], num, str)) {
            // Undoes a partial result. If the read at k = 2 of 4 fails, entries 0 and 1 are reset
            // here, while 2 and 3 still hold the safe values from the start.
            for (int j = 0; j < k; ++j) values[j] = safeValue<V>();
            return rc;
        }
        values[k] = convert<V>(num, str);
    }
    return 0;
}

// Strings are copied, so the caller's buffer may go away before the update, and a null string is
// stored as "". Chars go through unsigned char so that a byte such as 0xE9 is stored as 233 on
// every platform, not as -23 where char is signed; checkValue casts it back.
template <typename V>
void addValue(Write& w, V v) {
    if constexpr (std::is_same_v<V, const char*>) {
        w.str.emplace_back(v ? v : "");
    } else if constexpr (std::is_same_v<V, char>) {
        w.num.push_back(static_cast<unsigned char>(v));
    } else {
        w.num.push_back(static_cast<double>(v));
    }
}

// One write path for scalars (index -1), single elements and lists.
template <typename V>
int setElements(VDLmodel* model, const char* name, bool element, int len, const int* ind, const V* values) {
    const AttrDef* a = nullptr;
    if (int rc = resolve(model, name, typeOf<V>(), element, &a)) return rc;
    if (int rc = checkCount(model, len, "elements")) return rc;
    // A missing ind is an error only for element writes; the scalar setters pass null on purpose.
    if (len > 0 && ((element && !ind) || !values))
        return fail(model, VDL_ERROR_NULL_ARGUMENT, "No index or value array given");
    // Building the vectors can throw when memory runs out, so it happens inside guarded as well as
    // the push in queueWrite.
    return guarded(model, [&] {
        Write w;
        w.index.reserve(len);
        for (int k = 0; k < len; ++k) {
            w.index.push_back(element ? ind[k] : -1);
            addValue(w, values[k]);
        }
        return queueWrite(model, *a, w);
    });
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLgetattrinfo(VDLmodel* model, const char* attrname, int* datatypeP, int* attrtypeP, int* settableP) {
    // Outputs are zeroed first, but 0 is also the position of "char" in kTypeNames, so only the
    // return code tells a failure from a real answer.
    if (datatypeP) *datatypeP = 0;
    if (attrtypeP) *attrtypeP = 0;
    if (settableP) *settableP = 0;
    if (int rc = checkModelHandle(model)) return rc;
    const int id = attrId(attrname);
    if (id < 0) return fail(model, VDL_ERROR_UNKNOWN_ATTRIBUTE, "Unknown attribute '%s'", attrname ? attrname : "");
    const AttrDef& a = attrDef(id);
    if (datatypeP) *datatypeP = static_cast<int>(a.type);
    if (attrtypeP) *attrtypeP = static_cast<int>(a.kind);
    if (settableP) *settableP = a.settable ? 1 : 0;
    return 0;
}

// The result is a count, not an error code, so a bad handle shows up as 0.
int VDLgetnumattributes(VDLmodel* model) { return checkModelHandle(model) ? 0 : numModelAttrs(); }

int VDLgetattrname(VDLmodel* model, int i, const char** attrnameP) {
    if (attrnameP) *attrnameP = "";
    if (int rc = checkModelHandle(model)) return rc;
    // i is used directly as an attribute id below, which relies on the model attributes occupying
    // the first numModelAttrs() places of the table.
    if (int rc = checkIndex(model, ElemKind::Model, i, static_cast<size_t>(numModelAttrs()))) return rc;
    if (attrnameP) *attrnameP = attrDef(i).name;
    return 0;
}

// Returns 1 or 0, never an error code; a bad model or unknown name counts as not available. Model
// attributes are tested by actually reading them, element attributes by asking the state, without
// reading any element.
int VDLisattravailable(VDLmodel* model, const char* attrname) {
    if (checkModel(model)) return 0;
    const int id = attrId(attrname);
    if (id < 0) return 0;
    const AttrDef& a = attrDef(id);
    if (a.kind == ElemKind::Model) {
        double num;
        const char* str;
        const std::string saved = model->error;  // a probe is not a failure of the caller's
        const int rc = readOne(model, a, -1, num, str);
        model->error = saved;
        return rc == 0;
    }
    return elementAttrAvailable(*model->state, id) ? 1 : 0;
}

// Only validates the model and the name; no value is read or stored.
int VDLprefetchattr(VDLmodel* model, const char* attrname) {
    if (int rc = checkModel(model)) return rc;
    if (attrId(attrname) < 0)
        return fail(model, VDL_ERROR_UNKNOWN_ATTRIBUTE, "Unknown attribute '%s'", attrname ? attrname : "");
    return 0;
}

int VDLgetintattr(VDLmodel* model, const char* attrname, int* valueP) { return getScalar(model, attrname, valueP); }
int VDLgetdblattr(VDLmodel* model, const char* attrname, double* valueP) {
    return getScalar(model, attrname, valueP);
}
int VDLgetstrattr(VDLmodel* model, const char* attrname, const char** valueP) {
    return getScalar(model, attrname, valueP);
}

// The scalar setters pass a list of one with no index array. Taking the address of the parameter
// is fine because setElements copies the value before it returns.
int VDLsetintattr(VDLmodel* model, const char* attrname, int newvalue) {
    return setElements(model, attrname, false, 1, nullptr, &newvalue);
}
int VDLsetdblattr(VDLmodel* model, const char* attrname, double newvalue) {
    return setElements(model, attrname, false, 1, nullptr, &newvalue);
}
int VDLsetstrattr(VDLmodel* model, const char* attrname, const char* newvalue) {
    return setElements(model, attrname, false, 1, nullptr, &newvalue);
}

// Reads into a local because getElements rejects a null output array, while a null valueP is
// allowed here. On failure the local holds the safe value, so *valueP is defined either way.
int VDLgetcharattrelement(VDLmodel* model, const char* attrname, int element, char* valueP) {
    char v = 0;
    int rc = getElements(model, attrname, 1, &element, &v);
    if (valueP) *valueP = v;
    return rc;
}
int VDLgetintattrelement(VDLmodel* model, const char* attrname, int element, int* valueP) {
    int v = 0;
    int rc = getElements(model, attrname, 1, &element, &v);
    if (valueP) *valueP = v;
    return rc;
}
int VDLgetdblattrelement(VDLmodel* model, const char* attrname, int element, double* valueP) {
    double v = 0.0;
    int rc = getElements(model, attrname, 1, &element, &v);
    if (valueP) *valueP = v;
    return rc;
}
int VDLgetstrattrelement(VDLmodel* model, const char* attrname, int element, const char** valueP) {
    const char* v = "";
    int rc = getElements(model, attrname, 1, &element, &v);
    if (valueP) *valueP = v;
    return rc;
}

int VDLsetcharattrelement(VDLmodel* model, const char* attrname, int element, char newvalue) {
    return setElements(model, attrname, true, 1, &element, &newvalue);
}
int VDLsetintattrelement(VDLmodel* model, const char* attrname, int element, int newvalue) {
    return setElements(model, attrname, true, 1, &element, &newvalue);
}
int VDLsetdblattrelement(VDLmodel* model, const char* attrname, int element, double newvalue) {
    return setElements(model, attrname, true, 1, &element, &newvalue);
}
int VDLsetstrattrelement(VDLmodel* model, const char* attrname, int element, const char* newvalue) {
    return setElements(model, attrname, true, 1, &element, &newvalue);
}

int VDLgetcharattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, char* values) {
    return getElements(model, attrname, len, ind, values);
}
int VDLgetintattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, int* values) {
    return getElements(model, attrname, len, ind, values);
}
int VDLgetdblattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, double* values) {
    return getElements(model, attrname, len, ind, values);
}
int VDLgetstrattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const char** values) {
    return getElements(model, attrname, len, ind, values);
}

// values is an array of exactly len characters, not a zero-terminated string; a zero byte in it is
// taken as a value like any other.
int VDLsetcharattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const char* values) {
    return setElements(model, attrname, true, len, ind, values);
}
int VDLsetintattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const int* values) {
    return setElements(model, attrname, true, len, ind, values);
}
int VDLsetdblattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const double* values) {
    return setElements(model, attrname, true, len, ind, values);
}
// Null entries within values are stored as empty strings, but a null values array with len above 0
// is an error.
int VDLsetstrattrlist(VDLmodel* model, const char* attrname, int len, const int* ind, const char* const* values) {
    return setElements(model, attrname, true, len, ind, values);
}

}  // extern "C"
