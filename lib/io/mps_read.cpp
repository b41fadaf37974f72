// Reading MPS files, free or fixed format: the sections that writeMps
// writes, and the variants other writers use (one-line OBJSENSE, QSECTION and
// QMATRIX, RHS and RANGES without a set name, bound types LI, UI, PL).
// N rows after the first are free rows, ignored unless the OBJECTIVES
// section makes them objectives.  Everything after ENDATA is ignored.
#include <algorithm>
#include <climits>
#include <cmath>

#include "store/build.h"
#include "store/genconstr_kinds.h"
#include "io/file.h"
#include "io/formats.h"
#include "io/model_names.h"

namespace vdl {
namespace {

// Turns MPS text into a ModelState in two phases. The loop in run() passes a line that starts in
// column 1 to sectionHeader(), which picks the current section, and an indented line to that
// section's handler through dataLine(). Handlers turn names into indices at once, so ROWS has to
// come before the sections that name rows, and COLUMNS before those that name columns. Rows and
// matrix entries stay in file form meanwhile, because a later QCMATRIX or INDICATORS section can
// still change what a row is. finish() then sorts them into linear rows, quadratic constraints and
// indicators and checks the result.
enum class Section { None, Name, ObjSense, Rows, Objectives, Columns, Rhs, Ranges, Bounds, PwlObj, Sos, QuadObj,
                     QMatrix, QcMatrix, Indicators, GenCons, End };

struct SectionName {
    const char* name;
    Section section;
};
// Headers are compared exactly, case included. Variant spellings share a Section value and so a
// handler: QSECTION lines are read as QUADOBJ lines, while QMATRIX has a value of its own because
// its values are scaled differently.
const SectionName kSections[] = {
    {"NAME", Section::Name},         {"OBJSENSE", Section::ObjSense}, {"OBJSENCE", Section::ObjSense},
    {"ROWS", Section::Rows},         {"COLUMNS", Section::Columns},   {"RHS", Section::Rhs},
    {"RANGES", Section::Ranges},     {"BOUNDS", Section::Bounds},     {"SOS", Section::Sos},
    {"QUADOBJ", Section::QuadObj},   {"QSECTION", Section::QuadObj},  {"QMATRIX", Section::QMatrix},
    {"QCMATRIX", Section::QcMatrix}, {"INDICATORS", Section::Indicators}, {"GENCONS", Section::GenCons},
    {"OBJECTIVES", Section::Objectives}, {"PWLOBJ", Section::PwlObj},
    {"ENDATA", Section::End},
};

// A row of the file: linear, quadratic or an indicator's, told apart at the end.
struct FileRow {
    std::string name;
    char sense;
    double rhs = 0.0;
    double range = 0.0;
    // A flag of its own, since a range of 0 is a real range: on an E row with right-hand side 5 it
    // gives the interval 5 to 5.
    bool hasRange = false;
    int quad = -1;       // index among the quadratic rows
    int indicator = -1;  // index among the general constraints
};

// The longest data line a word-count check accepts has five words: a column or set name and two
// pairs.
constexpr int kMaxWords = 8;
struct Words {
    std::string_view w[kMaxWords];
    int n = 0;
};

// Can return n = kMaxWords + 1, one more than the array holds, so a caller has to check n before
// it indexes from the end. The words are views into `line` and last no longer than its text.
Words splitFree(std::string_view line) {
    Words words;
    for (;;) {
        std::string_view word = nextWord(line);
        if (word.empty()) break;
        if (words.n == kMaxWords) {
            ++words.n;  // too many: no section accepts it
            break;
        }
        words.w[words.n++] = word;
    }
    return words;
}

// The fixed-format fields 1..6 (columns 2-3, 5-12, 15-22, 25-36, 40-47,
// 50-61), for lines whose names hold blanks.
std::string_view fixedField(std::string_view line, int field) {
    // Zero-based, half-open versions of the columns above: field 2, columns 5-12, is [4, 12).
    static const size_t kStart[] = {1, 4, 14, 24, 39, 49}, kEnd[] = {3, 12, 22, 36, 47, 61};
    const size_t a = kStart[field - 1], b = kEnd[field - 1];
    if (line.size() <= a) return {};
    return trim(line.substr(a, std::min(b, line.size()) - a));
}

// Stops at the first empty field, so word k is field first + k and no gap goes unnoticed; a line
// whose first field is blank yields no words and fails the caller's count check.
Words splitFixed(std::string_view line, int first, int last) {
    Words words;
    for (int f = first; f <= last; ++f) {
        std::string_view v = fixedField(line, f);
        if (v.empty()) break;
        words.w[words.n++] = v;
    }
    return words;
}

class MpsReader {
public:
    // `out` is expected to be empty: indices counted in the reader's own vectors, such as
    // quadRows_, are used directly on the vectors of the model.
    MpsReader(std::string_view text, ModelState& out) : lines_(text), m_(out) {}

