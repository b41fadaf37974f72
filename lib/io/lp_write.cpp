// Writing LP files.  Layout:
//   \ Model: <name>
//   Minimize | Maximize
//    obj: 2 x + 3 y + [ 2 x ^ 2 + 4 x * y ] / 2 + 5
//   Minimize | Maximize multi-objectives    several objectives, in place of the above:
//    cost: Priority=2 Weight=1 AbsTol=1e-06 RelTol=0    the name and ':' only for a named one
//     2 x + 3 y + 5
//    Priority=1 Weight=-1 AbsTol=0 RelTol=0.1
//     x - y
//   PWLObj                            piecewise-linear objective terms
//    x: 0 1 2 0.5 4 3                 the points (x, y) in turn
//   Subject To
//    c0: x + y >= 2                   linear rows
//    r1: -1 <= x - y <= 3             two-sided rows
//    q0: x + [ x ^ 2 + y ^ 2 ] <= 4   quadratic rows (the brackets mark them)
//    i0: b = 1 -> x + y <= 3          indicators
//   Bounds / Generals / Binaries / Semi-Continuous
//   SOS
//    s0: S1 :: x : 1 y : 2
//   General Constraints
//    GC0: MAX | res | vars | coeffs | params | sense | options
//   End
// Columns are numbered by first appearance when read; when the text would
// not meet them in index order, the objective lists every column (zero
// coefficients included) so that their order survives.
#include <cmath>
#include <cstring>

#include "store/genconstr_kinds.h"
#include "io/file.h"
#include "io/formats.h"
#include "io/lp_names.h"
#include "io/model_names.h"

