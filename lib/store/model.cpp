/*
 * Carries a model from creation through validation and lookups to release. VDLnewmodel builds a
 * state on an environment, appends the initial variables and applies the update, so they count as
 * updated before the caller gets the handle. Later calls check the handle first, and most failures
 * leave a message on the model besides the returned code. Name maps and the column view are built
 * from the updated elements on first use and are reused until dropDerived discards them.
 */
#include "store/model.h"

#include <cstdlib>

#include "store/build.h"
#include "store/copy.h"
#include "store/env.h"
#include "store/errors.h"

_VDLmodel::_VDLmodel()
    : vdl::Handle(kKind), state(std::make_unique<vdl::ModelState>()), solve(vdl::newSolveState(this)) {}
_VDLmodel::~_VDLmodel() = default;

namespace vdl {

// The two-sided test must come first, since such a row is stored with sense '<': 2 <= a x <= 5 has
// rhs 5 and rangeLower 2 and gives [2, 5], where the sense alone would give [-1e100, 5]. A sense
// other than '<' and '>' is read as an equality.
std::pair<double, double> Rows::interval(size_t i) const {
    if (twoSided(i)) return {rangeLower[i], rhs[i]};
    switch (sense[i]) {
        case '<': return {-kInfinity, rhs[i]};
        case '>': return {rhs[i], kInfinity};
        default: return {rhs[i], rhs[i]};
    }
}

const char* kindNoun(ElemKind k) {
    switch (k) {
        case ElemKind::Model: return "model";
        case ElemKind::Var: return "variable";
        case ElemKind::Constr: return "linear constraint";
        case ElemKind::Sos: return "SOS constraint";
        case ElemKind::QConstr: return "quadratic constraint";
        case ElemKind::GenConstr: return "general constraint";
        case ElemKind::Batch: return "batch";
    }
    return "element";
}

int checkModelHandle(VDLmodel* model) {
    if (!model) return VDL_ERROR_NULL_ARGUMENT;
    if (!live(model)) return VDL_ERROR_INVALID_ARGUMENT;
    return 0;
}

// The handle must prove live before the thread check is given the model.
int checkModel(VDLmodel* model) {
    if (int rc = checkModelHandle(model)) return rc;
    return refuseOtherThreadWhileSolving(model);
}

// The limit is exclusive: with 3 available, 0 to 2 pass while -1 and 3 fail; a limit of 0 refuses
// every index.
int checkIndex(VDLmodel* model, ElemKind k, int index, size_t limit) {
    if (index >= 0 && static_cast<size_t>(index) < limit) return 0;
    return fail(model, VDL_ERROR_INDEX_OUT_OF_RANGE, "Index %d out of range for %ss (%zu available)", index,
                kindNoun(k), limit);
}

int checkCount(VDLmodel* model, int count, const char* what) {
    if (count >= 0) return 0;
    return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Negative count %d of %s", count, what);
}

// Only NaN is refused; both infinities pass.
int checkFinite(VDLmodel* model, double v, const char* what) {
    if (!std::isnan(v)) return 0;
    return fail(model, VDL_ERROR_INVALID_ARGUMENT, "NaN given as %s", what);
}

int failUnexpected(VDLmodel* model, bool outOfMemory) {
    if (outOfMemory) return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    return fail(model, VDL_ERROR_INTERNAL, "Unexpected internal error");
}

int failUnexpected(VDLenv* env, bool outOfMemory) {
    if (outOfMemory) return fail(env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    return fail(env, VDL_ERROR_INTERNAL, "Unexpected internal error");
}

size_t ModelState::total(ElemKind k) const {
    switch (k) {
        case ElemKind::Var: return cols.size();
        case ElemKind::Constr: return rows.size();
        case ElemKind::Sos: return sos.size();
        case ElemKind::QConstr: return qconstrs.size();
        case ElemKind::GenConstr: return genconstrs.size();
        default: return 1;
    }
}

// With 10 updated variables and 3 appended ones, the limit is 13 once UpdateMode 1 is latched and
// 10 otherwise, also while nothing is latched (-1).
size_t ModelState::referable(ElemKind k) const {
    if ((k == ElemKind::Var || k == ElemKind::Constr) && latchedUpdateMode == 1) return total(k);
    return kind(k).count;
}

bool ModelState::hasPending() const {
    // Starts at 1 because the model itself has no element count to compare. Deletions need their
    // own test, as marking an element leaves its kind's total unchanged.
    for (int k = 1; k < kNumElemKinds; ++k) {
        auto kk = static_cast<ElemKind>(k);
        if (total(kk) != kind(kk).count || kind(kk).anyDeleted) return true;
    }
    return !pendingEdits.empty() || !pendingEntries.empty() || !pendingCoeffs.empty() ||
           !pendingRangeRows.empty();
}

namespace {

// The map is filled once and trusted while built stays true, so a change of names must be followed
// by dropDerived. Unnamed elements are left out, hence an empty name gives -1.
int lookupName(std::unordered_map<std::string, int>& map, bool& built, const NameList& names,
               size_t count, const std::string& name) {
    if (!built) {
        map.clear();
        map.reserve(count);
        // The first element of a name wins, as a scan from index 0 would.
        for (size_t i = count; i-- > 0;)
            if (!names[i].empty()) map[names[i].str()] = static_cast<int>(i);
        built = true;
    }
    auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

}  // namespace

int ModelState::varByName(const std::string& name) {
    return lookupName(varNames_, varNamesBuilt_, cols.name, kind(ElemKind::Var).count, name);
}

int ModelState::constrByName(const std::string& name) {
    return lookupName(constrNames_, constrNamesBuilt_, rows.name, kind(ElemKind::Constr).count, name);
}

const ColumnView& ModelState::columnView() {
    if (colViewBuilt_) return colView_;
    const size_t ncols = kind(ElemKind::Var).count, nrows = kind(ElemKind::Constr).count;
    const size_t nnz = rows.beg[nrows];
    colView_.beg.assign(ncols + 1, 0);
    // Counting one slot up lets the running sum yield the starts: row 0 with column 1 and row 1
    // with columns 0 and 1 give 0, 1, 2 here and 0, 1, 3 after the sum.
    for (size_t k = 0; k < nnz; ++k) ++colView_.beg[rows.ind[k] + 1];
    for (size_t j = 0; j < ncols; ++j) colView_.beg[j + 1] += colView_.beg[j];
    colView_.ind.resize(nnz);
    colView_.val.resize(nnz);
    // Write positions are kept apart so that beg stays intact; walking the rows in order leaves
    // the row indexes of each column ascending.
    std::vector<size_t> next(colView_.beg.begin(), colView_.beg.end() - 1);
    for (size_t i = 0; i < nrows; ++i) {
        for (size_t k = rows.beg[i]; k < rows.beg[i + 1]; ++k) {
            size_t at = next[rows.ind[k]]++;
            colView_.ind[at] = static_cast<int>(i);
            colView_.val[at] = rows.val[k];
        }
    }
    colViewBuilt_ = true;
    return colView_;
}

void ModelState::dropDerived(bool matrixChanged) {
    varNamesBuilt_ = constrNamesBuilt_ = false;
    varNames_.clear();
    constrNames_.clear();
    // A change of names alone keeps the column view, which holds just indexes and values.
    if (!matrixChanged) return;
    colViewBuilt_ = false;
    colView_ = ColumnView();
}

void latchUpdateMode(VDLmodel* model) {
    ModelState& s = *model->state;
    // A negative value means not yet latched; later parameter changes then leave the latched mode
    // alone.
    if (s.latchedUpdateMode >= 0) return;
    s.latchedUpdateMode = intParam(s.env, ParamId::UpdateMode);
}

namespace {

int findByName(VDLmodel* model, const char* name, int* indexP, bool vars) {
    // Set before the checks, so a refused call leaves -1 too; an unknown name also gives -1 but
    // returns 0.
    if (indexP) *indexP = -1;
    if (int rc = checkModel(model)) return rc;
    if (!name) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No name given");
    return guarded(model, [&] {
        ModelState& s = *model->state;
        int index = vars ? s.varByName(name) : s.constrByName(name);
        if (indexP) *indexP = index;
        return 0;
    });
}

}  // namespace

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLnewmodel(VDLenv* env, VDLmodel** modelP, const char* Pname, int numvars, const double* obj, const double* lb,
                const double* ub, const char* vtype, const char* const* varnames) {
    if (modelP) *modelP = nullptr;
    if (!env) return VDL_ERROR_NULL_ARGUMENT;
    if (!live(env)) return VDL_ERROR_INVALID_ARGUMENT;
    if (!modelP) return fail(env, VDL_ERROR_NULL_ARGUMENT, "No place to store the new model");
    if (!env->state->started) return fail(env, VDL_ERROR_INVALID_ARGUMENT, "Environment not started");
    if (numvars < 0) return fail(env, VDL_ERROR_INVALID_ARGUMENT, "Negative count %d of variables", numvars);

    VDLmodel* model = nullptr;
    try {
        model = newModelOn(env, env, ModelState());
    } catch (const std::bad_alloc&) {
    }
    // Covers a null result as well as the caught bad_alloc.
    if (!model) return fail(env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    ModelState& s = *model->state;
    // The caller reads the failure from the environment: the model is gone.
    const int rc = guarded(model, [&] {
        s.modelName = Pname ? Pname : "";
        int r = appendVars(model, numvars, 0, nullptr, nullptr, nullptr, obj, lb, ub, vtype, varnames);
        if (r == 0) applyUpdate(s);
        return r;
    });
    if (rc != 0) {
        // The message lives in the model, so it is copied to env before the model is freed;
        // *modelP is still null here.
        fail(env, rc, "%s", model->error.c_str());
        VDLfreemodel(model);
        return rc;
    }
    *modelP = model;
    return 0;
}

int VDLfreemodel(VDLmodel* model) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = refuseWhileSolving(model)) return rc;
    // The environment pointer is read from the state, which goes with the model, so this precedes
    // retire.
    releaseEnv(model->state->env);
    retire(model);
    return 0;
}

// The handle only: any thread may have it, also during a solve (the
// environment's own calls refuse what would disturb the solve).
VDLenv* VDLgetenv(VDLmodel* model) {
    if (!live(model)) return nullptr;
    return model->state->env;
}

int VDLsetlogcallbackfunc(VDLmodel* model, VDLlogcallback cb, void* usrdata) {
    if (int rc = checkModel(model)) return rc;
    VDLenv* env = model->state->env;
    if (!live(env)) return fail(model, VDL_ERROR_INTERNAL, "The model has no environment");
    // Kept on the model's own environment copy; a null cb sends console output back to stdout.
    env->state->logCallback = cb;
    env->state->logUserData = usrdata;
    return 0;
}

int VDLgetvarbyname(VDLmodel* model, const char* name, int* indexP) {
    return findByName(model, name, indexP, true);
}

int VDLgetconstrbyname(VDLmodel* model, const char* name, int* indexP) {
    return findByName(model, name, indexP, false);
}

void VDLfree(void* ptr) { std::free(ptr); }

}  // extern "C"
