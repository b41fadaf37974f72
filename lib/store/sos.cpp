// SOS constraints: adding sets (pending until the update) and reading the
// updated ones.
#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "store/build.h"
#include "store/errors.h"

namespace vdl {
namespace {

// Set i spans [beg[i], end(i)) of the member arrays.
int setEnd(int i, int numsos, int nummembers, const int* beg) { return i + 1 < numsos ? beg[i + 1] : nummembers; }

// One set's members: each variable and each weight at most once, since the
// weights order the members.
int checkSet(VDLmodel* model, int set, const int* ind, const double* weight, int n) {
    // Exact comparison decides what repeats: weights 1, 2, 2 are refused at the third member,
    // while 1, 2, 2.5 pass. An empty set passes.
    std::unordered_set<int> seenVars;
    std::unordered_set<double> seenWeights;
    for (int k = 0; k < n; ++k) {
        if (!seenVars.insert(ind[k]).second)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Variable %d appears twice in SOS %d of the call",
                        ind[k], set);
        if (!seenWeights.insert(weight[k]).second)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Weight %g appears twice in SOS %d of the call",
                        weight[k], set);
    }
    return 0;
}

// Checks a whole call before anything is stored, so a refused call adds no set. Counts and arrays
// come first because the later checks read through them.
int checkSets(VDLmodel* model, int numsos, int nummembers, const int* types, const int* beg, const int* ind,
              const double* weight) {
    if (int rc = checkCount(model, numsos, "SOS constraints")) return rc;
    if (int rc = checkCount(model, nummembers, "SOS members")) return rc;
    if (int rc = checkArray(model, numsos, types, "SOS types")) return rc;
    if (int rc = checkArray(model, numsos, beg, "SOS starts")) return rc;
    if (int rc = checkArray(model, nummembers, ind, "SOS members")) return rc;
    if (int rc = checkArray(model, nummembers, weight, "SOS weights")) return rc;
    if (int rc = checkIndices(model, ElemKind::Var, nummembers, ind)) return rc;
    // A weight places its member in the set's order: it must be a number
    // below the library's infinity, as a coefficient must.
    if (int rc = checkCoefficients(model, nummembers, ind, weight, "SOS weight", "variable")) return rc;
    // With 5 members and starts {0, 3}, the sets are [0, 3) and [3, 5). Equal neighbouring starts
    // give an empty set, which is accepted.
    for (int i = 0; i < numsos; ++i) {
        if (types[i] != 1 && types[i] != 2)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "Invalid SOS type %d (use 1 or 2)", types[i]);
        const int end = setEnd(i, numsos, nummembers, beg);
        // Must come before checkSet, which reads ind and weight from beg[i] up to end without
        // bounds of its own.
        if (beg[i] < 0 || beg[i] > end || end > nummembers)
            return fail(model, VDL_ERROR_INVALID_ARGUMENT, "SOS starts not ascending within 0..%d", nummembers);
        if (int rc = checkSet(model, i, ind + beg[i], weight + beg[i], end - beg[i])) return rc;
    }
    return 0;
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

// Appends the sets behind the existing ones. They stay invisible to VDLgetsos until applyUpdate
// raises the kind's count to include them.
int VDLaddsos(VDLmodel* model, int numsos, int nummembers, const int* types, const int* beg, const int* ind,
              const double* weight) {
    if (int rc = checkModel(model)) return rc;
    // Guarded as well, because checkSet's hash sets allocate and may throw.
    if (int rc = guarded(model, [&] { return checkSets(model, numsos, nummembers, types, beg, ind, weight); }))
        return rc;
    ModelState& s = *model->state;
    return guarded(model, [&] {
        // The copies are built aside: if an allocation throws here, the model's own list is still
        // untouched.
        std::vector<Sos> added(static_cast<size_t>(numsos));
        for (int i = 0; i < numsos; ++i) {
            const int from = beg[i], to = setEnd(i, numsos, nummembers, beg);
            added[i].type = types[i];
            added[i].ind.assign(ind + from, ind + to);
            added[i].weight.assign(weight + from, weight + to);
        }
        s.sos.reserve(s.sos.size() + added.size());  // the moves below cannot fail
        std::move(added.begin(), added.end(), std::back_inserter(s.sos));
        return 0;
    });
}

// Returns sets in the layout VDLaddsos takes. Null output arrays are skipped, so a first call can
// ask for nummembers alone to size ind and weight for a second. A set marked for deletion is still
// returned until the update removes it.
int VDLgetsos(VDLmodel* model, int* nummembers, int* types, int* beg, int* ind, double* weight, int start,
              int len) {
    // Set before the checks, so that a refused call reports no members.
    if (nummembers) *nummembers = 0;
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkCount(model, len, "SOS constraints")) return rc;
    const ModelState& s = *model->state;
    // The count as of the last update, not s.sos.size(), which may include pending sets.
    const size_t count = s.kind(ElemKind::Sos).count;
    // Testing start against count first keeps the unsigned count - start from wrapping. With 5
    // sets, start 3 allows len up to 2; start 5 is valid only with len 0.
    if (start < 0 || static_cast<size_t>(start) > count || static_cast<size_t>(len) > count - start)
        return fail(model, VDL_ERROR_INDEX_OUT_OF_RANGE, "SOS range %d..%d out of range (%zu available)", start,
                    start + len - 1, count);
    // Running offset into ind and weight: sets of 3 and 2 members give starts 0 and 3 and a total
    // of 5. No closing start is written; the last set ends at nummembers.
    int at = 0;
    for (int i = 0; i < len; ++i) {
        const Sos& set = s.sos[static_cast<size_t>(start + i)];
        if (types) types[i] = set.type;
        if (beg) beg[i] = at;
        if (ind) std::copy(set.ind.begin(), set.ind.end(), ind + at);
        if (weight) std::copy(set.weight.begin(), set.weight.end(), weight + at);
        at += static_cast<int>(set.ind.size());
    }
    if (nummembers) *nummembers = at;
    return 0;
}

}  // extern "C"
