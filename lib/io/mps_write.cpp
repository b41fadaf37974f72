// Writing MPS files (free format).  Sections: NAME, OBJSENSE, ROWS (an N row
// per objective), OBJECTIVES (for several objectives: per N row its
// priority, weight, AbsTol, RelTol and name), COLUMNS (integer columns
// between MARKER lines), RHS (an objective row's entry is minus the
// objective constant), RANGES, BOUNDS, PWLOBJ (per piecewise-linear
// objective term its points, one line each), SOS, QUADOBJ (upper
// triangle of Q in 0.5 x'Qx), QCMATRIX (full symmetric Q per quadratic row,
// x'Qx), INDICATORS and GENCONS (other general constraints, field by field).
// Output is canonical: entries come sorted by column, then row.
#include <algorithm>
#include <tuple>

#include "store/genconstr_kinds.h"
#include "io/file.h"
#include "io/formats.h"
#include "io/model_names.h"

namespace vdl {
namespace {

// A name the reader would take for something else (a comment, two words)
// cannot be written; nor can a row named like the marker word, since
// "x 'MARKER' ..." is a marker line wherever a row name stands second.
bool usableMpsColumnName(std::string_view n) {
    if (n.empty() || n[0] == '*' || n[0] == '$') return false;
    for (unsigned char c : n)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool usableMpsRowName(std::string_view n) { return usableMpsColumnName(n) && n != "'MARKER'"; }

struct Writer {
    std::string out;
    // A line without a type: its first name at column 5, as the fixed
    // format places it.
    void line(std::initializer_list<std::string_view> words, const double* value = nullptr) {
        out += "   ";
        rest(words, value);
    }
    // A line that starts with a type (a row's N/E/L/G, a bound's UP, an SOS
    // set's S1): the type at column 2 and the first name at column 5, as the
    // fixed format places them (SCIP's reader has crashed on types indented
    // further).
    void typed(std::string_view type, std::initializer_list<std::string_view> words,
               const double* value = nullptr) {
        out += ' ';
        out += type;
        if (type.size() < 2) out += ' ';
        rest(words, value);
    }
    void rest(std::initializer_list<std::string_view> words, const double* value) {
        for (std::string_view w : words) {
            out += ' ';
            out += w;
        }
        if (value) {
            out += ' ';
            appendNumber(out, *value);
        }
        out += '\n';
    }
    void section(const char* name) {
        out += name;
        out += '\n';
    }
};

char rowType(char sense) { return sense == '<' ? 'L' : sense == '>' ? 'G' : 'E'; }

// A two-sided row lo <= a x <= hi as an L row with rhs hi or a G row with rhs
// lo, whichever reads back exactly, with the range |hi - lo|.
struct RangeForm {
    char type;
    double rhs, range;
};
RangeForm rangeForm(double lo, double hi) {
    const double r = hi - lo;
    if (hi - std::fabs(r) == lo || lo + std::fabs(r) != hi) return {'L', hi, r};
    return {'G', lo, r};
}

// Rows of the file beyond the linear ones, in file row numbering.
struct ExtraEntry {
    int col, row;
    double val;
};

}  // namespace

std::string writeMps(ModelState& s, bool genericNames) {
    // The reader takes the first word of the NAME line as the model name.
    checkModelName(s, " \t\r\f\v\n", "a blank", "an MPS file");
    const ElementNames names =
        elementNames(s, genericNames, {"an MPS file", "rew", usableMpsColumnName, usableMpsRowName});
    const size_t numObj = s.objectives.size();
    auto objRow = [&](size_t k) -> const std::string& { return k == 0 ? names.obj : names.moreObj[k - 1]; };
    const size_t n = numCols(s), m = numRows(s), nq = numQConstrs(s), ng = numGenConstrs(s);
    // Indicators take the indicator section only when they all come before the
    // other general constraints, so that reading keeps their order.
    size_t numIndicators = 0;
    while (numIndicators < ng && isIndicator(s.genconstrs[numIndicators])) ++numIndicators;

    Writer w;
    w.out.reserve(64 * (s.rows.beg[m] + n + m) + 1024);
    w.out += "NAME " + oneLine(s.modelName) + "\n";
    if (s.modelSense == -1) w.out += "OBJSENSE\n    MAX\n";

    // File rows: linear rows 0..m-1, quadratic rows, indicator rows.
    std::vector<const std::string*> rowName;
    w.section("ROWS");
    for (size_t k = 0; k < numObj; ++k) w.typed("N", {objRow(k)});
    std::vector<RangeForm> ranges(m);
    for (size_t i = 0; i < m; ++i) {
        char t = rowType(s.rows.sense[i]);
        if (s.rows.twoSided(i)) {
            ranges[i] = rangeForm(s.rows.rangeLower[i], s.rows.rhs[i]);
            t = ranges[i].type;
        }
        w.typed(std::string_view(&t, 1), {names.row[i]});
    }
    for (size_t k = 0; k < nq; ++k) {
        const char t = rowType(s.qconstrs[k].sense);
        w.typed(std::string_view(&t, 1), {names.qc[k]});
    }
    for (size_t k = 0; k < numIndicators; ++k) {
        const char t = rowType(s.genconstrs[k].sense);
        w.typed(std::string_view(&t, 1), {names.gc[k]});
    }

    if (multiObjective(s)) {
        // The name closes the line, escaped, after one blank: any text is kept.
        w.section("OBJECTIVES");
        for (size_t k = 0; k < numObj; ++k) {
            const Objective& o = s.objectives[k];
            w.out += "    " + objRow(k) + " " + std::to_string(o.priority);
            for (double v : {o.weight, o.absTol, o.relTol}) {
                w.out += ' ';
                appendNumber(w.out, v);
            }
            if (!genericNames && !o.name.empty()) w.out += " " + escapeText(o.name);
            w.out += '\n';
        }
    }

    // Entries of the quadratic and indicator rows, by column.
    std::vector<ExtraEntry> extra;
    for (size_t k = 0; k < nq; ++k)
        for (size_t t = 0; t < s.qconstrs[k].lind.size(); ++t)
            extra.push_back({s.qconstrs[k].lind[t], static_cast<int>(k), s.qconstrs[k].lval[t]});
    for (size_t k = 0; k < numIndicators; ++k)
        for (size_t t = 0; t < s.genconstrs[k].vars.size(); ++t)
            extra.push_back({s.genconstrs[k].vars[t], static_cast<int>(nq + k), s.genconstrs[k].coeffs[t]});
    std::stable_sort(extra.begin(), extra.end(), [](const ExtraEntry& a, const ExtraEntry& b) { return a.col < b.col; });
    auto extraName = [&](int r) -> const std::string& {
        return static_cast<size_t>(r) < nq ? names.qc[r] : names.gc[r - nq];
    };

    w.section("COLUMNS");
    const ColumnView& cv = s.columnView();
    bool inMarker = false;
    int markers = 0;
    size_t next = 0;
    for (size_t j = 0; j < n; ++j) {
        const bool integer = s.cols.vtype[j] == 'I' || s.cols.vtype[j] == 'N';
        if (integer != inMarker) {
            const std::string marker = "MARKER" + std::to_string(markers++);
            w.line({marker, "'MARKER'", integer ? "'INTORG'" : "'INTEND'"});
            inMarker = integer;
        }
        const std::string& col = names.col[j];
        const size_t extraBegin = next;
        while (next < extra.size() && extra[next].col == static_cast<int>(j)) ++next;
        const bool empty = cv.beg[j] == cv.beg[j + 1] && extraBegin == next;
        if (s.cols.obj[j] != 0.0 || empty) w.line({col, names.obj}, &s.cols.obj[j]);
        for (size_t k = 1; k < numObj; ++k) {
            const double c = objectiveCoeff(s, k, j);
            if (c != 0.0) w.line({col, objRow(k)}, &c);
        }
        for (size_t k = cv.beg[j]; k < cv.beg[j + 1]; ++k) w.line({col, names.row[cv.ind[k]]}, &cv.val[k]);
        for (size_t k = extraBegin; k < next; ++k) w.line({col, extraName(extra[k].row)}, &extra[k].val);
    }
    if (inMarker) w.line({"MARKER" + std::to_string(markers), "'MARKER'", "'INTEND'"});

    w.section("RHS");
    for (size_t k = 0; k < numObj; ++k) {
        const double v = -objectiveConstant(s, k);
        if (v != 0.0) w.line({"RHS", objRow(k)}, &v);
    }
    for (size_t i = 0; i < m; ++i) {
        const double rhs = s.rows.twoSided(i) ? ranges[i].rhs : s.rows.rhs[i];
        if (rhs != 0.0) w.line({"RHS", names.row[i]}, &rhs);
    }
    for (size_t k = 0; k < nq; ++k)
        if (s.qconstrs[k].rhs != 0.0) w.line({"RHS", names.qc[k]}, &s.qconstrs[k].rhs);
    for (size_t k = 0; k < numIndicators; ++k)
        if (s.genconstrs[k].params[0] != 0.0) w.line({"RHS", names.gc[k]}, &s.genconstrs[k].params[0]);

    bool anyRange = false;
    for (size_t i = 0; i < m; ++i) {
        if (!s.rows.twoSided(i)) continue;
        if (!anyRange) w.section("RANGES");
        anyRange = true;
        w.line({"RNG", names.row[i]}, &ranges[i].range);
    }

    w.section("BOUNDS");
    for (size_t j = 0; j < n; ++j) {
        const std::string& col = names.col[j];
        const double lb = s.cols.lb[j], ub = s.cols.ub[j];
        const char t = s.cols.vtype[j];
        if (t == 'B') {
            w.typed("BV", {"BND", col});
            if (lb != 0.0) w.typed("LO", {"BND", col}, &lb);
            if (ub != 1.0) w.typed("UP", {"BND", col}, &ub);
        } else if (t == 'S' || t == 'N') {
            w.typed("SC", {"BND", col}, &ub);
            if (lb != 0.0) w.typed("LO", {"BND", col}, &lb);
        } else if (lb == ub) {
            w.typed("FX", {"BND", col}, &lb);
        } else if (lb == -kInfinity && ub == kInfinity) {
            w.typed("FR", {"BND", col});
        } else {
            if (lb == -kInfinity) w.typed("MI", {"BND", col});
            else if (lb != 0.0 || ub < 0.0) w.typed("LO", {"BND", col}, &lb);
            if (ub != kInfinity) w.typed("UP", {"BND", col}, &ub);
            // An integer column between markers with no bound line is
            // binary to some readers (HiGHS among them): a PL line keeps
            // its upper bound infinite there too.
            else if (t == 'I' && lb == 0.0) w.typed("PL", {"BND", col});
        }
    }

    bool anyPwl = false;
    for (size_t j = 0; j < s.pwlobj.size() && j < n; ++j) {
        const PwlObj& p = s.pwlobj[j];
        if (!p.empty() && !anyPwl) w.section("PWLOBJ");
        anyPwl = anyPwl || !p.empty();
        for (size_t t = 0; t < p.x.size(); ++t) {
            std::string x;
            appendNumber(x, p.x[t]);
            w.line({names.col[j], x}, &p.y[t]);
        }
    }

    if (numSos(s) > 0) {
        w.section("SOS");
        for (size_t k = 0; k < numSos(s); ++k) {
            const Sos& set = s.sos[k];
            w.typed(set.type == 2 ? "S2" : "S1", {"SOS", "s" + std::to_string(k)});
            for (size_t t = 0; t < set.ind.size(); ++t) w.line({names.col[set.ind[t]]}, &set.weight[t]);
        }
    }

    // Quadratic entries sorted by (column, column): v x_i x_j is the entry
    // (i, j) of a symmetric Q whose diagonal counts twice in 0.5 x'Qx.
    using QEntry = std::tuple<int, int, double>;
    auto writeQuad = [&](std::vector<QEntry>& q) {
        std::stable_sort(q.begin(), q.end(), [](const QEntry& a, const QEntry& b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        });
        for (const auto& [i, j, v] : q) w.line({names.col[i], names.col[j]}, &v);
    };
    if (!s.qobj.val.empty()) {
        w.section("QUADOBJ");
        std::vector<QEntry> q;
        for (size_t k = 0; k < s.qobj.size(); ++k) {
            const int i = std::min(s.qobj.row[k], s.qobj.col[k]), j = std::max(s.qobj.row[k], s.qobj.col[k]);
            q.emplace_back(i, j, i == j ? 2.0 * s.qobj.val[k] : s.qobj.val[k]);
        }
        writeQuad(q);
    }
    for (size_t k = 0; k < nq; ++k) {
        w.out += "QCMATRIX   " + names.qc[k] + "\n";
        std::vector<QEntry> q;
        const QuadTerms& t = s.qconstrs[k].q;
        for (size_t e = 0; e < t.size(); ++e) {
            if (t.row[e] == t.col[e]) {
                q.emplace_back(t.row[e], t.col[e], t.val[e]);
            } else {
                q.emplace_back(t.row[e], t.col[e], 0.5 * t.val[e]);
                q.emplace_back(t.col[e], t.row[e], 0.5 * t.val[e]);
            }
        }
        writeQuad(q);
    }

    if (numIndicators > 0) {
        w.section("INDICATORS");
        for (size_t k = 0; k < numIndicators; ++k) {
            const GenConstr& g = s.genconstrs[k];
            w.typed("IF", {names.gc[k], names.col[g.resvar]}, &g.params[1]);
        }
    }
    if (numIndicators < ng) {
        w.section("GENCONS");
        for (size_t k = numIndicators; k < ng; ++k) {
            const GenConstr& g = s.genconstrs[k];
            const char* kind = genKindName(g.type);
            const std::string typeText = kind ? kind : std::to_string(g.type);
            w.out += " " + typeText + " " + names.gc[k] + "\n";
            if (g.resvar >= 0) w.line({"RES", names.col[g.resvar]});
            for (int v : g.vars) w.line({"VAR", names.col[v]});
            for (double c : g.coeffs) w.line({"COEF"}, &c);
            for (double p : g.params) w.line({"PARAM"}, &p);
            if (g.sense) w.line({"SENSE", std::string_view(&g.sense, 1)});
            if (!g.options.empty()) w.out += "    OPTIONS " + escapeText(g.options) + "\n";
        }
    }
    w.section("ENDATA");
    return std::move(w.out);
}

}  // namespace vdl
