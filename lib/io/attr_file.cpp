// Attribute files: solutions (.sol) and MIP starts (.mst) as "name value"
// lines, hints (.hnt) as "name value [priority]", branching priorities
// (.ord) as "name priority", bases (.bas) in the MPS basis layout, and
// general attribute files (.attr) with one "Attribute [element] value" line
// per stored input value.  '#' starts a comment line.  An element is named
// by its name, or by "#<index>" when it has no usable one.  Reading checks
// the whole file first and then queues every value, or none.
#include "io/attr_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "store/attrs.h"
#include "store/errors.h"
#include "io/model_names.h"

namespace vdl {
namespace {

// Empty for kinds without names.
std::string_view elementName(const ModelState& s, ElemKind k, size_t i) {
    // The view borrows the text held by the model, so it must not be kept past a change to the
    // model's names.
    switch (k) {
        case ElemKind::Var: return s.cols.name[i].view();
        case ElemKind::Constr: return s.rows.name[i].view();
        case ElemKind::QConstr: return s.qconstrs[i].name;
        case ElemKind::GenConstr: return s.genconstrs[i].name;
        default: return {};
    }
}

// A name serves as a key only if it reads back as one word: a blank or control character would
// split it, and a leading '#' would make it a comment or an index. Bytes from 0x80 up pass,
// because the loop compares unsigned values, so UTF-8 names are usable.
bool usableKey(std::string_view n) {
    if (n.empty() || n[0] == '#') return false;
    for (unsigned char c : n)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

// Keys of the updated elements of one kind, and the way back.
class Keys {
public:
    // Keeps a reference to the state, so a Keys object must not outlive it.
    Keys(const ModelState& s, ElemKind k) : s_(s), kind_(k) {}

    // Gives every element a key that find() maps back to the same element. Names x, x and ""
    // become x, #1 and #2: the first holder of a name keeps it, and later duplicates and unusable
    // names fall back to their index.
    std::vector<std::string> all() const {
        const size_t n = s_.kind(kind_).count;
        std::vector<std::string> keys(n);
        std::unordered_set<std::string> used;
        for (size_t i = 0; i < n; ++i) {
            const std::string_view name = elementName(s_, kind_, i);
            // The order of the tests matters: an unusable name is never entered in the used set.
            if (usableKey(name) && used.emplace(name).second) keys[i] = name;
            else keys[i] = "#" + std::to_string(i);
        }
        return keys;
    }

    // Index of the element a key names, or -1.
    int find(std::string_view key) {
        // The map is built on the first lookup and never refreshed, so the names must stay as they
        // are while this object is in use.
        if (!built_) {
            const size_t n = s_.kind(kind_).count;
            // Runs from the last element to the first, so that for duplicate names the lowest
            // index is stored last and wins. This matches all(), which gives the plain name to the
            // first holder.
            for (size_t i = n; i-- > 0;) {
                const std::string_view name = elementName(s_, kind_, i);
                if (usableKey(name)) map_[std::string(name)] = static_cast<int>(i);
            }
            built_ = true;
        }
        auto it = map_.find(std::string(key));
        if (it != map_.end()) return it->second;
        // No usable name starts with '#', so an index key cannot hide a real name.
        if (key.size() >= 2 && key[0] == '#') return indexAfter(key, 1);
        // An element without a name of its own reads as its generic name
        // (C<j>, R<i>, QC<k>, GC<k>), which files written elsewhere use too.
        const std::string_view prefix = genericPrefix(kind_);
        if (prefix.empty() || key.substr(0, prefix.size()) != prefix) return -1;
        const int i = indexAfter(key, prefix.size());
        // A generic name counts only for an element that has no usable name. If column 3 is called
        // "cost", the key C3 finds nothing; if some column is really called "C3", the map has
        // already returned that one.
        return i >= 0 && !usableKey(elementName(s_, kind_, static_cast<size_t>(i))) ? i : -1;
    }

private:
    static std::string_view genericPrefix(ElemKind k) {
        switch (k) {
            case ElemKind::Var: return "C";
            case ElemKind::Constr: return "R";
            case ElemKind::QConstr: return "QC";
            case ElemKind::GenConstr: return "GC";
            default: return "";
        }
    }
    // The element whose index is written in key from position `from` on, or -1.
    int indexAfter(std::string_view key, size_t from) const {
        // Signs, decimal points and exponents are refused, so "#1e2" or "#-1" is no index.
        const std::string_view digits = key.substr(from);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
        double v;
        // The range is checked while the value is still a double, so a long run of digits cannot
        // overflow the cast. With 5 elements, "#4" is accepted and "#5" gives -1.
        if (!parseNumber(digits, &v) || v >= double(s_.kind(kind_).count)) return -1;
        return static_cast<int>(v);
    }

    const ModelState& s_;
    ElemKind kind_;
    // Usable names to the lowest index that carries them; other elements are absent.
    std::unordered_map<std::string, int> map_;
    bool built_ = false;
};

// '#' starts a comment unless a digit follows: "#3" names element 3.
bool isCommentOrBlank(std::string_view line) {
    // The header lines written below put a space after '#', so they read as comments, while "#3
    // 1.5" is data for element 3.
    line = trim(line);
    return line.empty() || (line[0] == '#' && !(line.size() > 1 && line[1] >= '0' && line[1] <= '9'));
}

// NaN fails the first comparison, since it never equals itself, and infinities fail the range
// test. Both are tested before the cast, which is undefined for values an int cannot hold.
int toInt(double v, int line, const char* what) {
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
        throw ParseError(line, std::string("invalid ") + what);
    return static_cast<int>(v);
}

// ------------------------------------------------------------------ values

// Values queued for one attribute.
struct Values {
    // One list per attribute. Entry k of ind belongs to entry k of num, or of str for a text
    // attribute; num also carries integers and characters, which a double holds exactly. Model
    // attributes store -1 as the index, and applyAll does not use it.
    const char* attr;
    std::vector<int> ind;
    std::vector<double> num;
    std::vector<std::string> str;
};

// Queues every list or nothing: on a failure the queued edits are dropped.
int applyAll(VDLmodel* model, std::vector<Values>& lists) {
    // Goes through the public setters, so their checks apply to values from a file too. The
    // rollback below relies on the setters adding their edits at the end of pendingEdits.
    ModelState& s = *model->state;
    const size_t edits = s.pendingEdits.size();
    const bool touched = s.editsTouchSolution;
    for (Values& v : lists) {
        const int id = attrId(v.attr);
        const AttrDef& a = attrDef(id);
        const int len = static_cast<int>(v.ind.size());
        const bool model_ = a.kind == ElemKind::Model;
        int rc = 0;
        // A list can be empty, for instance when the file names no variable of this model.
        // Skipping it also protects the back() calls below, which need at least one value.
        if (len == 0) continue;
        if (a.type == AttrType::String) {
            std::vector<const char*> texts;
            // The pointers refer to the strings in v.str, which stay unchanged until the setter
            // returns.
            for (const std::string& t : v.str) texts.push_back(t.c_str());
            // A model attribute has a single value, so when the file repeats it the last line
            // counts.
            rc = model_ ? VDLsetstrattr(model, a.name, texts.back())
                        : VDLsetstrattrlist(model, a.name, len, v.ind.data(), texts.data());
        } else if (a.type == AttrType::Double) {
            rc = model_ ? VDLsetdblattr(model, a.name, v.num.back())
                        : VDLsetdblattrlist(model, a.name, len, v.ind.data(), v.num.data());
        } else if (a.type == AttrType::Int) {
            std::vector<int> ints(v.num.begin(), v.num.end());
            rc = model_ ? VDLsetintattr(model, a.name, ints.back())
                        : VDLsetintattrlist(model, a.name, len, v.ind.data(), ints.data());
        } else {
            // Char attributes are element attributes only.
            std::vector<char> chars(v.num.begin(), v.num.end());
            rc = VDLsetcharattrlist(model, a.name, len, v.ind.data(), chars.data());
        }
        if (rc) {
            // Removes the edits of earlier lists too, not just those of the list that failed: if
            // hint values were queued and the priorities are refused, both go. Edits that were
            // pending before the call stay, and the solution flag returns to its earlier value.
            s.pendingEdits.erase(s.pendingEdits.begin() + static_cast<std::ptrdiff_t>(edits), s.pendingEdits.end());
            s.editsTouchSolution = touched;
            return rc;
        }
    }
    return 0;
}

// "name value [value]" lines about variables; unknown names are skipped.
void readVarLines(std::string_view text, ModelState& s, int minValues, int maxValues,
                  const std::function<void(int var, const double* values, int count, int line)>& take) {
    // Parses each line and passes the values of known variables to take, in file order and with
    // repeats included. An exception from take ends the reading.
    Keys keys(s, ElemKind::Var);
    LineReader lines(text);
    std::string_view line;
    while (lines.next(&line)) {
        if (isCommentOrBlank(line)) continue;
        std::string_view rest = line;
        const std::string_view key = nextWord(rest);
        // Room for two values, so maxValues must not exceed 2.
        double values[2];
        int count = 0;
        for (std::string_view w; !(w = nextWord(rest)).empty();) {
            // Tested before the store, which keeps the write inside the array.
            if (count == maxValues) throw ParseError(lines.lineno(), "too many values");
            values[count++] = needNumber(w, lines.lineno(), "value");
        }
        if (count < minValues) throw ParseError(lines.lineno(), "missing value");
        // The lookup comes after the numbers are parsed, so a malformed line is an error even when
        // its variable is unknown.
        const int j = keys.find(key);
        if (j >= 0) take(j, values, count, lines.lineno());
    }
}

// The MPS basis layout: XU/XL pair a basic column with a nonbasic row, UL
// puts a column at its upper bound, LL at its lower bound, BS makes it
// superbasic.  Unmentioned columns are at their lower bound, rows basic.
void readBasis(std::string_view text, ModelState& s, std::vector<Values>& out) {
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    Values vb{"VBasis"}, cb{"CBasis"};
    // These defaults stand for whatever the file leaves out: -1 is a column at its lower bound, 0
    // a basic row. Both lists cover every element, so a basis file replaces the whole basis and
    // does not merge with an existing one.
    vb.num.assign(n, -1.0);
    cb.num.assign(m, 0.0);
    Keys cols(s, ElemKind::Var), rows(s, ElemKind::Constr);
    LineReader lines(text);
    std::string_view line;
    bool ended = false;
    while (!ended && lines.next(&line)) {
        if (line.empty() || line[0] == '*' || isCommentOrBlank(line)) continue;
        std::string_view rest = line;
        const std::string_view code = nextWord(rest);
        // Text in the first column marks a section line; data lines start with a blank. Anything
        // after ENDATA is not read.
        if (!isBlank(line[0])) {
            if (code == "ENDATA") ended = true;
            else if (code != "NAME") throw ParseError(lines.lineno(), "unknown section '" + std::string(code) + "'");
            continue;
        }
        const std::string_view colName = nextWord(rest), rowName = nextWord(rest);
        // For an empty column name this gives -1; the branches below decide whether that is an
        // error.
        const int j = cols.find(colName);
        if (code == "XU" || code == "XL") {
            if (rowName.empty()) throw ParseError(lines.lineno(), "missing row name");
            const int i = rows.find(rowName);
            // Column and row are set independently, so an unknown name on one side does not stop
            // the other from taking effect. XU and XL store the same values: column basic, row
            // nonbasic.
            if (j >= 0) vb.num[j] = 0.0;
            if (i >= 0) cb.num[i] = -1.0;
        } else if (code == "UL" || code == "LL" || code == "BS") {
            if (colName.empty()) throw ParseError(lines.lineno(), "missing column name");
            if (j >= 0) vb.num[j] = code == "UL" ? -2.0 : code == "LL" ? -1.0 : -3.0;
        } else {
            throw ParseError(lines.lineno(), "invalid basis code '" + std::string(code) + "'");
        }
    }
    // Without the end mark a cut-off file would pass as a basis whose remaining elements have
    // default status. Throwing here happens before anything is queued.
    if (!ended) throw ParseError(lines.lineno(), "missing ENDATA (file truncated?)");
    for (size_t j = 0; j < n; ++j) vb.ind.push_back(static_cast<int>(j));
    for (size_t i = 0; i < m; ++i) cb.ind.push_back(static_cast<int>(i));
    out.push_back(std::move(vb));
    out.push_back(std::move(cb));
}

// "Attribute value" for model attributes, "Attribute element value" for
// element attributes; texts run to the end of the line.
void readAttributes(std::string_view text, ModelState& s, std::vector<Values>& out) {
    // Maps an attribute id to its list's position in out, so lines of one attribute may be
    // scattered through the file and still end in one list.
    std::unordered_map<int, size_t> listOf;
    // One lookup per element kind, created when the first line of that kind appears, so that its
    // name map is built once and not per line.
    std::vector<std::unique_ptr<Keys>> keys(kNumElemKinds);
    LineReader lines(text);
    std::string_view line;
    while (lines.next(&line)) {
        if (isCommentOrBlank(line)) continue;
        const int lineno = lines.lineno();
        std::string_view rest = line;
        const std::string_view name = nextWord(rest);
        const int id = attrId(std::string(name).c_str());
        if (id < 0) throw ParseError(lineno, "unknown attribute '" + std::string(name) + "'");
        const AttrDef& a = attrDef(id);
        if (!a.settable) throw ParseError(lineno, "attribute '" + std::string(a.name) + "' cannot be set");
        int index = -1;
        if (a.kind != ElemKind::Model) {
            const int k = static_cast<int>(a.kind);
            if (!keys[k]) keys[k] = std::make_unique<Keys>(s, a.kind);
            const std::string_view key = nextWord(rest);
            if (key.empty()) throw ParseError(lineno, "missing element");
            index = keys[k]->find(key);
            // The line is left before its value is parsed, so the value of an unknown element is
            // not checked.
            if (index < 0) continue;  // an element this model does not have
        }
        // out.size() is the position the new list is about to take, so the entry must be made
        // before the push_back. The reference to the list is taken after it, because growing out
        // can move the lists.
        auto [it, added] = listOf.emplace(id, out.size());
        if (added) out.push_back(Values{a.name});
        Values& v = out[it->second];
        v.ind.push_back(index);
        if (a.type == AttrType::String) {
            needUtf8(rest, lineno);
            // Drops just the one separator after the previous word, so further leading blanks stay
            // part of the text. The escapes that writeAttributes puts in are undone here.
            v.str.push_back(unescapeText(rest.empty() ? rest : rest.substr(1)));
            continue;
        }
        const std::string_view word = trim(rest);
        if (a.type == AttrType::Char) {
            if (word.size() != 1) throw ParseError(lineno, "invalid character value '" + std::string(word) + "'");
            // Goes through unsigned char so that the stored number is 0 to 255 whether or not
            // plain char is signed; applyAll turns it back into a char.
            v.num.push_back(static_cast<unsigned char>(word[0]));
        } else {
            const double x = needNumber(word, lineno, "value");
            v.num.push_back(a.type == AttrType::Int ? toInt(x, lineno, "integer value") : x);
        }
    }
}

// ----------------------------------------------------------------- writing

void appendLine(std::string& out, const std::string& key, double v) {
    out += key;
    out += ' ';
    appendNumber(out, v);
    out += '\n';
}

// Reads a whole Double or Int attribute into doubles, so the writers need not care which type it
// has. The values mean something only when 0 is returned.
int readList(VDLmodel* model, const char* attr, size_t n, std::vector<double>& values) {
    std::vector<int> ind(n);
    for (size_t j = 0; j < n; ++j) ind[j] = static_cast<int>(j);
    values.assign(n, 0.0);
    const AttrDef& a = attrDef(attrId(attr));
    if (a.type == AttrType::Double) return VDLgetdblattrlist(model, attr, static_cast<int>(n), ind.data(), values.data());
    std::vector<int> ints(n);
    const int rc = VDLgetintattrlist(model, attr, static_cast<int>(n), ind.data(), ints.data());
    values.assign(ints.begin(), ints.end());
    return rc;
}

int writeVarValues(VDLmodel* model, const char* header, const char* attr, std::string& out) {
    ModelState& s = *model->state;
    const size_t n = s.kind(ElemKind::Var).count;
    std::vector<double> x;
    if (n > 0) {
        if (int rc = readList(model, attr, n, x)) return rc;
    } else if (!elementAttrAvailable(s, attrId(attr))) {
        return fail(model, VDL_ERROR_DATA_NOT_AVAILABLE, "Unable to retrieve attribute '%s'", attr);
    }
    // Output starts only after the values have been read, so a failed read leaves out as it was.
    out += header;
    const std::vector<std::string> keys = Keys(s, ElemKind::Var).all();
    for (size_t j = 0; j < n; ++j) appendLine(out, keys[j], x[j]);
    return 0;
}

// A basis has as many basic members as there are rows, so the number of basic columns equals the
// number of nonbasic rows: with 3 rows of which 1 is basic, 2 columns must be basic. The layout
// depends on this, since every XU or XL line uses up one of each. On failure out may already hold
// some lines.
int writeBasis(VDLmodel* model, std::string& out) {
    ModelState& s = *model->state;
    const size_t n = s.kind(ElemKind::Var).count, m = s.kind(ElemKind::Constr).count;
    std::vector<double> vb, cb;
    if (int rc = readList(model, "VBasis", n, vb)) return rc;
    if (int rc = readList(model, "CBasis", m, cb)) return rc;
    const std::vector<std::string> cols = Keys(s, ElemKind::Var).all(), rows = Keys(s, ElemKind::Constr).all();
    std::vector<size_t> nonbasicRows;
    for (size_t i = 0; i < m; ++i)
        if (cb[i] != 0.0) nonbasicRows.push_back(i);
    size_t paired = 0;
    out += "NAME " + oneLine(s.modelName) + "\n";
    for (size_t j = 0; j < n; ++j) {
        if (vb[j] == 0.0) {
            if (paired == nonbasicRows.size())
                return fail(model, VDL_ERROR_FILE_WRITE, "The basis has more basic variables than nonbasic constraints");
            // The k-th basic column takes the k-th nonbasic row. Which ones meet carries no
            // meaning, because the reader sets the two independently. With column statuses 0, -1,
            // 0 and row statuses -1, 0, -1, column 0 pairs with row 0 and column 2 with row 2.
            const size_t i = nonbasicRows[paired++];
            // Equality rows are written as XL, like '>' rows.
            out += (s.rows.sense[i] == '<' ? " XU " : " XL ") + cols[j] + " " + rows[i] + "\n";
        } else if (vb[j] == -2.0) {
            out += " UL " + cols[j] + "\n";
        } else if (vb[j] == -3.0) {
            out += " BS " + cols[j] + "\n";
        }
    }
    // Catches the opposite mismatch: rows left over here would be read back as basic.
    if (paired != nonbasicRows.size())
        return fail(model, VDL_ERROR_FILE_WRITE, "The basis has fewer basic variables than nonbasic constraints");
    out += "ENDATA\n";
    return 0;
}

// Writes the stored values that differ from their defaults. Reading such a file into a model that
// already has values therefore leaves the omitted ones alone and does not reset them.
void writeAttributes(ModelState& s, std::string& out) {
    out += "# Attributes of model " + oneLine(s.modelName) + "\n";
    for (int k = 0; k < kNumElemKinds; ++k) {
        const auto kind = static_cast<ElemKind>(k);
        const KindState& ks = s.kind(kind);
        if (ks.extras.empty()) continue;
        // Attributes in table order, so that the file does not depend on hashing.
        std::vector<int> ids;
        for (const auto& entry : ks.extras) ids.push_back(entry.first);
        std::sort(ids.begin(), ids.end());
        // The model itself is one element without a key, so a single empty string keeps the loops
        // below the same for all kinds.
        const std::vector<std::string> keys = kind == ElemKind::Model ? std::vector<std::string>{""} : Keys(s, kind).all();
        const size_t count = kind == ElemKind::Model ? 1 : ks.count;
        for (int id : ids) {
            const AttrDef& a = attrDef(id);
            const ExtraValues& e = ks.extras.at(id);
            for (size_t i = 0; i < count; ++i) {
                std::string prefix = std::string(a.name) + " ";
                if (kind != ElemKind::Model) prefix += keys[i] + " ";
                if (a.type == AttrType::String) {
                    // The stored array may be shorter than the element count; elements beyond its
                    // end have no text, and empty texts are left out.
                    if (i < e.str.size() && !e.str[i].empty()) out += prefix + escapeText(e.str[i]) + "\n";
                    continue;
                }
                // Elements past the end of the stored array have the default and so produce no
                // line.
                const double v = i < e.num.size() ? e.num[i] : a.dflt;
                if (v == a.dflt) continue;
                if (a.type == AttrType::Char) {
                    out += prefix + static_cast<char>(v) + "\n";
                } else {
                    out += prefix;
                    appendNumber(out, v);
                    out += '\n';
                }
            }
        }
    }
}

}  // namespace

// Parsing fills the lists and applyAll queues them at the end, so a ParseError thrown by a reader
// leaves the model's pending edits untouched.
int readAttrFile(VDLmodel* model, FileKind kind, std::string_view text) {
    ModelState& s = *model->state;
    std::vector<Values> lists;
    switch (kind) {
        case FileKind::Solution:
        // A solution file is read as a start: its values go to Start, and X is not set.
        case FileKind::MipStart: {
            Values start{"Start"};
            readVarLines(text, s, 1, 1, [&](int j, const double* v, int, int) {
                start.ind.push_back(j);
                start.num.push_back(v[0]);
            });
            lists.push_back(std::move(start));
            break;
        }
        case FileKind::Hints: {
            Values value{"VarHintVal"}, priority{"VarHintPri"};
            readVarLines(text, s, 1, 2, [&](int j, const double* v, int count, int line) {
                value.ind.push_back(j);
                value.num.push_back(v[0]);
                // The priority is optional, so the two lists can differ in length and each keeps
                // its own indices. From "x 3 5" and "y 2", the values cover x and y, the
                // priorities just x.
                if (count < 2) return;
                priority.ind.push_back(j);
                priority.num.push_back(toInt(v[1], line, "priority"));
            });
            lists.push_back(std::move(value));
            lists.push_back(std::move(priority));
            break;
        }
        case FileKind::Priorities: {
            Values priority{"BranchPriority"};
            readVarLines(text, s, 1, 1, [&](int j, const double* v, int, int line) {
                priority.ind.push_back(j);
                priority.num.push_back(toInt(v[0], line, "priority"));
            });
            lists.push_back(std::move(priority));
            break;
        }
        case FileKind::Basis: readBasis(text, s, lists); break;
        case FileKind::Attributes: readAttributes(text, s, lists); break;
        // JSON solutions can be written below but not read, so that kind ends here.
        default: return fail(model, VDL_ERROR_INTERNAL, "Not an attribute file kind");
    }
    return applyAll(model, lists);
}

int writeAttrFile(VDLmodel* model, FileKind kind, std::string& out) {
    ModelState& s = *model->state;
    switch (kind) {
        case FileKind::Solution: {
            double obj = 0.0;
            // Without an objective value the call returns before anything is written.
            if (int rc = VDLgetdblattr(model, "ObjVal", &obj)) return rc;
            std::string header = "# Solution for model " + oneLine(s.modelName) + "\n# Objective value = ";
            appendNumber(header, obj);
            return writeVarValues(model, (header + "\n").c_str(), "X", out);
        }
        case FileKind::MipStart:
            // The values come from the solution X, not from the Start attribute, so this needs a
            // solution as well.
            return writeVarValues(model, ("# MIP start for model " + oneLine(s.modelName) + "\n").c_str(), "X", out);
        case FileKind::Hints: {
            const size_t n = s.kind(ElemKind::Var).count;
            std::vector<double> value, priority;
            if (int rc = readList(model, "VarHintVal", n, value)) return rc;
            if (int rc = readList(model, "VarHintPri", n, priority)) return rc;
            const std::vector<std::string> keys = Keys(s, ElemKind::Var).all();
            out += "# Variable hints: name value priority\n";
            for (size_t j = 0; j < n; ++j) {
                // A variable without a hint value gets no line, even if it has a hint priority.
                if (value[j] == kUndefined) continue;
                out += keys[j] + " ";
                appendNumber(out, value[j]);
                out += ' ';
                appendNumber(out, priority[j]);
                out += '\n';
            }
            return 0;
        }
        case FileKind::Priorities: {
            const size_t n = s.kind(ElemKind::Var).count;
            std::vector<double> priority;
            if (int rc = readList(model, "BranchPriority", n, priority)) return rc;
            const std::vector<std::string> keys = Keys(s, ElemKind::Var).all();
            out += "# Branching priorities: name priority\n";
            // Variables with priority 0 are left out, and the reader does not touch the variables
            // a file omits.
            for (size_t j = 0; j < n; ++j)
                if (priority[j] != 0.0) appendLine(out, keys[j], priority[j]);
            return 0;
        }
        case FileKind::Basis: return writeBasis(model, out);
        case FileKind::Attributes: writeAttributes(s, out); return 0;
        case FileKind::Json: {
            char* json = nullptr;
            if (int rc = VDLgetjsonsolution(model, &json)) return rc;
            // The text is copied into out before the buffer, which the caller has to release, is
            // freed.
            out += json;
            out += '\n';
            VDLfree(json);
            return 0;
        }
        default: return fail(model, VDL_ERROR_INTERNAL, "Not an attribute file kind");
    }
}

}  // namespace vdl
