// VDLupdatemodel and the deletion calls: queued changes are applied against
// the numbering before the update, then every kind is compacted (survivors
// keep their order, additions follow) and range variables are appended.
#include <algorithm>
#include <unordered_map>

#include "store/attrs.h"
#include "store/build.h"
#include "store/errors.h"

namespace vdl {
namespace {

// New index of every pre-update element, -1 for deleted ones; empty when
// nothing of the kind is deleted.
std::vector<int> survivorMap(const KindState& k, size_t total) {
    std::vector<int> map;
    if (!k.anyDeleted) return map;
    map.resize(total);
    int next = 0;
    for (size_t i = 0; i < total; ++i) map[i] = (i < k.deleted.size() && k.deleted[i]) ? -1 : next++;
    return map;
}

template <typename T>
void compact(std::vector<T>& v, const std::vector<int>& map) {
    if (map.empty()) return;
    size_t out = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (map[i] < 0) continue;
        if (out != i) v[out] = std::move(v[i]);
        ++out;
    }
    v.resize(out);
}

void compact(NameList& names, const std::vector<int>& map) {
    if (!map.empty()) names.keep(map);
}

template <typename... V>
void compactAll(const std::vector<int>& map, V&... vectors) {
    (compact(vectors, map), ...);
}

void compactExtras(Extras& extras, size_t total, const std::vector<int>& map) {
    if (map.empty()) return;
    for (auto& [id, values] : extras) {
        if (!values.num.empty() || attrDef(id).type != AttrType::String) {
            values.num.resize(total, extraDefault(id));
            compact(values.num, map);
        }
        if (!values.str.empty()) {
            values.str.resize(total);
            compact(values.str, map);
        }
    }
}

// Per-column data kept shorter than the columns (missing entries are
// defaults) follows the column compaction.
template <typename T>
void compactPerColumn(std::vector<T>& v, const std::vector<int>& map) {
    if (v.empty() || map.empty()) return;
    v.resize(map.size());
    compact(v, map);
}

// Renumbers column references in place, dropping those of deleted columns
// (with their parallel values).
void remapColumns(std::vector<int>& ind, std::vector<double>* val, const std::vector<int>& map) {
    if (map.empty()) return;
    size_t out = 0;
    for (size_t k = 0; k < ind.size(); ++k) {
        int j = map[ind[k]];
        if (j < 0) continue;
        ind[out] = j;
        if (val) (*val)[out] = (*val)[k];
        ++out;
    }
    ind.resize(out);
    if (val) val->resize(out);
}

void remapQuad(QuadTerms& q, const std::vector<int>& map) {
    if (map.empty()) return;
    size_t out = 0;
    for (size_t k = 0; k < q.size(); ++k) {
        int i = map[q.row[k]], j = map[q.col[k]];
        if (i < 0 || j < 0) continue;
        q.row[out] = i;
        q.col[out] = j;
        q.val[out] = q.val[k];
        ++out;
    }
    q.row.resize(out);
    q.col.resize(out);
    q.val.resize(out);
}

// One range variable per counted range, after every pending user variable:
// the row lo <= a x <= hi becomes a x + r = hi with 0 <= r <= hi - lo.
// A range whose row lost its lower bound before the update (its sense was
// set) still gets its variable, fixed at 0, so that the numbering holds; so
// does a range with no finite side (both at or beyond kRangeInfinity), whose
// row constrains nothing and stays two-sided: as an equation its side would
// lie beyond what the engines take as finite.
// All room is made first, so that nothing after it can fail half-way.
void addRangeVariables(ModelState& s) {
    const size_t n = s.pendingRangeRows.size();
    if (n == 0) return;
    Columns& c = s.cols;
    const size_t first = c.size();
    reserveAll(first + n, c.lb, c.ub, c.obj, c.vtype);
    reserveAll(s.pendingEntries.size() + n, s.pendingEntries);
    c.lb.resize(first + n, 0.0);
    c.ub.resize(first + n, 0.0);
    c.obj.resize(first + n, 0.0);
    c.vtype.resize(first + n, 'C');
    c.name.resize(first + n);
    for (size_t k = 0; k < n; ++k) {
        const int row = s.pendingRangeRows[k];
        const bool constrainsNothing = s.rows.rangeLower[row] <= -kRangeInfinity && s.rows.rhs[row] >= kRangeInfinity;
        if (!s.rows.twoSided(row) || constrainsNothing) continue;
        c.ub[first + k] = clampInfinity(s.rows.rhs[row] - s.rows.rangeLower[row]);
        s.rows.sense[row] = '=';
        s.rows.rangeLower[row] = -HUGE_VAL;
        s.pendingEntries.push_back({row, static_cast<int>(first + k), 1.0});
    }
    s.pendingRangeRows.clear();
}

// Orders entries by row, keeping the order of each row's entries, and
// returns where each row's run starts (nrows + 1 offsets); empty when there
// are no entries.
std::vector<size_t> groupByRow(std::vector<ModelState::ColumnEntry>& entries, size_t nrows) {
    std::vector<size_t> beg;
    if (entries.empty()) return beg;
    beg.assign(nrows + 1, 0);
    for (const auto& e : entries) ++beg[e.row + 1];
    for (size_t i = 0; i < nrows; ++i) beg[i + 1] += beg[i];
    std::vector<ModelState::ColumnEntry> sorted(entries.size());
    std::vector<size_t> next(beg.begin(), beg.end() - 1);
    for (const auto& e : entries) sorted[next[e.row]++] = e;
    entries.swap(sorted);
    return beg;
}

bool hasRun(const std::vector<size_t>& beg, size_t row) { return !beg.empty() && beg[row] != beg[row + 1]; }

// Applies the coefficient changes of one row (ind/val from `start` on), in
// the order they were made: each sets its column's entry; zeros leave.
void setEntries(std::vector<int>& ind, std::vector<double>& val, size_t start,
                const ModelState::ColumnEntry* first, const ModelState::ColumnEntry* last,
                const std::vector<int>& colMap) {
    std::unordered_map<int, size_t> at;  // column -> position in ind
    at.reserve(ind.size() - start + static_cast<size_t>(last - first));
    for (size_t k = start; k < ind.size(); ++k) at.emplace(ind[k], k);
    for (const auto* c = first; c != last; ++c) {
        const int j = colMap.empty() ? c->col : colMap[c->col];
        if (j < 0) continue;
        auto [it, added] = at.emplace(j, ind.size());
        if (added) {
            ind.push_back(j);
            val.push_back(c->val);
        } else {
            val[it->second] = c->val;
        }
    }
    size_t out = start;
    for (size_t k = start; k < ind.size(); ++k) {
        if (val[k] == 0.0) continue;
        ind[out] = ind[k];
        val[out] = val[k];
        ++out;
    }
    ind.resize(out);
    val.resize(out);
}

// Rebuilds the CSR arrays once: deleted rows and columns leave, new column
// entries join their rows (merged with what the row already holds), and the
// coefficient changes are applied last.
void rebuildRows(ModelState& s, const std::vector<int>& rowMap, const std::vector<int>& colMap) {
    Rows& r = s.rows;
    const size_t nrows = r.size();
    auto& entries = s.pendingEntries;
    auto& changes = s.pendingCoeffs;
    const std::vector<size_t> extraBeg = groupByRow(entries, nrows);
    const std::vector<size_t> changeBeg = groupByRow(changes, nrows);
    std::vector<size_t> beg{0};
    std::vector<int> ind;
    std::vector<double> val;
    beg.reserve(nrows + 1);
    ind.reserve(r.ind.size() + entries.size() + changes.size());
    val.reserve(r.ind.size() + entries.size() + changes.size());
    for (size_t i = 0; i < nrows; ++i) {
        if (!rowMap.empty() && rowMap[i] < 0) continue;
        const size_t start = ind.size();
        for (size_t k = r.beg[i]; k < r.beg[i + 1]; ++k) {
            const int j = colMap.empty() ? r.ind[k] : colMap[r.ind[k]];
            if (j < 0) continue;
            ind.push_back(j);
            val.push_back(r.val[k]);
        }
        if (hasRun(extraBeg, i)) {
            for (size_t k = extraBeg[i]; k < extraBeg[i + 1]; ++k) {
                const int j = colMap.empty() ? entries[k].col : colMap[entries[k].col];
                if (j < 0) continue;
                ind.push_back(j);
                val.push_back(entries[k].val);
            }
            const size_t kept = cleanSparse(ind.data() + start, val.data() + start, ind.size() - start);
            ind.resize(start + kept);
            val.resize(start + kept);
        }
        if (hasRun(changeBeg, i))
            setEntries(ind, val, start, changes.data() + changeBeg[i], changes.data() + changeBeg[i + 1], colMap);
        beg.push_back(ind.size());
    }
    r.beg.swap(beg);
    r.ind.swap(ind);
    r.val.swap(val);
    entries.clear();
    changes.clear();
}

template <typename T>
void deleteMarked(std::vector<T>& v, KindState& k) {
    const auto map = survivorMap(k, v.size());
    compact(v, map);
    compactExtras(k.extras, map.size(), map);
}

}  // namespace