    void run() {
        std::string_view line;
        Section section = Section::None;
        while (lines_.next(&line)) {
            // A star marks a comment in column 1 alone; after a blank it is part of a data line.
            // The empty test comes first because line[0] is read here and below.
            if (line.empty() || line[0] == '*') continue;
            if (trim(line).empty()) continue;
            // Comes after the comment test, so comment lines may hold bytes that are not UTF-8.
            needUtf8(line, lines_.lineno());
            // The first character alone tells headers from data, so free-format data lines must be
            // indented too.
            if (!isBlank(line[0])) {
                section = sectionHeader(line);
                if (section == Section::End) break;
                continue;
            }
            dataLine(section, line);
        }
        // `section` becomes End just before the break, so any other value here means that the text
        // ran out first; an empty text ends here as well.
        if (section != Section::End) fail("missing ENDATA (file truncated?)");
        finish();
    }

private:
    [[noreturn]] void fail(const std::string& what) { throw ParseError(lines_.lineno(), what); }

    Section sectionHeader(std::string_view line) {
        genOpen_ = false;  // data lines of a general constraint follow its header directly
        std::string_view rest = line;
        const std::string_view word = nextWord(rest);
        for (const SectionName& s : kSections) {
            if (word != s.name) continue;
            switch (s.section) {
                case Section::Name:
                    // The name is the first word; anything after it is commentary.
                    m_.modelName = std::string(nextWord(rest));
                    return Section::Name;
                case Section::ObjSense:
                    // "OBJSENSE MAX" on one line takes effect here; with a bare header the sense
                    // comes from the next data line. Both return the same section.
                    if (!trim(rest).empty()) objSense(trim(rest));
                    return Section::ObjSense;
                case Section::Rhs:
                case Section::Ranges:
                case Section::Bounds:
                case Section::Sos:
                case Section::Indicators:
                case Section::GenCons:
                case Section::QuadObj:
                case Section::QMatrix:
                case Section::PwlObj:
                    // Most of these sections look up column names, so a misplaced section is
                    // reported as such rather than as an unknown column.
                    if (!haveColumns_) fail(std::string(word) + " section before COLUMNS");
                    return s.section;
                case Section::QcMatrix: qcMatrixHeader(nextWord(rest)); return s.section;
                case Section::Columns:
                    if (haveColumns_) fail("second COLUMNS section");
                    haveColumns_ = true;
                    return s.section;
                // ROWS and OBJECTIVES need no columns. An OBJECTIVES section may even come before
                // COLUMNS, because finish() fills in the coefficients.
                default: return s.section;
            }
        }
        fail("unknown section '" + std::string(word) + "'");
    }

    void objSense(std::string_view word) {
        if (word == "MAX" || word == "MAXIMIZE") m_.modelSense = -1;
        else if (word == "MIN" || word == "MINIMIZE") m_.modelSense = 1;
        else fail("invalid objective sense '" + std::string(word) + "'");
    }

    void dataLine(Section section, std::string_view line) {
        switch (section) {
            case Section::ObjSense: objSense(trim(line)); return;
            case Section::Rows: rowLine(line); return;
            case Section::Objectives: objectiveLine(line); return;
            case Section::PwlObj: pwlLine(line); return;
            case Section::Columns: columnLine(line); return;
            case Section::Rhs: rhsLine(line, false); return;
            case Section::Ranges: rhsLine(line, true); return;
            case Section::Bounds: boundLine(line); return;
            case Section::Sos: sosLine(line); return;
            case Section::QuadObj:
            case Section::QMatrix: quadLine(line, section == Section::QMatrix); return;
            case Section::QcMatrix: qcLine(line); return;
            case Section::Indicators: indicatorLine(line); return;
            case Section::GenCons: genLine(line); return;
            case Section::None: fail("data before the first section");
            default: fail("unexpected data line");
        }
    }

