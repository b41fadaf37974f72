// Objectives: the per-objective attributes (ObjN, ObjNCon, ObjNPriority, ...)
// address the objective selected by the parameter ObjNumber.  Reads see the
// objectives of the last update; writes may also address one that a
// VDLsetobjectiven call since then creates.
#pragma once
#include <string>
#include <type_traits>

#include "store/attrs.h"

namespace vdl {

// Objectives a write may address: those stored and those queued.
size_t referableObjectives(const ModelState& s);
// The objective ObjNumber selects, checked for a read or a write of `a`;
// returns 0 or a code recorded on the model.
int selectedObjective(VDLmodel* model, const AttrDef& a, bool forWrite, int* objective);

// A variable's piecewise-linear objective term replaces its coefficient
// in objective 0: setting a term makes the coefficient 0, setting the
// coefficient (Obj, or ObjN of objective 0) removes the term.
void applyObj(ModelState& s, const AttrDef& a, int index, double num, const std::string& str);
// Adds v x_j to objective 0: to the column's term where it has one (v x_k
// added to each breakpoint's value), else to its coefficient.
void addObjectiveCoefficient(ModelState& s, size_t j, double v);
// The coefficients of objective 0 of the columns that have a term made 0,
// for models built from a file that gives both.
void dropCoefficientsUnderPwlTerms(ModelState& s);

// ObjN (per variable) and ObjNCon: objective 0 is Obj and ObjCon.
int readObjN(VDLmodel* m, const AttrDef& a, int index, double& num, const char*& str);
void applyObjN(ModelState& s, int objective, int index, double num, const std::string& str);
int readObjNCon(VDLmodel* m, const AttrDef& a, int index, double& num, const char*& str);
void applyObjNCon(ModelState& s, int objective, int index, double num, const std::string& str);

// ObjNVal: the selected objective's value at the last solution.
int readObjNVal(VDLmodel* m, const AttrDef& a, int index, double& num, const char*& str);

// The other per-objective attributes: one field of Objective each.
template <typename T, T Objective::*F>
struct ObjectiveField {
    static int read(VDLmodel* m, const AttrDef& a, int, double& num, const char*& str) {
        int k = 0;
        if (int rc = selectedObjective(m, a, false, &k)) return rc;
        const T& x = m->state->objectives[static_cast<size_t>(k)].*F;
        if constexpr (std::is_same_v<T, std::string>) {
            str = x.c_str();
        } else {
            num = x;
        }
        return 0;
    }
    static void apply(ModelState& s, int objective, int, double num, const std::string& str) {
        T& x = s.objectives[static_cast<size_t>(objective)].*F;
        if constexpr (std::is_same_v<T, std::string>) {
            x = str;
        } else {
            x = static_cast<T>(num);
        }
    }
};

}  // namespace vdl