void applyUpdate(ModelState& s) {
    // Entries, elements added or deleted: the matrix changes.  Attribute
    // edits (bounds, costs, names, ...) leave it as it is.
    const bool reshapes = !s.pendingEntries.empty() || !s.pendingCoeffs.empty() || !s.pendingRangeRows.empty() ||
                          [&] {
                              for (int k = 1; k < kNumElemKinds; ++k) {
                                  auto kk = static_cast<ElemKind>(k);
                                  if (s.total(kk) != s.kind(kk).count || s.kind(kk).anyDeleted) return true;
                              }
                              return false;
                          }();
    const bool changesModel = reshapes || s.editsTouchSolution;
    const bool anything = changesModel || !s.pendingEdits.empty();

    auto edits = std::move(s.pendingEdits);
    s.pendingEdits.clear();
    for (auto& edit : edits) edit(s);
    addRangeVariables(s);

    KindState& vk = s.kind(ElemKind::Var);
    KindState& rk = s.kind(ElemKind::Constr);
    const auto colMap = survivorMap(vk, s.cols.size());
    const auto rowMap = survivorMap(rk, s.rows.size());
    if (!colMap.empty() || !rowMap.empty() || !s.pendingEntries.empty() || !s.pendingCoeffs.empty())
        rebuildRows(s, rowMap, colMap);

    if (!colMap.empty()) {
        compactAll(colMap, s.cols.lb, s.cols.ub, s.cols.obj, s.cols.vtype, s.cols.name);
        compactExtras(vk.extras, colMap.size(), colMap);
        remapQuad(s.qobj, colMap);
        for (auto& objective : s.objectives) compactPerColumn(objective.coeffs, colMap);
        compactPerColumn(s.pwlobj, colMap);
        for (auto& q : s.qconstrs) {
            remapColumns(q.lind, &q.lval, colMap);
            remapQuad(q.q, colMap);
        }
        for (auto& set : s.sos) remapColumns(set.ind, &set.weight, colMap);
        for (auto& g : s.genconstrs) {
            if (g.resvar >= 0) g.resvar = colMap[g.resvar];
            remapColumns(g.vars, g.coeffs.size() == g.vars.size() ? &g.coeffs : nullptr, colMap);
        }
    }
    if (!rowMap.empty()) {
        compactAll(rowMap, s.rows.sense, s.rows.rhs, s.rows.rangeLower, s.rows.name);
        compactExtras(rk.extras, rowMap.size(), rowMap);
    }
    deleteMarked(s.sos, s.kind(ElemKind::Sos));
    deleteMarked(s.qconstrs, s.kind(ElemKind::QConstr));
    deleteMarked(s.genconstrs, s.kind(ElemKind::GenConstr));

    for (int k = 1; k < kNumElemKinds; ++k) {
        auto kk = static_cast<ElemKind>(k);
        KindState& ks = s.kind(kk);
        ks.count = s.total(kk);
        ks.deleted.clear();
        ks.anyDeleted = false;
    }
    s.latchedUpdateMode = -1;
    s.editsTouchSolution = false;
    if (changesModel) s.solution.clear();
    if (anything) s.dropDerived(reshapes);
}