    int column(std::string_view name) {
        const int j = cols_.find(name);
        if (j < 0) fail("unknown column '" + std::string(name) + "'");
        return j;
    }
    // Row index, -1 for the objective, -2 for another free row.
    int row(std::string_view name) {
        // "Not found" is kNoRow rather than -1, since -1 and below are codes of N rows. Callers
        // test the sign to tell constraint rows from N rows.
        const int i = rowIndex_.find(name);
        if (i == kNoRow) fail("unknown row '" + std::string(name) + "'");
        return i;
    }
    double number(std::string_view word, const char* what) { return needNumber(word, lines_.lineno(), what); }
    // A coefficient, refused when infinite; `of` names where it stands.
    double coefficient(std::string_view word, const std::string& of) {
        const double v = number(word, "coefficient");
        // Right-hand sides, ranges and bounds call number() directly and so do not get this test.
        if (infiniteCoefficient(v)) fail("infinite coefficient of " + of);
        return v;
    }
    static std::string pairName(const Words& w) {
        return "columns '" + std::string(w.w[0]) + "' and '" + std::string(w.w[1]) + "'";
    }

    // Whether words (from `first` on) are known rows and numbers in turn, as
    // a free-format line must hold; otherwise the line is read in fixed format.
    bool pairsValid(const Words& w, int first) const {
        // `first` is 1 when a name precedes the pairs: "x c1 1.5 c2 2" has five words, leaving
        // four, which is two pairs. The count test also keeps the indexing below inside the array.
        // A misspelt row name fails here too, so the line is then tried in fixed format before an
        // error is raised.
        if (w.n < 2 || w.n > 5 || (w.n - first) % 2 != 0) return false;
        double v;
        for (int p = first; p + 1 < w.n; p += 2)
            if (rowIndex_.find(w.w[p]) == kNoRow || !parseNumber(w.w[p + 1], &v)) return false;
        return true;
    }

    void rowLine(std::string_view line) {
        Words w = splitFree(line);
        // A name with blanks gives more than two words; the fixed columns then keep it whole.
        if (w.n != 2) w = splitFixed(line, 1, 2);
        if (w.n != 2) fail("ROWS line needs a type and a name");
        const std::string name(w.w[1]);
        // N rows and constraint rows share one map, so a name may not be used for both.
        if (rowIndex_.map.count(name)) fail("duplicate row name '" + name + "'");
        const std::string_view t = w.w[0];
        if (t == "N" || t == "n") {
            // The first N row gets kObjRow, -1. Later ones count down from -2: the second free row
            // is -2 - 1 = -3. The code is taken from the size before freeRows_ grows, which is
            // what freeRow() inverts.
            rowIndex_.map.emplace(name, haveObjective_ ? kFreeRow - static_cast<int>(freeRows_.size()) : kObjRow);
            if (haveObjective_) freeRows_.emplace_back();
            haveObjective_ = true;
            return;
        }
        char sense;
        if (t == "L" || t == "l") sense = '<';
        else if (t == "G" || t == "g") sense = '>';
        else if (t == "E" || t == "e") sense = '=';
        else fail("invalid row type '" + std::string(t) + "'");
        // The index is the size before the push, so map values and positions in rows_ agree.
        rowIndex_.map.emplace(name, static_cast<int>(rows_.size()));
        rows_.push_back({name, sense});
    }

    void columnLine(std::string_view line) {
        Words w = splitFree(line);
        // Has to be tested before pairsValid(), which would reject the marker words and send the
        // line to the fixed-format split. The flag applies to columns created from here on, until
        // the closing marker.
        if (w.n == 3 && w.w[1] == "'MARKER'") {
            if (w.w[2] == "'INTORG'") integer_ = true;
            else if (w.w[2] == "'INTEND'") integer_ = false;
            else fail("invalid marker '" + std::string(w.w[2]) + "'");
            return;
        }
        if (!pairsValid(w, 1)) w = splitFixed(line, 2, 6);
        if (w.n != 3 && w.n != 5) fail("COLUMNS line needs a column and one or two row-value pairs");
        int j;
        if (w.w[0] == lastColumn_) {
            j = static_cast<int>(m_.cols.size()) - 1;
        } else {
            const std::string name(w.w[0]);
            j = cols_.find(name);
            if (j < 0) {
                j = addColumn(m_.cols, name);
                cols_.map.emplace(name, j);
                if (integer_) m_.cols.vtype[j] = 'I';
            }
            lastColumn_ = m_.cols.name[j].view();
        }
        for (int p = 1; p < w.n; p += 2) {
            const int i = row(w.w[p]);
            const double v =
                coefficient(w.w[p + 1], "column '" + m_.cols.name[j].str() + "' in row '" + std::string(w.w[p]) + "'");
            // Repeated entries add up for all three kinds of row: here for the objective, in
            // fillRows() for linear rows, and in finish() for free rows, whose Entry::row is not
            // used.
            if (i == kObjRow) m_.cols.obj[j] += v;
            else if (i >= 0) entries_.push_back({i, j, v});
            else freeRow(i).terms.push_back({0, j, v});
        }
    }

