// The solver model of the updated model handed out as arrays, so that the
// translation and its reformulations can be examined without a solve.
#include <algorithm>
#include <utility>

#include "solve/engine.h"
#include "store/errors.h"
#include "store/genconstr.h"
#include "vordal_module.h"

namespace vdl {
namespace {

// A binary column has no type of its own in the solver model, so it comes out as 'I' with its
// bounds.
char typeCode(ColumnType type) {
    switch (type) {
        case ColumnType::Integer: return 'I';
        case ColumnType::SemiContinuous: return 'S';
        case ColumnType::SemiInteger: return 'N';
        default: return 'C';
    }
}

template <typename T>
void copyOut(const std::vector<T>& from, T* to) {
    // A null target skips the array. Otherwise it must have room for all of `from`, as no length
    // is passed.
    if (to) std::copy(from.begin(), from.end(), to);
}

// Translates the model for a solve on `engine` (0 HiGHS, 1 SCIP), marked
// busy throughout, and runs body(lp).
template <typename F>
int onSolverModel(VDLmodel* model, int engine, F&& body) {
    if (int rc = checkModel(model)) return rc;
    if (engine != 0 && engine != 1)
        return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Engine %d is neither 0 (HiGHS) nor 1 (SCIP)", engine);
    // The guard lives until the function returns, so the model stays marked while body reads the
    // translation. The translation is local, so body must copy out what it wants to keep.
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    return guarded(model, [&] {
        Translation t;
        // This must be set before translate, which is handed t. HiGHS runs with the default.
        if (engine == 1) t.takes = scipTakes();
        if (int rc = translate(model, t, Purpose::Solve)) return rc;
        return body(static_cast<const SolverLp&>(t.lp));
    });
}

}  // namespace
}  // namespace vdl

using namespace vdl;

int VDLgetsolvermodelsize(VDLmodel* model, int engine, int* numcolsP, int* numrowsP, int* numnzP, int* numqnzP,
                          int* numqconstrsP, int* numsosP, int* numgenconstrsP) {
    // Zeroing comes before the checks, so a refused call does not leave old counts behind.
    for (int* count : {numcolsP, numrowsP, numnzP, numqnzP, numqconstrsP, numsosP, numgenconstrsP}) put(count, 0);
    return onSolverModel(model, engine, [&](const SolverLp& lp) {
        const std::pair<int*, size_t> counts[] = {
            {numcolsP, lp.numCols()},
            {numrowsP, lp.numRows()},
            {numnzP, lp.numNonzeros()},
            {numqnzP, lp.quadratic.size()},
            {numqconstrsP, lp.quadraticRows.size()},
            {numsosP, lp.sos.size()},
            {numgenconstrsP, lp.genConstrs.size()},
        };
        for (const auto& [out, count] : counts) put(out, static_cast<int>(count));
        return 0;
    });
}

int VDLgetsolvermodel(VDLmodel* model, int engine, int numcols, int numrows, int numnz, int numqnz, int* senseP,
                      double* offsetP, double* obj, double* lb, double* ub, char* vtype, double* rowlb,
                      double* rowub, int* cbeg, int* cind, double* cval, int* qrow, int* qcol, double* qval) {
    // These neutral values stand when the call fails. The arrays are written only after the counts
    // have matched, so a failure before that leaves them as they were.
    put(senseP, 1);
    put(offsetP, 0.0);
    return onSolverModel(model, engine, [&](const SolverLp& lp) {
        const QuadTerms& q = lp.quadratic;
        // The caller passes the counts it sized its arrays by, which must come from the size call
        // for the same engine, as the two translations may differ. A negative count turns into a
        // huge size_t and so fails to match. Quadratic rows, SOS sets and general constraints are
        // neither compared nor copied.
        if (static_cast<size_t>(numcols) != lp.numCols() || static_cast<size_t>(numrows) != lp.numRows() ||
            static_cast<size_t>(numnz) != lp.numNonzeros() || static_cast<size_t>(numqnz) != q.size())
            return fail(model, VDL_ERROR_INVALID_ARGUMENT,
                        "The solver model has %zu columns, %zu rows, %zu entries and %zu quadratic terms, not "
                        "%d, %d, %d and %d",
                        lp.numCols(), lp.numRows(), lp.numNonzeros(), q.size(), numcols, numrows, numnz, numqnz);
        put(senseP, lp.sense);
        put(offsetP, lp.offset);
        copyOut(lp.cost, obj);
        copyOut(lp.colLower, lb);
        copyOut(lp.colUpper, ub);
        // lp.type is empty for an all-continuous model, so copying it would write nothing. typeOf
        // supplies 'C' for each column instead.
        if (vtype)
            for (size_t j = 0; j < lp.numCols(); ++j) vtype[j] = typeCode(lp.typeOf(j));
        copyOut(lp.rowLower, rowlb);
        copyOut(lp.rowUpper, rowub);
        // start has one entry more than there are columns, so cbeg needs room for numcols + 1
        // values. The last is the entry count.
        copyOut(lp.start, cbeg);
        copyOut(lp.index, cind);
        copyOut(lp.value, cval);
        copyOut(q.row, qrow);
        copyOut(q.col, qcol);
        copyOut(q.val, qval);
        return 0;
    });
}