namespace {

int deleteElements(VDLmodel* model, ElemKind kind, int numdel, const int* ind) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = checkCount(model, numdel, "deletions")) return rc;
    if (numdel > 0 && !ind) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No indices given");
    ModelState& s = *model->state;
    const size_t limit = s.referable(kind);
    for (int k = 0; k < numdel; ++k)
        if (int rc = checkIndex(model, kind, ind[k], limit)) return rc;
    return guarded(model, [&] {
        KindState& ks = s.kind(kind);
        const size_t total = s.total(kind);
        if (ks.deleted.size() < total) ks.deleted.resize(total, 0);  // may throw: nothing marked yet
        for (int k = 0; k < numdel; ++k) ks.markDeleted(static_cast<size_t>(ind[k]), total);
        return 0;
    });
}

}  // namespace
}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLupdatemodel(VDLmodel* model) {
    if (int rc = checkModel(model)) return rc;
    if (int rc = refuseWhileSolving(model)) return rc;
    return guarded(model, [&] {
        applyUpdate(*model->state);
        return 0;
    });
}

int VDLdelvars(VDLmodel* model, int numdel, const int* ind) {
    return deleteElements(model, ElemKind::Var, numdel, ind);
}

int VDLdelconstrs(VDLmodel* model, int numdel, const int* ind) {
    return deleteElements(model, ElemKind::Constr, numdel, ind);
}

int VDLdelsos(VDLmodel* model, int numdel, const int* ind) {
    return deleteElements(model, ElemKind::Sos, numdel, ind);
}

int VDLdelqconstrs(VDLmodel* model, int numdel, const int* ind) {
    return deleteElements(model, ElemKind::QConstr, numdel, ind);
}

int VDLdelgenconstrs(VDLmodel* model, int numdel, const int* ind) {
    return deleteElements(model, ElemKind::GenConstr, numdel, ind);
}

}  // extern "C"