    // RHS and RANGES lines, with or without the set name.
    void rhsLine(std::string_view line, bool ranges) {
        Words w = splitFree(line);
        // An odd word count means a set name comes first, so the pairs start at n % 2: "RHS c1 4"
        // starts at 1, "c1 4" at 0.
        if (!pairsValid(w, w.n % 2)) w = splitFixed(line, 2, 6);
        if (w.n < 2 || w.n > 5) fail(ranges ? "invalid RANGES line" : "invalid RHS line");
        for (int p = w.n % 2; p + 1 < w.n; p += 2) {
            const int i = row(w.w[p]);
            const double v = number(w.w[p + 1], ranges ? "range" : "right-hand side");
            // The right-hand side of an objective row is the negative of its constant: a value of
            // 10 stores objCon = -10. A free row is treated alike below, in case it becomes an
            // objective. Ranges on N rows are skipped.
            if (i == kObjRow && !ranges) m_.objCon = -v;
            if (i <= kFreeRow && !ranges) freeRow(i).constant = -v;
            if (i < 0) continue;
            if (ranges) {
                rows_[i].range = v;
                rows_[i].hasRange = true;
            } else {
                rows_[i].rhs = v;
            }
        }
    }

    void boundLine(std::string_view line) {
        Words w = splitFree(line);
        // A free-format line names a known column as its last or last but one word.
        if (w.n < 2 || w.n > 4 || (cols_.find(w.w[w.n - 2]) < 0 && cols_.find(w.w[w.n - 1]) < 0))
            w = splitFixed(line, 1, 4);
        if (w.n < 2 || w.n > 4) fail("invalid BOUNDS line");
        const std::string_view type = w.w[0];
        const bool noValue = type == "FR" || type == "MI" || type == "PL" || type == "BV";
        // With a set name: type, set, column[, value]; without: type, column[, value].
        // A BV line of three words has no set name only when its last word is
        // a value rather than a column ("BV x 1"; the set may be named like a
        // column: "BV BND x").
        int at = 1;
        // "BV x 1" counts as a value line when x is a column, "1" is not, and "1" parses as a
        // number; the column is then word 1. "BV BND x" fails these tests and takes word 2.
        double ignored;
        const bool bvValue = type == "BV" && w.n == 3 && cols_.find(w.w[1]) >= 0 && cols_.find(w.w[2]) < 0 &&
                             parseNumber(w.w[2], &ignored);
        if (w.n == 4 || (noValue && w.n == 3 && !bvValue)) at = 2;
        if (at >= w.n) fail("BOUNDS line without a column");
        const int j = column(w.w[at]);
        const bool hasValue = at + 1 < w.n;
        if (!noValue && !hasValue) fail("missing bound value");
        // The value on an FR, MI, PL or BV line must still parse as a number, but is then not
        // used.
        const double v = hasValue ? number(w.w[at + 1], "bound") : 0.0;
        Columns& c = m_.cols;
        // Grown on demand, as columns are added without touching it; new entries start as "no
        // lower bound given".
        if (lbSet_.size() < c.size()) lbSet_.resize(c.size(), 0);
        if (type == "UP" || type == "UI") {
            c.ub[j] = v;
            // A negative upper bound would leave a column at its default lower bound of 0 without
            // any value, so the lower bound is opened: "UP BND x -5" gives minus infinity to -5.
            // An explicit "LO BND x 0" read earlier sets lbSet_ and keeps the 0; one read later
            // simply overwrites the lower bound.
            if (v < 0.0 && c.lb[j] == 0.0 && !lbSet_[j]) c.lb[j] = -kInfinity;
            if (type == "UI") makeInteger(j);
        } else if (type == "LO" || type == "LI") {
            c.lb[j] = v;
            lbSet_[j] = 1;
            if (type == "LI") makeInteger(j);
        } else if (type == "FX") {
            c.lb[j] = c.ub[j] = v;
            lbSet_[j] = 1;
        } else if (type == "FR") {
            c.lb[j] = -kInfinity;
            c.ub[j] = kInfinity;
            lbSet_[j] = 1;
        } else if (type == "MI") {
            c.lb[j] = -kInfinity;
            lbSet_[j] = 1;
        } else if (type == "PL") {
            c.ub[j] = kInfinity;
        } else if (type == "BV") {
            c.vtype[j] = 'B';
            c.lb[j] = 0.0;
            c.ub[j] = 1.0;
        } else if (type == "SC") {
            // Together with makeInteger() this makes the order of lines irrelevant: integer then
            // SC, or SC then LI or UI, both end as 'N', semi-integer.
            c.vtype[j] = c.vtype[j] == 'I' ? 'N' : 'S';
            c.ub[j] = v;
        } else {
            fail("invalid bound type '" + std::string(type) + "'");
        }
    }

