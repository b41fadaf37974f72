/*
 * Settles the names that model elements are written under, and holds checks and small repairs for
 * model data on its way into or out of a text file. elementNames builds one name space for columns
 * and another for everything row-like, then picks objective names that avoid the row names. The
 * check functions throw WriteError or ParseError with the element spelled out, while the fault and
 * predicate functions leave the decision to the caller. fillRows and cleanQuadratics bring
 * collected entries into their stored form, and escapeText and unescapeText undo each other.
 */
#include "io/model_names.h"

#include <cmath>
#include <unordered_map>

#include "io/file.h"
#include "store/build.h"
#include "store/genconstr_kinds.h"
#include "store/genconstr_shape.h"

namespace vdl {
namespace {

// The elements of one name space under the names they are written with.
class NameSpace {
public:
    NameSpace(bool generic, const FileNaming& naming, NameCheck usable)
        : generic_(generic), naming_(naming), usable_(usable) {}

    // nameAt(i) is the name of element i (empty for none); prefix + i is its
    // generic name.
    template <class NameAt>
    void add(size_t n, NameAt nameAt, ElemKind kind, const char* prefix, std::vector<std::string>& out) {
        // An element without a name gets prefix plus index, so an unnamed column 3 becomes C3.
        // That too is a clash if another column is really called C3, and it throws like any other
        // duplicate.
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const std::string_view own = generic_ ? std::string_view() : nameAt(i);
            if (!own.empty() && !usable_(own))
                throw WriteError(describe(kind, i) + " is named '" + oneLine(std::string(own)) + "', which " +
                                 naming_.file + " cannot hold" + hint());
            out[i] = own.empty() ? prefix + std::to_string(i) : std::string(own);
            // emplace leaves an existing entry alone, so on a clash `at` still points to the first
            // owner and the message can name both elements. owners_ lasts across calls, which lets
            // a row clash with a general constraint added later.
            const auto [at, added] = owners_.emplace(out[i], Owner{kind, i});
            if (!added)
                throw WriteError(describe(at->second.kind, at->second.index) + " and " + describe(kind, i) +
                                 " are both named '" + oneLine(out[i]) + "', which " + naming_.file +
                                 " cannot tell apart" + hint());
        }
    }

    // A name of no element yet, `name` or `name`_k, taken by an element
    // written without one of its own (an objective row).
    std::string unique(const std::string& name) {
        // With OBJ taken the loop tries OBJ_1, then OBJ_2, until one is free. Call this after the
        // last add: the owner stored here is a placeholder, and a later clash would blame
        // constraint 0.
        std::string candidate = name;
        for (int k = 1; owners_.count(candidate); ++k) candidate = name + "_" + std::to_string(k);
        owners_.emplace(candidate, Owner{ElemKind::Constr, 0});
        return candidate;
    }

private:
    struct Owner {
        ElemKind kind;
        size_t index;
    };
    static std::string describe(ElemKind kind, size_t index) { return kindNoun(kind) + (" " + std::to_string(index)); }
    std::string hint() const {
        return std::string(" (a .") + naming_.genericSuffix + " file is written with generic names)";
    }

    bool generic_;
    // Held by reference, so the naming must outlive the name space.
    const FileNaming& naming_;
    NameCheck usable_;
    std::unordered_map<std::string, Owner> owners_;
};

}  // namespace

// A column and a row may share a name, but linear rows, quadratic rows, general constraints and
// objectives may not.
ElementNames elementNames(const ModelState& s, bool generic, const FileNaming& naming) {
    ElementNames n;
    NameSpace cols(generic, naming, naming.usableColumn);
    cols.add(numCols(s), [&](size_t j) { return s.cols.name[j].view(); }, ElemKind::Var, "C", n.col);
    NameSpace rows(generic, naming, naming.usableRow);
    rows.add(numRows(s), [&](size_t i) { return s.rows.name[i].view(); }, ElemKind::Constr, "R", n.row);
    rows.add(numQConstrs(s), [&](size_t k) { return std::string_view(s.qconstrs[k].name); }, ElemKind::QConstr,
             "QC", n.qc);
    rows.add(numGenConstrs(s), [&](size_t k) { return std::string_view(s.genconstrs[k].name); },
             ElemKind::GenConstr, "GC", n.gc);
    n.obj = rows.unique("OBJ");
    for (size_t k = 1; k < s.objectives.size(); ++k) n.moreObj.push_back(rows.unique("OBJ" + std::to_string(k)));
    return n;
}

// A single objective also counts once it has a name or a setting that differs from the defaults,
// since the plain form has no place for these. There must be at least one objective.
bool multiObjective(const ModelState& s) {
    const Objective& o = s.objectives[0];
    const Objective defaults;
    return s.objectives.size() > 1 || o.priority != defaults.priority || o.weight != defaults.weight ||
           o.relTol != defaults.relTol || o.absTol != defaults.absTol || !o.name.empty();
}

void checkObjectiveName(const ModelState& s, size_t k, NameCheck usable, const char* file, const char* genericSuffix) {
    const std::string& name = s.objectives[k].name;
    if (name.empty() || usable(name)) return;
    throw WriteError("objective " + std::to_string(k) + " is named '" + oneLine(name) + "', which " + file +
                     " cannot hold (a ." + genericSuffix + " file is written with generic names)");
}

