// The attribute table: every model and element attribute with its value type,
// element kind, settable bit and how it is read and written.  Every accessor
// (scalar, element, list, information, listing) is driven from it.
#pragma once
#include <string>

#include "store/model.h"

namespace vdl {

enum class AttrType : int { Char = 0, Int = 1, Double = 2, String = 3 };

struct AttrDef;
// Reads one value (index -1 for model attributes): numbers, chars included,
// come back in `num`, texts in `str`.  Returns 0 or a recorded error code.
using AttrReader = int (*)(VDLmodel*, const AttrDef&, int index, double& num, const char*& str);
// Stores one checked value; runs inside the update, against the numbering
// before it.
using AttrApplier = void (*)(ModelState&, const AttrDef&, int index, double num, const std::string& str);
// Stores one checked value of a per-objective attribute into `objective`,
// the objective that ObjNumber selected when the write was made.
using AttrObjectiveApplier = void (*)(ModelState&, int objective, int index, double num, const std::string& str);
using AttrStat = double (*)(ModelState&);
// Extra value check of a writable attribute beyond its type's own checks.
using AttrCheck = bool (*)(double num);

struct AttrDef {
    const char* name;
    AttrType type;
    ElemKind kind;
    bool settable;
    AttrReader read;
    AttrApplier apply;       // null when not settable
    AttrStat stat;           // model statistics computed from the stored model
    double dflt;             // value of an unwritten extra, or of a result before any solve
    bool hasDefault;         // results only: whether `dflt` stands in before a solve
    bool keepsSolution;      // writing it leaves the last solution valid
    const char* legalChars;  // char attributes: the accepted values
    AttrCheck check;         // other restrictions, or null
    AttrObjectiveApplier applyObjective = nullptr;  // per-objective attributes: used instead of `apply`
};

// Id of a name matched ignoring case, or -1; batch attributes are found only
// when `withBatch` is set.
int attrId(const char* name, bool withBatch = false);
const AttrDef& attrDef(int id);
// Model and element attributes come first in the table, batch attributes last.
int numModelAttrs();
double extraDefault(int id);
// Whether an element attribute holds values now (results need a solve).
bool elementAttrAvailable(const ModelState& s, int id);

}  // namespace vdl