    // "row priority weight abstol reltol[ name]": an N row made an objective,
    // the first N row first; the name is the rest of the line after one blank.
    void objectiveLine(std::string_view line) {
        // nextWord() consumes from `rest`, so the order of the reads below is the order of the
        // fields, and what is left at the end is the name with its leading blank.
        std::string_view rest = line;
        const std::string_view rowName = nextWord(rest);
        const int i = row(rowName);
        if (i >= 0) fail("objective row '" + std::string(rowName) + "' is not an N row");
        // Holds when exactly one of "this is the first N row" and "nothing is listed yet" is true.
        // So the first line must name the first N row, and a later line naming it again is a
        // repeat. Repeats of free rows are caught by their flag below.
        if ((i == kObjRow) != objectiveRows_.empty())
            fail(objectiveRows_.empty() ? "the first objective must be the first N row"
                                        : "objective row '" + std::string(rowName) + "' listed twice");
        if (i <= kFreeRow) {
            if (freeRow(i).objective) fail("objective row '" + std::string(rowName) + "' listed twice");
            freeRow(i).objective = true;
        }
        Objective o;
        const double priority = number(nextWord(rest), "priority");
        // NaN fails the first comparison, as it equals nothing, and an infinity fails the second,
        // so the cast to int below is always in range.
        if (priority != std::floor(priority) || std::fabs(priority) > INT_MAX) fail("priority must be an integer");
        o.priority = static_cast<int>(priority);
        o.weight = number(nextWord(rest), "weight");
        o.absTol = number(nextWord(rest), "AbsTol");
        o.relTol = number(nextWord(rest), "RelTol");
        // Written as !(x >= 0) so that a NaN tolerance is refused along with a negative one. A
        // negative weight is accepted.
        if (std::isnan(o.weight) || !(o.absTol >= 0.0) || !(o.relTol >= 0.0))
            fail("objective tolerances must be 0 or more");
        // Just one blank is dropped, so a name may itself begin with blanks.
        if (!rest.empty()) o.name = unescapeText(rest.substr(1));
        objectiveRows_.push_back(i);
        // Resizing rather than appending puts the k-th listed objective at index k, in step with
        // objectiveRows_, even if the vector already held an entry.
        m_.objectives.resize(objectiveRows_.size());
        m_.objectives.back() = std::move(o);
    }

    // "column x y": one point of the column's piecewise-linear objective term.
    void pwlLine(std::string_view line) {
        const Words w = splitFree(line);
        if (w.n != 3) fail("PWLOBJ line needs a column and a point");
        const int j = column(w.w[0]);
        // Indexed by column; columns without a term keep an empty entry, or lie beyond the end.
        if (m_.pwlobj.size() <= static_cast<size_t>(j)) m_.pwlobj.resize(j + 1);
        PwlObj& p = m_.pwlobj[j];
        // A column's points must stand together: x, x, y is fine, but a further x line after y
        // finds points already there and another column last.
        if (!p.empty() && lastPwlColumn_ != j) fail("points of column '" + std::string(w.w[0]) + "' apart");
        lastPwlColumn_ = j;
        p.x.push_back(number(w.w[1], "x value"));
        p.y.push_back(number(w.w[2], "y value"));
        pwlLines_.resize(m_.pwlobj.size(), 0);
        // finish() checks the whole term once all points are in and reports a fault at this line.
        pwlLines_[j] = lines_.lineno();
    }

