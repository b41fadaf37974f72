// What the model file formats share: the names under which elements are
// written, and the assembly of a model read from a file.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/model.h"

namespace vdl {

// Names of the updated elements in a file.  Rows, quadratic and general
// constraints share one name space (they are all rows of an MPS file), as do
// the objective row and those.  Every element is written under the name the
// model gives it, the generic C<j>, R<i>, QC<k>, GC<k> for one without a name
// of its own, so that the file reads back with the same names; a name the
// format cannot hold, or one that two elements of a name space share, throws
// a WriteError naming the element.  With `generic` set every element is
// written under its generic name.  The objective row is named OBJ, made
// unique among the row names, and the rows of the further objectives of a
// model with several OBJ1, OBJ2, ... likewise.
struct ElementNames {
    std::vector<std::string> col, row, qc, gc;
    std::string obj;
    std::vector<std::string> moreObj;  // objective k >= 1 is moreObj[k - 1]
};
using NameCheck = bool (*)(std::string_view);
struct FileNaming {
    const char* file;           // "an LP file": the format, for messages
    const char* genericSuffix;  // the suffix that writes generic names
    NameCheck usableColumn, usableRow;
};
ElementNames elementNames(const ModelState& s, bool generic, const FileNaming& naming);

// Whether the objectives need the multi-objective form of a file: several
// of them, or objective 0 with a priority, weight, tolerance or name other
// than the defaults.
bool multiObjective(const ModelState& s);

// Throws a WriteError naming objective k when its name is one `usable`
// refuses, as `file` cannot hold it.
void checkObjectiveName(const ModelState& s, size_t k, NameCheck usable, const char* file, const char* genericSuffix);

// Why a piecewise-linear objective term read from a file is not one the
// library takes (fewer than two points, an x value that decreases, a value
// that is not finite); empty when it is.
std::string pwlObjectiveFault(const PwlObj& p);

// Throws a WriteError when the model name holds one of the characters
// `breaks`, at which the format ends the name: `what` says which they are.
void checkModelName(const ModelState& s, const char* breaks, const char* what, const char* file);

// Columns and rows as a reader meets them, by name.
struct NameIndex {
    std::unordered_map<std::string, int> map;
    int find(std::string_view name) const {
        auto it = map.find(std::string(name));
        return it == map.end() ? -1 : it->second;
    }
};

struct Entry {
    int row, col;
    double val;
};
// Fills the CSR arrays of `rows` (whose senses, right-hand sides and names
// are set) from entries in any order; duplicates add up, zeros are dropped.
void fillRows(Rows& rows, std::vector<Entry>& entries);

// Merges duplicate terms of the quadratic objective and constraints (and the
// linear parts of the latter), dropping zeros.
void cleanQuadratics(ModelState& s);

// Appends a column with default values; returns its index.
int addColumn(Columns& c, Name name);

// Writes options text on one line and reads it back: backslash, CR and LF
// are escaped.
std::string escapeText(const std::string& s);
std::string unescapeText(std::string_view s);

// A text for a one-line field: line breaks become blanks.
std::string oneLine(std::string s);

// Whether general constraint g is an indicator in the layout the files use.
bool isIndicator(const GenConstr& g);

// Refuses the first general constraint a reader made whose layout is not
// its kind's (genconstr_shape.h), with a ParseError at lines[k], the line
// that started record k.
void checkGenConstrRecords(const ModelState& read, const std::vector<int>& lines);

// Moves what a reader produced into a new model's (empty) state and
// updates it: the read elements become the model's.
void adopt(ModelState& s, ModelState& read);

// Counts of the updated elements.
inline size_t numCols(const ModelState& s) { return s.kind(ElemKind::Var).count; }
inline size_t numRows(const ModelState& s) { return s.kind(ElemKind::Constr).count; }
inline size_t numQConstrs(const ModelState& s) { return s.kind(ElemKind::QConstr).count; }
inline size_t numSos(const ModelState& s) { return s.kind(ElemKind::Sos).count; }
inline size_t numGenConstrs(const ModelState& s) { return s.kind(ElemKind::GenConstr).count; }

}  // namespace vdl