namespace vdl {
namespace {

const char* const kReserved[] = {"min",  "minimize", "minimum", "max",     "maximize", "maximum", "subject",
                                 "such", "st",       "s.t.",    "bounds",  "bound",    "general", "generals",
                                 "gen",  "binary",   "binaries", "bin",    "semi",     "semis",   "sos",
                                 "end",  "free",     "inf",     "infinity", "pwlobj"};

// Names may start with a digit: the reader takes a word as a number only
// when all of it is one.
bool usableLpRowName(std::string_view n) {
    if (n.empty() || lpNameLength(n) != n.size()) return false;
    for (unsigned char c : n)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

// Row names are always followed by ':', so any word will do; column names
// stand alone and must read as neither a number nor a keyword.
bool usableLpName(std::string_view n) {
    double number;
    if (!usableLpRowName(n) || parseNumber(n, &number)) return false;
    for (const char* r : kReserved)
        if (equalsIgnoreCase(n, r)) return false;
    return true;
}

class LpWriter {
public:
    LpWriter(ModelState& s, const ElementNames& names, bool generic, bool fullObjective)
        : s_(s), names_(names), generic_(generic), full_(fullObjective), seen_(numCols(s), 0) {
        order_.reserve(numCols(s));
    }

    std::string run() {
        const size_t n = numCols(s_), m = numRows(s_), ng = numGenConstrs(s_);
        size_t numIndicators = 0;
        while (numIndicators < ng && isIndicator(s_.genconstrs[numIndicators])) ++numIndicators;
        out_.reserve(32 * (s_.rows.beg[m] + n + m) + 1024);

        out_ += "\\ Model: " + oneLine(s_.modelName) + "\n";
        out_ += s_.modelSense == -1 ? "Maximize" : "Minimize";
        if (multiObjective(s_)) {
            out_ += " multi-objectives\n";
            for (size_t k = 0; k < s_.objectives.size(); ++k) {
                objectiveHeader(k);
                objective(k, "  ");
            }
        } else {
            out_ += '\n';
            objective(0, " obj:");
        }
        pwlObjectives();
        out_ += "Subject To\n";
        for (size_t i = 0; i < m; ++i) {
            begin(" " + names_.row[i] + ":");
            if (s_.rows.twoSided(i)) {
                out_ += ' ';
                bound(s_.rows.rangeLower[i]);
                out_ += " <=";
            }
            terms(s_.rows.ind.data() + s_.rows.beg[i], s_.rows.val.data() + s_.rows.beg[i],
                  s_.rows.beg[i + 1] - s_.rows.beg[i]);
            if (s_.rows.beg[i] == s_.rows.beg[i + 1] && n > 0) term(0.0, 0);
            rhs(s_.rows.twoSided(i) ? '<' : s_.rows.sense[i], s_.rows.rhs[i]);
        }
        for (size_t k = 0; k < numQConstrs(s_); ++k) {
            const QConstr& q = s_.qconstrs[k];
            begin(" " + names_.qc[k] + ":");
            terms(q.lind.data(), q.lval.data(), q.lind.size());
            quadratic(q.q, false);
            rhs(q.sense, q.rhs);
        }
        for (size_t k = 0; k < numIndicators; ++k) {
            const GenConstr& g = s_.genconstrs[k];
            begin(" " + names_.gc[k] + ": " + name(g.resvar) + " = " + (g.params[1] == 0.0 ? "0" : "1") + " ->");
            terms(g.vars.data(), g.coeffs.data(), g.vars.size());
            if (g.vars.empty() && n > 0) term(0.0, 0);
            rhs(g.sense, g.params[0]);
        }
        bounds();
        typeList("Generals", "IN");
        typeList("Binaries", "B");
        typeList("Semi-Continuous", "SN");
        sos();
        genconstrs(numIndicators);
        out_ += "End\n";
        return std::move(out_);
    }

    // Whether the columns first appear in index order.
    bool inOrder() const {
        if (order_.size() != numCols(s_)) return false;
        for (size_t k = 0; k < order_.size(); ++k)
            if (order_[k] != static_cast<int>(k)) return false;
        return true;
    }

private:
    // Objective k's line of terms and constant after `head`; objective 0
    // lists every column when the order needs it, and its quadratic terms.
    void objective(size_t k, const std::string& head) {
        begin(head);
        for (size_t j = 0; j < numCols(s_); ++j) {
            const double c = objectiveCoeff(s_, k, j);
            if ((full_ && k == 0) || c != 0.0) term(c, static_cast<int>(j));
        }
        if (k == 0) quadratic(s_.qobj, true);
        const double constant = objectiveConstant(s_, k);
        if (constant != 0.0) {
            sign(constant);
            out_ += ' ';
            appendNumber(out_, std::fabs(constant));
        }
        out_ += '\n';
    }
    void objectiveHeader(size_t k) {
        const Objective& o = s_.objectives[k];
        out_ += ' ';
        if (!o.name.empty() && !generic_) out_ += o.name + ": ";
        out_ += "Priority=" + std::to_string(o.priority) + " Weight=";
        appendNumber(out_, o.weight);
        out_ += " AbsTol=";
        appendNumber(out_, o.absTol);
        out_ += " RelTol=";
        appendNumber(out_, o.relTol);
        out_ += '\n';
    }

    void pwlObjectives() {
        bool any = false;
        for (size_t j = 0; j < s_.pwlobj.size() && j < numCols(s_); ++j) {
            const PwlObj& p = s_.pwlobj[j];
            if (p.empty()) continue;
            if (!any) out_ += "PWLObj\n";
            any = true;
            out_ += ' ' + name(static_cast<int>(j)) + ':';
            for (size_t t = 0; t < p.x.size(); ++t) {
                out_ += ' ';
                appendNumber(out_, p.x[t]);
                out_ += ' ';
                appendNumber(out_, p.y[t]);
            }
            out_ += '\n';
        }
    }

    const std::string& name(int j) {
        if (!seen_[j]) {
            seen_[j] = 1;
            order_.push_back(j);
        }
        return names_.col[j];
    }

    // Starts an expression line; long expressions wrap before a sign.
    void begin(const std::string& head) {
        out_ += head;
        lineTerms_ = 0;
        first_ = true;
    }
    void sign(double v) {
        if (++lineTerms_ > 8) {
            out_ += "\n  ";
            lineTerms_ = 1;
        }
        if (std::signbit(v)) out_ += " -";
        else if (!first_) out_ += " +";
        first_ = false;
    }
    void coefficient(double v) {
        const double a = std::fabs(v);
        if (a == 1.0) return;
        out_ += ' ';
        appendNumber(out_, a);
    }
    void term(double v, int j) {
        sign(v);
        coefficient(v);
        out_ += ' ';
        out_ += name(j);
    }
    void terms(const int* ind, const double* val, size_t count) {
        for (size_t k = 0; k < count; ++k) term(val[k], ind[k]);
    }
    // A bracket of v x_i x_j terms; the objective's is written doubled, over 2.
    void quadratic(const QuadTerms& q, bool objective) {
        if (objective && q.val.empty()) return;
        if (!first_) out_ += " +";
        out_ += " [";
        first_ = true;
        for (size_t k = 0; k < q.size(); ++k) {
            const double v = objective ? 2.0 * q.val[k] : q.val[k];
            sign(v);
            coefficient(v);
            out_ += ' ';
            out_ += name(q.row[k]);
            if (q.row[k] == q.col[k]) {
                out_ += " ^ 2";
            } else {
                out_ += " * ";
                out_ += name(q.col[k]);
            }
        }
        out_ += objective ? " ] / 2" : " ]";
        first_ = false;
    }
    void bound(double v) {
        if (v == kInfinity) out_ += "inf";
        else if (v == -kInfinity) out_ += "-inf";
        else appendNumber(out_, v);
    }
    void rhs(char sense, double v) {
        out_ += sense == '<' ? " <= " : sense == '>' ? " >= " : " = ";
        bound(v);
        out_ += '\n';
    }

    void bounds() {
        out_ += "Bounds\n";
        for (size_t j = 0; j < numCols(s_); ++j) {
            const double lb = s_.cols.lb[j], ub = s_.cols.ub[j];
            const double defaultUb = s_.cols.vtype[j] == 'B' ? 1.0 : kInfinity;
            if (lb == 0.0 && !std::signbit(lb) && ub == defaultUb) continue;
            out_ += ' ';
            if (lb <= -kInfinity && ub >= kInfinity) {
                out_ += name(static_cast<int>(j)) + " free\n";
            } else if (lb == ub) {
                out_ += name(static_cast<int>(j)) + " = ";
                bound(lb);
                out_ += '\n';
            } else {
                bound(lb);
                out_ += " <= " + name(static_cast<int>(j)) + " <= ";
                bound(ub);
                out_ += '\n';
            }
        }
    }

    void typeList(const char* header, const char* types) {
        bool any = false;
        int onLine = 0;
        for (size_t j = 0; j < numCols(s_); ++j) {
            if (!std::strchr(types, s_.cols.vtype[j])) continue;
            if (!any) out_ += std::string(header) + "\n";
            any = true;
            out_ += ' ';
            out_ += name(static_cast<int>(j));
            if (++onLine == 10) {
                out_ += '\n';
                onLine = 0;
            }
        }
        if (onLine) out_ += '\n';
    }

    void sos() {
        if (numSos(s_) == 0) return;
        out_ += "SOS\n";
        for (size_t k = 0; k < numSos(s_); ++k) {
            const Sos& set = s_.sos[k];
            out_ += " s" + std::to_string(k) + (set.type == 2 ? ": S2 ::" : ": S1 ::");
            for (size_t t = 0; t < set.ind.size(); ++t) {
                out_ += ' ';
                out_ += name(set.ind[t]);
                out_ += " : ";
                appendNumber(out_, set.weight[t]);
            }
            out_ += '\n';
        }
    }

    void genconstrs(size_t from) {
        if (from >= numGenConstrs(s_)) return;
        out_ += "General Constraints\n";
        for (size_t k = from; k < numGenConstrs(s_); ++k) {
            const GenConstr& g = s_.genconstrs[k];
            const char* kind = genKindName(g.type);
            out_ += " " + names_.gc[k] + ": " + (kind ? kind : std::to_string(g.type)) + " |";
            if (g.resvar >= 0) out_ += " " + name(g.resvar);
            out_ += " |";
            for (int v : g.vars) out_ += " " + name(v);
            out_ += " |";
            for (double c : g.coeffs) {
                out_ += ' ';
                appendNumber(out_, c);
            }
            out_ += " |";
            for (double p : g.params) {
                out_ += ' ';
                appendNumber(out_, p);
            }
            out_ += " |";
            if (g.sense) {
                out_ += ' ';
                out_ += g.sense;
            }
            out_ += " | " + escapeText(g.options) + "\n";
        }
    }

    ModelState& s_;
    const ElementNames& names_;
    bool generic_;  // objectives written without their names
    bool full_;
    std::vector<char> seen_;
    std::vector<int> order_;
    std::string out_;
    int lineTerms_ = 0;
    bool first_ = true;
};

}  // namespace

std::string writeLp(ModelState& s, bool genericNames) {
    // The reader takes the rest of the first line as the model name.
    checkModelName(s, "\r\n", "a line break", "an LP file");
    const ElementNames names = elementNames(s, genericNames, {"an LP file", "rlp", usableLpName, usableLpRowName});
    if (!genericNames)
        for (size_t k = 0; k < s.objectives.size(); ++k) checkObjectiveName(s, k, usableLpRowName, "an LP file", "rlp");
    LpWriter plain(s, names, genericNames, false);
    std::string text = plain.run();
    if (plain.inOrder()) return text;
    return LpWriter(s, names, genericNames, true).run();
}

}  // namespace vdl