    void makeInteger(int j) {
        char& t = m_.cols.vtype[j];
        if (t == 'C') t = 'I';
        else if (t == 'S') t = 'N';
    }

    void sosLine(std::string_view line) {
        const Words w = splitFree(line);
        // A header cannot be mistaken for a member line, because "SOS" in second place would not
        // be a weight. Words after it are not used.
        if (w.n >= 2 && (w.w[0] == "S1" || w.w[0] == "S2") && w.w[1] == "SOS") {
            m_.sos.emplace_back();
            m_.sos.back().type = w.w[0] == "S1" ? 1 : 2;
            return;
        }
        if (m_.sos.empty()) fail("SOS member before the first set");
        if (w.n != 2) fail("SOS member line needs a column and a weight");
        m_.sos.back().ind.push_back(column(w.w[0]));
        const double weight = number(w.w[1], "weight");
        if (infiniteCoefficient(weight)) fail("infinite SOS weight of column '" + std::string(w.w[0]) + "'");
        m_.sos.back().weight.push_back(weight);
    }

    // QUADOBJ/QSECTION give the upper triangle, QMATRIX the whole of Q, of
    // the objective term 0.5 x'Qx.
    void quadLine(std::string_view line, bool full) {
        const Words w = splitFree(line);
        if (w.n != 3) fail("quadratic objective line needs two columns and a value");
        const int i = column(w.w[0]), j = column(w.w[1]);
        const double q = coefficient(w.w[2], pairName(w));
        m_.qobj.row.push_back(i);
        m_.qobj.col.push_back(j);
        // The model stores plain term coefficients, with the factor 0.5 multiplied in. A diagonal
        // 4 becomes 2, for 2x². An off-diagonal 3 in the triangle stands for two equal halves of
        // Q, 0.5 * (3 + 3) = 3, and is kept; QMATRIX lists both halves, each stored as 1.5, so
        // their sum is the same.
        m_.qobj.val.push_back(full || i == j ? 0.5 * q : q);
    }

    void qcMatrixHeader(std::string_view name) {
        if (!haveColumns_) fail("QCMATRIX section before COLUMNS");
        if (name.empty()) fail("QCMATRIX without a row name");
        const int i = row(name);
        // N rows have negative codes, which must not reach rows_[i] below.
        if (i < 0) fail("QCMATRIX for the objective row");
        if (rows_[i].quad >= 0) fail("second QCMATRIX for row '" + std::string(name) + "'");
        if (rows_[i].indicator >= 0) fail("row '" + std::string(name) + "' is both an indicator and quadratic");
        // quadRows_ and m_.qconstrs grow together, so this index serves both. qcLine() appends to
        // the last quadratic constraint, which is the one this header creates.
        rows_[i].quad = static_cast<int>(quadRows_.size());
        quadRows_.push_back(i);
        m_.qconstrs.emplace_back();
    }

    void qcLine(std::string_view line) {
        const Words w = splitFree(line);
        if (w.n != 3) fail("QCMATRIX line needs two columns and a value");
        QuadTerms& q = m_.qconstrs.back().q;
        q.row.push_back(column(w.w[0]));
        q.col.push_back(column(w.w[1]));
        // Taken as written, without the 0.5 of the objective.
        q.val.push_back(coefficient(w.w[2], pairName(w)));
    }

    void indicatorLine(std::string_view line) {
        const Words w = splitFree(line);
        if (w.n != 4 || w.w[0] != "IF") fail("INDICATORS line needs IF, a row, a binary column and a value");
        const int i = row(w.w[1]);
        if (i < 0) fail("indicator on the objective row");
        // A row may have one role: finish() tests `quad` before `indicator`, so a row with both
        // would lose its indicator part.
        if (rows_[i].indicator >= 0 || rows_[i].quad >= 0) fail("row '" + rows_[i].name + "' used twice");
        const double value = number(w.w[3], "indicator value");
        if (value != 0.0 && value != 1.0) fail("indicator value must be 0 or 1");
        GenConstr g;
        g.type = kGenIndicator;
        g.resvar = column(w.w[2]);
        // The first parameter is a placeholder for the right-hand side. finish() fills it in, with
        // the name, sense, variables and coefficients, from the file row.
        g.params = {0.0, value};
        rows_[i].indicator = static_cast<int>(m_.genconstrs.size());
        m_.genconstrs.push_back(std::move(g));
        // genLines_ must grow with m_.genconstrs, here and in genLine(): checkGenConstrRecords()
        // takes entry k as the line of constraint k.
        genLines_.push_back(lines_.lineno());
    }