// Returns the fault as the end of a sentence, or an empty string if there is none. Equal
// neighbouring x values pass; only a decrease is refused.
std::string pwlObjectiveFault(const PwlObj& p) {
    if (p.x.size() != p.y.size()) return "needs a y value for every x value";
    if (p.x.size() < 2) return "needs at least two points";
    for (size_t k = 0; k < p.x.size(); ++k) {
        // Written as a negated comparison so that NaN, which compares false, is caught along with
        // the infinities.
        if (!(std::fabs(p.x[k]) < kInfinity) || !(std::fabs(p.y[k]) < kInfinity))
            return "has point " + std::to_string(k) + " not finite";
        if (k > 0 && p.x[k] < p.x[k - 1]) return "has x values that decrease (point " + std::to_string(k) + ")";
    }
    return std::string();
}

void checkModelName(const ModelState& s, const char* breaks, const char* what, const char* file) {
    if (s.modelName.find_first_of(breaks) == std::string::npos) return;
    throw WriteError("the model name '" + oneLine(s.modelName) + "' holds " + what + ", where " + file +
                     " would end it; rename the model to write it");
}

// A counting sort by row that keeps the input order within each row. Entries must have rows in
// 0..m-1, and the vector is emptied to release its memory before cleaning.
void fillRows(Rows& rows, std::vector<Entry>& entries) {
    const size_t m = rows.size();
    rows.beg.assign(m + 1, 0);
    // Counts go one slot up so that the running sum turns them into starts: entries in rows 0, 2,
    // 0 with m = 3 give 0 2 0 1, then 0 2 2 3.
    for (const Entry& e : entries) ++rows.beg[e.row + 1];
    for (size_t i = 0; i < m; ++i) rows.beg[i + 1] += rows.beg[i];
    rows.ind.resize(entries.size());
    rows.val.resize(entries.size());
    std::vector<size_t> next(rows.beg.begin(), rows.beg.end() - 1);
    for (const Entry& e : entries) {
        const size_t at = next[e.row]++;
        rows.ind[at] = e.col;
        rows.val[at] = e.val;
    }
    entries.clear();
    entries.shrink_to_fit();
    // Clean each row in place and close the gaps.
    size_t out = 0;
    // out never passes start, so copying forward overwrites no unread entry. beg[i] is replaced
    // only after its old value was used, and beg[i + 1] still holds the old start for the next
    // round.
    for (size_t i = 0; i < m; ++i) {
        const size_t start = rows.beg[i], len = rows.beg[i + 1] - start;
        const size_t kept = cleanSparse(rows.ind.data() + start, rows.val.data() + start, len);
        for (size_t k = 0; k < kept; ++k) {
            rows.ind[out + k] = rows.ind[start + k];
            rows.val[out + k] = rows.val[start + k];
        }
        rows.beg[i] = out;
        out += kept;
    }
    rows.beg[m] = out;
    rows.ind.resize(out);
    rows.val.resize(out);
}

void cleanQuadratics(ModelState& s) {
    auto clean = [](QuadTerms& q) {
        const size_t kept = cleanTriples(q.row.data(), q.col.data(), q.val.data(), q.size());
        q.row.resize(kept);
        q.col.resize(kept);
        q.val.resize(kept);
    };
    clean(s.qobj);
    for (QConstr& q : s.qconstrs) {
        clean(q.q);
        // lval is cut to the new length of lind, so this order of the two resizes matters.
        q.lind.resize(cleanSparse(q.lind.data(), q.lval.data(), q.lind.size()));
        q.lval.resize(q.lind.size());
    }
}

// Appends to every array so they stay parallel, with bounds 0 to infinity and type 'C'. Returns
// the new column's index.
int addColumn(Columns& c, Name name) {
    c.lb.push_back(0.0);
    c.ub.push_back(kInfinity);
    c.obj.push_back(0.0);
    c.vtype.push_back('C');
    c.name.push_back(std::move(name));
    return static_cast<int>(c.size()) - 1;
}

std::string escapeText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// A backslash at the very end stays as it is, and one before a character other than n or r just
// yields that character, which also turns a doubled backslash into one.
std::string unescapeText(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// params holds the right-hand side first, then the value of resvar that switches the row on, which
// must be exactly 0 or 1.
bool isIndicator(const GenConstr& g) {
    return g.type == kGenIndicator && g.resvar >= 0 && g.coeffs.size() == g.vars.size() && g.params.size() == 2 &&
           legalSense(g.sense) && (g.params[1] == 0.0 || g.params[1] == 1.0);
}

// lines[k] is the input line of general constraint k. Run this once all columns are known, because
// the shape is checked against their number.
void checkGenConstrRecords(const ModelState& read, const std::vector<int>& lines) {
    for (size_t k = 0; k < read.genconstrs.size(); ++k) {
        const GenConstr& g = read.genconstrs[k];
        const std::string fault = genConstrShapeFault(g, read.cols.size());
        if (fault.empty()) continue;
        const std::string record = g.name.empty() ? std::to_string(k) : "'" + g.name + "'";
        const char* kind = genKindName(g.type);
        throw ParseError(lines.at(k), "general constraint " + record + (kind ? " (" + std::string(kind) + ") " : " ") +
                                          fault);
    }
}

}  // namespace vdl