    void genLine(std::string_view line) {
        std::string_view rest = line;
        const std::string_view key = nextWord(rest);
        if (key == "RES" || key == "VAR" || key == "COEF" || key == "PARAM" || key == "SENSE" || key == "OPTIONS") {
            // genOpen_ guarantees that back() was started in this GENCONS section; otherwise the
            // data could land on an indicator or on a constraint of an earlier section.
            if (m_.genconstrs.empty() || !genOpen_) fail("general constraint data before its header");
            GenConstr& g = m_.genconstrs.back();
            const std::string_view arg = trim(rest);
            if (key == "OPTIONS") {
                // The text starts after one blank and is kept as written.
                g.options = unescapeText(rest.empty() ? rest : rest.substr(1));
                return;
            }
            if (arg.empty()) fail(std::string(key) + " without a value");
            // RES and SENSE hold a single value, so a second line is an error. VAR, COEF and PARAM
            // lines append, and their order in the file is the order in the constraint.
            if ((key == "RES" && g.resvar >= 0) || (key == "SENSE" && g.sense != 0))
                fail("second " + std::string(key) + " line of a general constraint");
            if (key == "RES") g.resvar = column(arg);
            else if (key == "VAR") g.vars.push_back(column(arg));
            else if (key == "COEF") g.coeffs.push_back(number(arg, "coefficient"));
            else if (key == "PARAM") g.params.push_back(number(arg, "parameter"));
            else if (arg.size() == 1) g.sense = arg[0];
            else fail("invalid sense '" + std::string(arg) + "'");
            return;
        }
        int type = -1;
        for (int k = 0; k < kNumGenKinds; ++k)
            if (key == genKindName(k)) type = k;
        if (type < 0) fail("unknown general constraint type '" + std::string(key) + "'");
        // Starts with just type and name. Whether the data lines that follow suit the type is
        // checked in finish(), once the record is complete.
        GenConstr g;
        g.type = type;
        g.name = std::string(trim(rest));
        m_.genconstrs.push_back(std::move(g));
        genLines_.push_back(lines_.lineno());
        genOpen_ = true;
    }

    // Splits the file rows into linear rows, quadratic rows and indicators.
    void finish() {
        // Maps a file row to its linear row, with -1 for the others. For rows A linear, B
        // quadratic, C linear it becomes 0, -1, 1.
        std::vector<int> linearIndex(rows_.size(), -1);
        Rows& r = m_.rows;
        for (size_t i = 0; i < rows_.size(); ++i) {
            const FileRow& f = rows_[i];
            if (f.quad >= 0) {
                QConstr& q = m_.qconstrs[f.quad];
                q.name = f.name;
                q.sense = f.sense;
                q.rhs = f.rhs;
                if (f.hasRange) fail("range on quadratic row '" + f.name + "'");
            } else if (f.indicator >= 0) {
                if (f.hasRange) fail("range on indicator row '" + f.name + "'");
                GenConstr& g = m_.genconstrs[f.indicator];
                g.name = f.name;
                g.sense = f.sense;
                g.params[0] = f.rhs;
            } else {
                linearIndex[i] = static_cast<int>(r.size());
                // A row is stored by its upper side in rhs and its lower side in rangeLower, where
                // minus infinity stands for no range; an unranged G row thus keeps its own sense
                // and right-hand side.
                double lo = -HUGE_VAL, hi = f.rhs;
                char sense = f.sense;
                if (f.hasRange) {
                    // The sign of the range matters for E rows alone. L with right-hand side 10
                    // and range -4 gives 6 to 10, G with 4 and 3 gives 4 to 7, E with 5 and 2
                    // gives 5 to 7, and E with 5 and -2 gives 3 to 5.
                    const double a = std::fabs(f.range);
                    if (f.sense == '<') lo = f.rhs - a;
                    else if (f.sense == '>') lo = f.rhs, hi = f.rhs + a;
                    else if (f.range >= 0.0) lo = f.rhs, hi = f.rhs + f.range;
                    else lo = f.rhs + f.range;
                    // A ranged row takes this sense whatever its type was, to match rhs holding
                    // the upper side.
                    sense = '<';
                }
                r.sense.push_back(sense);
                r.rhs.push_back(hi);
                r.rangeLower.push_back(lo);
                r.name.push_back(f.name);
            }
        }
        std::vector<Entry> linear;
        linear.reserve(entries_.size());
        // Runs after the loop above because linearIndex must be complete. A row that is neither
        // linear nor quadratic must be an indicator's, so the last branch needs no test.
        for (const Entry& e : entries_) {
            const FileRow& f = rows_[e.row];
            if (linearIndex[e.row] >= 0) {
                linear.push_back({linearIndex[e.row], e.col, e.val});
            } else if (f.quad >= 0) {
                m_.qconstrs[f.quad].lind.push_back(e.col);
                m_.qconstrs[f.quad].lval.push_back(e.val);
            } else {
                m_.genconstrs[f.indicator].vars.push_back(e.col);
                m_.genconstrs[f.indicator].coeffs.push_back(e.val);
            }
        }
        fillRows(r, linear);
        cleanQuadratics(m_);
        // Has to follow the distribution of the entries, since indicators get their variables and
        // coefficients there.
        checkGenConstrRecords(m_, genLines_);
        for (size_t j = 0; j < m_.pwlobj.size(); ++j) {
            if (m_.pwlobj[j].empty()) continue;
            const std::string fault = pwlObjectiveFault(m_.pwlobj[j]);
            if (!fault.empty())
                throw ParseError(pwlLines_[j], "the piecewise-linear objective of column '" + m_.cols.name[j].str() +
                                                   "' " + fault);
        }
        // Starts at 1 because objective 0 is already in cols.obj and objCon. Free rows that
        // OBJECTIVES did not list are dropped here by not being visited.
        for (size_t k = 1; k < objectiveRows_.size(); ++k) {
            Objective& o = m_.objectives[k];
            const FreeRow& f = freeRow(objectiveRows_[k]);
            // Dense, one coefficient per column, and therefore built once the number of columns is
            // final.
            o.coeffs.assign(m_.cols.size(), 0.0);
            for (const Entry& e : f.terms) o.coeffs[e.col] += e.val;
            o.constant = f.constant;
        }
    }

    // An N row after the first: its entries and constant, kept in case the
    // OBJECTIVES section makes it an objective.
    struct FreeRow {
        std::vector<Entry> terms;
        double constant = 0.0;
        bool objective = false;
    };
    // Inverts the code given in rowLine(): -2 is element 0, -4 is element 2. `i` must be kFreeRow
    // or below.
    FreeRow& freeRow(int i) { return freeRows_[static_cast<size_t>(kFreeRow - i)]; }

    // Row codes below 0: the objective row, the free rows from kFreeRow down.
    static constexpr int kObjRow = -1, kFreeRow = -2, kNoRow = INT_MIN;

    LineReader lines_;
    ModelState& m_;
    NameIndex cols_;
    // Differs from NameIndex in what it returns for an unknown name, because -1 is the objective
    // row's code here.
    struct RowIndex {
        std::unordered_map<std::string, int> map;
        int find(std::string_view name) const {
            auto it = map.find(std::string(name));
            return it == map.end() ? kNoRow : it->second;
        }
    } rowIndex_;
    std::vector<FileRow> rows_;
    std::vector<int> quadRows_;
    std::vector<Entry> entries_;
    std::vector<int> genLines_;  // the line that started each general constraint
    // Per column, whether a bound line set the lower bound explicitly; consulted when a negative
    // upper bound is read.
    std::vector<char> lbSet_;
    std::vector<FreeRow> freeRows_;
    std::vector<int> objectiveRows_;  // the row code of each objective of the OBJECTIVES section
    std::vector<int> pwlLines_;       // per column, the line of its last PWLOBJ point
    int lastPwlColumn_ = -1;
    std::string lastColumn_;
    bool haveColumns_ = false, haveObjective_ = false, integer_ = false, genOpen_ = false;
};

}  // namespace

// The reader fills `out` as it goes, so after a ParseError it holds whatever was read up to that
// point.
void readMps(std::string_view text, ModelState& out) { MpsReader(text, out).run(); }

}  // namespace vdl
