// Reading LP files: the layout writeLp writes, and the usual variants
// (keywords in any letter case and their short forms, constraints without
// names, constants on either side, bounds one side at a time), with the
// multi-objective and PWLObj sections.
#include <cmath>

#include "store/build.h"
#include "store/genconstr_kinds.h"
#include "io/file.h"
#include "io/formats.h"
#include "io/lp_names.h"
#include "io/model_names.h"

namespace vdl {
namespace {

// Turns LP text into a ModelState in a single forward pass. Lexer cuts the text into tokens and is
// cheap to copy, which is how the reader looks ahead; LpReader keeps the current token in tok_,
// and run() hands it to the handler of the section it stands in. A variable is created wherever
// its name first turns up, so column order is the order of first mention. Work that needs the
// whole file, such as the default bounds of binaries and the dense coefficients of further
// objectives, waits for finish(). Errors leave as ParseError with a line number.
enum class Tok { End, Name, Number, Op };

// The text is a view into the file text given to the Lexer, so a token must not outlive that text.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    double num = 0.0;
    int line = 1;
    bool lineStart = false;  // first token on its line
    // Offset of the token in the file text; genLine uses it to read its line again as raw text.
    size_t pos = 0;
};

// Plain comparisons also hold for negative char values, for which std::isdigit would be undefined.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Its whole state is a view, a position, a line number and a flag. A copy can therefore run ahead
// without disturbing the original, and assigning a saved copy back rewinds it.
class Lexer {
public:
    explicit Lexer(std::string_view text) : t_(text) {}

    Token next() {
        skipSpace();
        Token tok;
        tok.line = line_;
        // Taken before the flag is cleared: skipSpace sets it at each newline, and it starts out
        // true so that the first token of the file counts as well.
        tok.lineStart = lineStart_;
        tok.pos = p_;
        lineStart_ = false;
        // At the end of the text this returns a Tok::End token with empty text, however often it
        // is called.
        if (p_ >= t_.size()) return tok;
        const char c = t_[p_];
        // Signs are not part of a number here; they come out as operators, and constant() and
        // termSign() apply them.
        if (isDigit(c) || (c == '.' && p_ + 1 < t_.size() && isDigit(t_[p_ + 1]))) {
            // A word that starts like a number but goes on is a name (2SF145).
            Lexer probe = *this;
            const Token n = probe.number(tok);
            // The number counts only if the word ends with it. "3 x" gives the number 3 and then
            // x, while "3x" stops at x, so the probe is dropped and the whole word is read below
            // as a name.
            if (probe.atWordEnd()) {
                *this = probe;
                return n;
            }
        }
        if (isLpOperator(c)) {
            static const char* const kTwo[] = {"<=", "=<", ">=", "=>", "->", "::"};
            tok.kind = Tok::Op;
            size_t len = 1;
            // A pair wins over its first character, so "<=" is one token and not "<" followed by
            // "=".
            for (const char* two : kTwo)
                if (t_.substr(p_, 2) == two) len = 2;
            tok.text = t_.substr(p_, len);
            p_ += len;
            return tok;
        }
        const size_t start = p_;
        // The first character is no operator, newline or backslash here. isBlank must cover each
        // blank at which lpNameLength stops, or the name would be empty and lexing would stand
        // still.
        p_ += lpNameLength(t_.substr(p_));
        tok.kind = Tok::Name;
        tok.text = t_.substr(start, p_ - start);
        needUtf8(tok.text, tok.line);
        return tok;
    }

    // Works on a copy, so neither the position nor the line count moves; the token is lexed again
    // when it is really taken.
    Token peek() const { return Lexer(*this).next(); }
    int line() const { return line_; }

    // The rest of the current line from `pos`, after which lexing resumes on
    // the next line.
    std::string_view restOfLine(size_t pos) {
        size_t end = t_.find('\n', pos);
        if (end == std::string_view::npos) end = t_.size();
        std::string_view l = t_.substr(pos, end - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // Stops on the newline, not past it, so that skipSpace still counts the line and marks the
        // next token as a line start.
        p_ = end;
        return l;
    }

private:
    bool atWordEnd() const {
        if (p_ >= t_.size()) return true;
        const char c = t_[p_];
        return isBlank(c) || c == '\n' || c == '\\' || isLpOperator(c);
    }

    // A comment is skipped up to its newline, which the next turn of the loop then counts.
    void skipSpace() {
        while (p_ < t_.size()) {
            const char c = t_[p_];
            if (c == '\n') {
                ++line_;
                lineStart_ = true;
                ++p_;
            } else if (isBlank(c)) {
                ++p_;
            } else if (c == '\\') {
                while (p_ < t_.size() && t_[p_] != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    Token number(Token tok) {
        const size_t start = p_;
        while (p_ < t_.size() && isDigit(t_[p_])) ++p_;
        if (p_ < t_.size() && t_[p_] == '.') {
            ++p_;
            while (p_ < t_.size() && isDigit(t_[p_])) ++p_;
        }
        // The exponent is taken only when a digit follows, after an optional sign. In "2e+x" the
        // position stays at 'e', so next() sees no word end and reads "2e" as a name.
        if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
            size_t q = p_ + 1;
            if (q < t_.size() && (t_[q] == '+' || t_[q] == '-')) ++q;
            if (q < t_.size() && isDigit(t_[q])) {
                while (q < t_.size() && isDigit(t_[q])) ++q;
                p_ = q;
            }
        }
        tok.kind = Tok::Number;
        tok.text = t_.substr(start, p_ - start);
        if (!parseNumber(tok.text, &tok.num)) throw ParseError(tok.line, "invalid number '" + std::string(tok.text) + "'");
        return tok;
    }

    std::string_view t_;
    size_t p_ = 0;
    int line_ = 1;
    bool lineStart_ = true;
};

enum class Section {
    None, Objective, Objectives, PwlObj, Constraints, Bounds, Generals, Binaries, Semis, Sos, GenCons, End
};

bool isSense(const Token& t) {
    return t.kind == Tok::Op && (t.text == "<" || t.text == "<=" || t.text == "=<" || t.text == ">" ||
                                 t.text == ">=" || t.text == "=>" || t.text == "=");
}
// Reduces every spelling to '<', '>' or '='. "=<" and "=>" begin with '=', so they are compared
// whole.
char senseOf(const Token& t) { return t.text[0] == '<' || t.text == "=<" ? '<' : t.text[0] == '>' || t.text == "=>" ? '>' : '='; }
bool isOp(const Token& t, std::string_view op) { return t.kind == Tok::Op && t.text == op; }
// These words stand for a number wherever they are tested, so expression() does not accept them as
// variables.
bool isInf(const Token& t) {
    return t.kind == Tok::Name && (equalsIgnoreCase(t.text, "inf") || equalsIgnoreCase(t.text, "infinity"));
}
// For a sense read from the other side: "5 >= x" is the same as x <= 5.
char flip(char sense) { return sense == '<' ? '>' : sense == '>' ? '<' : '='; }

// A sum as it was read: ind and val may name a variable twice, and it is up to the user of the sum
// to merge them. The bracket flag is set even by an empty bracket, so such a row still counts as
// quadratic.
struct Expr {
    std::vector<int> ind;
    std::vector<double> val;
    QuadTerms quad;
    double constant = 0.0;
    bool bracket = false;
};

// Each handler starts with tok_ on the first token of its entry and leaves it on the first token
// after it. The next handler, and the section test in run(), rely on this.
class LpReader {
public:
    LpReader(std::string_view text, ModelState& out) : lex_(text), m_(out) {
        // To the lexer this line is a comment, so the model name has to be taken from the raw
        // text, and only at the very start of the file.
        static constexpr std::string_view kHead = "\\ Model: ";
        if (text.substr(0, kHead.size()) == kHead) {
            std::string_view rest = text.substr(kHead.size());
            m_.modelName = std::string(rest.substr(0, std::min(rest.find('\n'), rest.size())));
            if (!m_.modelName.empty() && m_.modelName.back() == '\r') m_.modelName.pop_back();
            needUtf8(m_.modelName, 1);
        }
    }

    void run() {
        tok_ = lex_.next();
        Section section = Section::None;
        while (section != Section::End) {
            if (tok_.kind == Tok::End) fail("missing End (file truncated?)");
            Section next;
            // Tested before each entry, so a keyword at a line start closes the current section
            // even if that section is empty.
            if (sectionStart(&next)) {
                section = next;
                // The two objective kinds are read whole as soon as their header is seen; the
                // other sections go entry by entry through the switch.
                if (section == Section::Objective) objective();
                if (section == Section::Objectives) objectives();
                continue;
            }
            switch (section) {
                case Section::Constraints: constraint(); break;
                case Section::Bounds: boundLine(); break;
                case Section::Generals:
                case Section::Binaries:
                case Section::Semis: typeName(section); break;
                case Section::Sos: sosLine(); break;
                case Section::GenCons: genLine(); break;
                case Section::PwlObj: pwlLine(); break;
                // Also reached when an objective stops at something that opens no section, such as
                // a "<=" after its terms.
                default: fail("unexpected '" + std::string(tok_.text) + "' outside a section");
            }
        }
        finish();
    }

private:
    // Reports the line of the current token. Code that has already moved past the faulty entry
    // keeps the line itself and throws ParseError directly.
    [[noreturn]] void fail(const std::string& what) { throw ParseError(tok_.line, what); }
    void advance() { tok_ = lex_.next(); }
    void expectOp(std::string_view op) {
        if (!isOp(tok_, op)) fail("expected '" + std::string(op) + "'" + got());
        advance();
    }
    std::string got() const {
        if (tok_.kind == Tok::End) return " at the end of the file";
        return ", found '" + std::string(tok_.text) + "'";
    }

    // Recognises a section keyword at the start of a line and moves past it.
    bool sectionStart(Section* section) {
        if (tok_.kind != Tok::Name || !tok_.lineStart) return false;
        const std::string_view w = tok_.text;
        auto is = [&](std::initializer_list<const char*> words) {
            for (const char* word : words)
                if (equalsIgnoreCase(w, word)) return true;
            return false;
        };
        const Token after = lex_.peek();
        // "max: x + y <= 3" is therefore a constraint called max, not a new objective.
        if (isOp(after, ":")) return false;  // an element named like a keyword
        if (is({"minimize", "minimum", "min", "maximize", "maximum", "max"})) {
            // Written even when atSectionStart is only looking, which is why that method restores
            // it.
            m_.modelSense = is({"maximize", "maximum", "max"}) ? -1 : 1;
            *section = Section::Objective;
            // '-' is an operator to the lexer, so "multi-objectives" arrives as three tokens. The
            // two advances go to "multi" and then to the '-'; "objectives" is left for the shared
            // advance at the end.
            if (after.kind == Tok::Name && !after.lineStart && equalsIgnoreCase(after.text, "multi")) {
                advance();
                advance();
                expectOp("-");
                if (tok_.kind != Tok::Name || !equalsIgnoreCase(tok_.text, "objectives"))
                    fail("expected 'multi-objectives'" + got());
                *section = Section::Objectives;
            }
        } else if (is({"subject", "such"})) {
            advance();
            if (tok_.kind != Tok::Name || !(equalsIgnoreCase(tok_.text, "to") || equalsIgnoreCase(tok_.text, "that")))
                fail("expected 'Subject To'");
            *section = Section::Constraints;
        } else if (is({"st", "s.t."})) {
            *section = Section::Constraints;
        } else if (is({"bounds", "bound"})) {
            *section = Section::Bounds;
        } else if (is({"general", "generals", "gen"})) {
            *section = Section::Generals;
            // The second word must stand on the same line; on the next line "constraints" would be
            // a variable listed under General.
            if (after.kind == Tok::Name && !after.lineStart &&
                (equalsIgnoreCase(after.text, "constraints") || equalsIgnoreCase(after.text, "constraint"))) {
                advance();
                *section = Section::GenCons;
            }
        } else if (is({"binary", "binaries", "bin"})) {
            *section = Section::Binaries;
        } else if (is({"semi", "semis", "semi-continuous"})) {
            *section = Section::Semis;
            // The lexer splits the word at its '-', so the remaining two tokens are taken here,
            // with the last one left to the shared advance.
            if (isOp(after, "-") && !after.lineStart) {
                advance();
                advance();
                if (tok_.kind != Tok::Name || !equalsIgnoreCase(tok_.text, "continuous"))
                    fail("expected 'Semi-Continuous'");
            }
        } else if (is({"pwlobj"})) {
            *section = Section::PwlObj;
        } else if (is({"sos"})) {
            *section = Section::Sos;
        } else if (is({"end"})) {
            *section = Section::End;
        } else {
            // Nothing has been consumed on this path, so the caller can go on to read the word as
            // a name.
            return false;
        }
        advance();
        return true;
    }

    // Answers by running sectionStart for real and then putting back all that it changes: the
    // lexer, the token and the model sense. A further side effect in sectionStart would need
    // saving here too. A malformed header, such as "Subject" without "To", throws from here as
    // well.
    bool atSectionStart() {
        Section ignored;
        if (tok_.kind != Tok::Name || !tok_.lineStart) return false;
        Lexer saved = lex_;
        const Token savedTok = tok_;
        const int sense = m_.modelSense;
        const bool is = sectionStart(&ignored);
        lex_ = saved;
        tok_ = savedTok;
        m_.modelSense = sense;
        return is;
    }

    // Finds a variable or creates it. The map and the columns must grow together, and since a new
    // column may move the column arrays, references into them are to be taken after this call.
    int column(std::string_view name) {
        auto it = cols_.map.find(std::string(name));
        if (it != cols_.map.end()) return it->second;
        const int j = addColumn(m_.cols, name);
        cols_.map.emplace(std::string(name), j);
        return j;
    }

    // A signed constant (number or inf) followed by a sense: the left side
    // of a range or of a constraint written right to left.
    bool constantAhead() const {
        // tok_ has already left the lexer, so the probe starts at the token after it. "3 <= x"
        // qualifies; "3 x <= 5" does not, because a name follows the number.
        Lexer probe = lex_;
        Token t = tok_;
        while (isOp(t, "+") || isOp(t, "-")) t = probe.next();
        return (t.kind == Tok::Number || isInf(t)) && isSense(probe.next());
    }
    double constant() {
        double sign = 1.0;
        // Signs multiply, so "- -3" is 3, and "-inf" becomes -kInfinity.
        while (isOp(tok_, "+") || isOp(tok_, "-")) {
            if (tok_.text == "-") sign = -sign;
            advance();
        }
        double v;
        if (tok_.kind == Tok::Number) v = tok_.num;
        else if (isInf(tok_)) v = kInfinity;
        else fail("expected a number" + got());
        advance();
        return sign * v;
    }

    // The signs before a term; every term but the first needs one.
    double termSign(bool& first) {
        double sign = 1.0;
        bool signed_ = false;
        while (isOp(tok_, "+") || isOp(tok_, "-")) {
            if (tok_.text == "-") sign = -sign;
            signed_ = true;
            advance();
        }
        // Two terms side by side are refused: "2 x 3 y" fails at the 3.
        if (!first && !signed_) fail("expected '+' or '-'" + got());
        first = false;
        return sign;
    }

    // Terms, a bracket of quadratic terms and constants, up to a sense, an
    // arrow, the end of the file or a section keyword.
    void expression(Expr& e) {
        bool first = true;
        for (;;) {
            // Only stops here; the caller checks whether the token that ended the sum is one it
            // can accept.
            if (tok_.kind == Tok::End || isSense(tok_) || isOp(tok_, "->") || atSectionStart()) return;
            if (inObjectives_ && objectiveHeaderAhead()) return;
            const double sign = termSign(first);
            double coef = 1.0;
            bool haveNumber = false;
            if (tok_.kind == Tok::Number) {
                coef = tok_.num;
                haveNumber = true;
                advance();
            }
            // A number may belong to a bracket, to a name or to nothing. The name is tested again
            // for a section keyword, so in "+ 5" followed by a line "Subject To" the 5 is a
            // constant and not the coefficient of a variable Subject.
            if (isOp(tok_, "[")) {
                bracket(e, sign * coef);
            } else if (tok_.kind == Tok::Name && !isInf(tok_) && !atSectionStart() &&
                       !(inObjectives_ && objectiveHeaderAhead())) {
                e.ind.push_back(column(tok_.text));
                e.val.push_back(finite(sign * coef, tok_.text));
                advance();
            } else if (haveNumber) {
                e.constant += sign * coef;
            } else {
                fail("expected a term" + got());
            }
        }
    }

    void bracket(Expr& e, double factor) {
        advance();
        e.bracket = true;
        // Remembers where this bracket's terms begin, since a sum may hold several brackets and
        // the scaling below must touch only the newest one.
        const size_t start = e.quad.size();
        bool first = true;
        while (!isOp(tok_, "]")) {
            if (tok_.kind == Tok::End) fail("missing ']'");
            const double sign = termSign(first);
            double coef = 1.0;
            if (tok_.kind == Tok::Number) {
                coef = tok_.num;
                advance();
            }
            if (tok_.kind != Tok::Name) fail("expected a variable" + got());
            const int i = column(tok_.text);
            advance();
            // A square keeps j equal to i, so "x^2" is stored as the pair (i, i), and "x * y" as
            // (i, j).
            int j = i;
            if (isOp(tok_, "^")) {
                advance();
                if (tok_.kind != Tok::Number || tok_.num != 2.0) fail("only squares allowed in a bracket");
                advance();
            } else if (isOp(tok_, "*")) {
                advance();
                if (tok_.kind != Tok::Name) fail("expected a variable" + got());
                j = column(tok_.text);
                advance();
            } else {
                fail("expected '^' or '*'" + got());
            }
            e.quad.row.push_back(i);
            e.quad.col.push_back(j);
            e.quad.val.push_back(finite(sign * coef, m_.cols.name[i].view()));
        }
        advance();
        double divisor = 1.0;
        if (isOp(tok_, "/")) {
            advance();
            if (tok_.kind != Tok::Number || tok_.num == 0.0) fail("expected a divisor" + got());
            divisor = tok_.num;
            advance();
        }
        // The factor before the bracket and the divisor after it apply to each term: "- [ 4 x * y
        // ] / 2" stores 4 * -1 / 2 = -2. The results are checked again because scaling can make
        // them too large.
        for (size_t k = start; k < e.quad.size(); ++k)
            e.quad.val[k] = finite(e.quad.val[k] * factor / divisor, m_.cols.name[e.quad.row[k]].view());
    }

    // A coefficient of `variable`, refused when infinite.
    double finite(double coef, std::string_view variable) {
        if (infiniteCoefficient(coef)) fail("infinite coefficient of variable '" + std::string(variable) + "'");
        return coef;
    }

    std::string elementName() {
        // A number is accepted as a name when a ':' follows, as in "12: x + y <= 3". Without a ':'
        // nothing is consumed and the name is empty. "::" is a token of its own and does not
        // count.
        if ((tok_.kind == Tok::Name || tok_.kind == Tok::Number) && isOp(lex_.peek(), ":")) {
            std::string name(tok_.text);
            advance();
            advance();
            return name;
        }
        return std::string();
    }

    void objective() {
        // An objective's name is read past and dropped.
        elementName();
        Expr e;
        expression(e);
        // Added rather than assigned, because a variable may occur more than once: "x + 2 x"
        // contributes 3.
        for (size_t k = 0; k < e.ind.size(); ++k) m_.cols.obj[e.ind[k]] += e.val[k];
        m_.objCon += e.constant;
        m_.qobj = std::move(e.quad);
    }

    // The multi-objective section: per objective a header line
    // "[name:] Priority=p Weight=w AbsTol=a RelTol=r", then its terms and
    // constant; objective 0 may hold a bracket of quadratic terms.
    void objectives() {
        if (!metas_.empty()) fail("second multi-objective section");
        while (tok_.kind != Tok::End && !atSectionStart()) {
            Objective o;
            o.name = elementName();
            objectiveFields(o);
            Expr e;
            // Lets a header line end the sum, but only in this section. In a constraint continued
            // over lines, a line "y = 3" would look just like such a header.
            inObjectives_ = true;
            expression(e);
            inObjectives_ = false;
            // The first objective lives in the model's ordinary objective fields; the later ones
            // keep their terms until finish().
            if (metas_.empty()) {
                for (size_t k = 0; k < e.ind.size(); ++k) m_.cols.obj[e.ind[k]] += e.val[k];
                m_.objCon += e.constant;
                m_.qobj = std::move(e.quad);
            } else if (e.bracket) {
                fail("quadratic terms in objective " + std::to_string(metas_.size()));
            }
            // Both lists grow together, so index k means the same objective in each.
            metas_.push_back(std::move(o));
            objectiveTerms_.push_back(std::move(e));
        }
    }

    // A header line ahead: "name:" or "Field=" at the start of a line.
    bool objectiveHeaderAhead() const {
        if (!tok_.lineStart) return false;
        const Token after = lex_.peek();
        return ((tok_.kind == Tok::Name || tok_.kind == Tok::Number) && isOp(after, ":")) ||
               (tok_.kind == Tok::Name && isOp(after, "="));
    }

    void objectiveFields(Objective& o) {
        int read = 0;
        // After at least one field, a "Field=" at a line start belongs to the next objective, one
        // without a name, so the loop leaves it alone. Fields may come in any order, and those
        // left out keep the defaults of Objective.
        while (tok_.kind == Tok::Name && isOp(lex_.peek(), "=") && !(read > 0 && tok_.lineStart)) {
            const std::string field(tok_.text);
            advance();
            advance();
            const double v = constant();
            if (std::isnan(v)) fail("invalid value of " + field);
            if (equalsIgnoreCase(field, "Priority")) {
                // The range is tested before the cast, since converting a double that does not fit
                // an int is undefined. Infinity passes the floor test but fails the second one.
                if (v != std::floor(v) || std::fabs(v) > 2147483647.0) fail("Priority must be an integer");
                o.priority = static_cast<int>(v);
            } else if (equalsIgnoreCase(field, "Weight")) {
                o.weight = v;
            } else if (equalsIgnoreCase(field, "AbsTol") || equalsIgnoreCase(field, "RelTol")) {
                if (v < 0.0) fail(field + " must be 0 or more");
                (equalsIgnoreCase(field, "AbsTol") ? o.absTol : o.relTol) = v;
            } else {
                fail("unknown objective field '" + field + "'");
            }
            ++read;
        }
        if (read == 0) fail("expected the objective's Priority, Weight, AbsTol and RelTol" + got());
    }

    // "x: x1 y1 x2 y2 ...": the points of variable x's piecewise-linear
    // objective term.
    void pwlLine() {
        if (tok_.kind != Tok::Name || !isOp(lex_.peek(), ":")) fail("expected a variable and ':'" + got());
        // Kept because reading the values moves tok_ on, often to a later line, before the faults
        // below are found.
        const int line = tok_.line;
        const int j = column(tok_.text);
        advance();
        advance();
        std::vector<double> values;
        while (tok_.kind == Tok::Number || isInf(tok_) || isOp(tok_, "+") || isOp(tok_, "-")) values.push_back(constant());
        // Indexed by column but grown only as far as needed, so it may be shorter than the list of
        // columns.
        if (m_.pwlobj.size() <= static_cast<size_t>(j)) m_.pwlobj.resize(j + 1);
        PwlObj& p = m_.pwlobj[j];
        const std::string variable = m_.cols.name[j].str();
        if (!p.empty()) throw ParseError(line, "second piecewise-linear objective of variable '" + variable + "'");
        if (values.size() % 2 != 0) throw ParseError(line, "odd number of values in the piecewise-linear objective of variable '" + variable + "'");
        // Values pair up in order: "x: 0 0 1 2" gives the points (0, 0) and (1, 2).
        for (size_t k = 0; k < values.size(); k += 2) {
            p.x.push_back(values[k]);
            p.y.push_back(values[k + 1]);
        }
        const std::string fault = pwlObjectiveFault(p);
        if (!fault.empty()) throw ParseError(line, "the piecewise-linear objective of variable '" + variable + "' " + fault);
    }

    void constraint() {
        const std::string name = elementName();
        // Indicator: b = 0|1 -> row
        if (tok_.kind == Tok::Name) {
            Lexer probe = lex_;
            // All three tokens are needed to tell an indicator from a plain row such as "x = 1".
            // Each initializer is complete before the next begins, so the calls run in this order.
            const Token eq = probe.next(), value = probe.next(), arrow = probe.next();
            if (isOp(eq, "=") && value.kind == Tok::Number && isOp(arrow, "->")) {
                indicator(name);
                return;
            }
        }
        Expr e;
        char sense;
        // An infinite lower side means that the row is not a range.
        double lo = -HUGE_VAL, hi;
        if (constantAhead()) {
            const double c = constant();
            if (!isSense(tok_)) fail("expected a sense" + got());
            const char s1 = senseOf(tok_);
            advance();
            expression(e);
            if (isSense(tok_)) {
                const char s2 = senseOf(tok_);
                advance();
                const double d = constant();
                // Both senses must point the same way, and an equality has no second side.
                if (s1 != s2 || s1 == '=') fail("invalid range");
                // "1 <= x + y <= 5" gives lo 1 and hi 5; "5 >= x + y >= 1" gives the same, with c
                // and d in swapped roles. Either way the row is stored as '<' with its lower side
                // kept apart.
                lo = s1 == '<' ? c : d;
                hi = s1 == '<' ? d : c;
                sense = '<';
                if (e.constant != 0.0) fail("constant in a range");
            } else {
                // The constant stood on the left, so the sense turns round: "5 >= x + 2" becomes x
                // <= 3.
                sense = flip(s1);
                hi = c - e.constant;
            }
        } else {
            expression(e);
            if (!isSense(tok_)) fail("expected a sense" + got());
            sense = senseOf(tok_);
            advance();
            // Constants among the terms move to the right side: "x + 2 <= 5" is stored with 3.
            hi = constant() - e.constant;
        }
        if (e.bracket) {
            // A quadratic constraint stores a single right side, so there is no place for a finite
            // lower one.
            if (!std::isinf(lo)) fail("range on a quadratic constraint");
            QConstr q;
            q.lind = std::move(e.ind);
            q.lval = std::move(e.val);
            q.q = std::move(e.quad);
            q.sense = sense;
            q.rhs = hi;
            q.name = name;
            m_.qconstrs.push_back(std::move(q));
            return;
        }
        Rows& r = m_.rows;
        // All rows share ind and val. The new row is appended, cleaned in place from `start` on
        // and cut to the entries kept; beg then gets its end, which is where the next row starts.
        // The remaining arrays must each gain exactly one entry per row.
        const size_t start = r.ind.size();
        r.ind.insert(r.ind.end(), e.ind.begin(), e.ind.end());
        r.val.insert(r.val.end(), e.val.begin(), e.val.end());
        const size_t kept = cleanSparse(r.ind.data() + start, r.val.data() + start, e.ind.size());
        r.ind.resize(start + kept);
        r.val.resize(start + kept);
        r.beg.push_back(r.ind.size());
        r.sense.push_back(sense);
        r.rhs.push_back(hi);
        r.rangeLower.push_back(lo);
        r.name.push_back(name);
    }

    void indicator(const std::string& name) {
        // One line per general constraint, in step with genconstrs; genLine does the same, and
        // finish() hands over both lists.
        genLines_.push_back(tok_.line);
        GenConstr g;
        g.type = kGenIndicator;
        g.name = name;
        g.resvar = column(tok_.text);
        advance();
        advance();
        // constraint() has already made sure that this token is a number and that "->" follows it.
        if (tok_.num != 0.0 && tok_.num != 1.0) fail("indicator value must be 0 or 1");
        const double value = tok_.num;
        advance();
        advance();
        Expr e;
        expression(e);
        if (e.bracket) fail("quadratic terms in an indicator");
        if (!isSense(tok_)) fail("expected a sense" + got());
        g.sense = senseOf(tok_);
        advance();
        // The right side comes first, then the value that switches the row on: "b = 1 -> x + 2 <=
        // 5" stores {3, 1}.
        g.params = {constant() - e.constant, value};
        g.vars = std::move(e.ind);
        g.coeffs = std::move(e.val);
        g.vars.resize(cleanSparse(g.vars.data(), g.coeffs.data(), g.vars.size()));
        g.coeffs.resize(g.vars.size());
        m_.genconstrs.push_back(std::move(g));
    }

    void boundLine() {
        Columns& c = m_.cols;
        // A leading name means "x <= 5" or "x free"; anything else, inf included, must be a
        // constant, as in "-inf <= x <= 5".
        if (tok_.kind == Tok::Name && !isInf(tok_)) {
            const int j = column(tok_.text);
            advance();
            if (tok_.kind == Tok::Name && equalsIgnoreCase(tok_.text, "free")) {
                advance();
                c.lb[j] = -kInfinity;
                c.ub[j] = kInfinity;
                markBounds(j);
                return;
            }
            if (!isSense(tok_)) fail("expected a sense or 'free'" + got());
            const char s = senseOf(tok_);
            advance();
            setBound(j, s, constant());
            return;
        }
        const double v = constant();
        if (!isSense(tok_)) fail("expected a sense" + got());
        const char s1 = senseOf(tok_);
        advance();
        if (tok_.kind != Tok::Name) fail("expected a variable" + got());
        const int j = column(tok_.text);
        advance();
        // "2 <= x" is turned into x >= 2; a second sense after the name already reads from the
        // variable's side.
        setBound(j, flip(s1), v);
        if (isSense(tok_)) {
            const char s2 = senseOf(tok_);
            advance();
            setBound(j, s2, constant());
        }
    }

    // x <sense> v
    void setBound(int j, char sense, double v) {
        // '=' passes both tests and so fixes the variable at v.
        if (sense != '<') m_.cols.lb[j] = v;
        if (sense != '>') m_.cols.ub[j] = v;
        markBounds(j);
    }
    void markBounds(int j) {
        // Grown on demand, as columns may still be added after this one.
        if (bounded_.size() <= static_cast<size_t>(j)) bounded_.resize(j + 1, 0);
        bounded_[j] = 1;
    }

    void typeName(Section section) {
        if (tok_.kind != Tok::Name) fail("expected a variable" + got());
        const int j = column(tok_.text);
        advance();
        char& t = m_.cols.vtype[j];
        if (section == Section::Generals) {
            // A variable listed under both Generals and Semis ends as 'N', whichever section comes
            // first.
            t = t == 'S' || t == 'N' ? 'N' : 'I';
        } else if (section == Section::Semis) {
            t = t == 'I' || t == 'N' ? 'N' : 'S';
        } else {
            t = 'B';
            // The bounds wait for finish(), because a Bounds section may still follow.
            binaries_.push_back(j);
        }
    }

    void sosLine() {
        elementName();
        if (tok_.kind != Tok::Name || !(equalsIgnoreCase(tok_.text, "S1") || equalsIgnoreCase(tok_.text, "S2")))
            fail("expected S1 or S2" + got());
        Sos set;
        set.type = tok_.text[1] == '1' ? 1 : 2;
        advance();
        expectOp("::");
        // Members "x : w" up to the next set's "name: S1 ::" or a section.
        while (tok_.kind == Tok::Name && !atSectionStart() && memberAhead()) {
            const int j = column(tok_.text);
            // Past the name and its ':', which memberAhead has checked, so that tok_ stands on the
            // weight.
            advance();
            advance();
            set.ind.push_back(j);
            set.weight.push_back(sosWeight(m_.cols.name[j].view()));
        }
        m_.sos.push_back(std::move(set));
    }

    // Whether a ':' and a signed number (or inf) follow the current name.
    bool memberAhead() const {
        Lexer probe = lex_;
        // Tells a member from the next set: in "x : 3" a number follows the ':', in "s2: S1 ::" a
        // name does.
        if (!isOp(probe.next(), ":")) return false;
        Token t = probe.next();
        while (isOp(t, "+") || isOp(t, "-")) t = probe.next();
        return t.kind == Tok::Number || isInf(t);
    }

    // A member's weight, refused when infinite as the library refuses it.
    double sosWeight(std::string_view member) {
        const int line = tok_.line;
        const double w = constant();
        if (infiniteCoefficient(w))
            throw ParseError(line, "infinite SOS weight of variable '" + std::string(member) + "'");
        return w;
    }

    // name: KIND | res | vars | coeffs | params | sense | options
    void genLine() {
        const int line = tok_.line;
        // Read as raw text from the start of the current token, so within this line a backslash
        // opens no comment.
        std::string_view text = lex_.restOfLine(tok_.pos);
        needUtf8(text, line);
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos) throw ParseError(line, "general constraint without a name");
        GenConstr g;
        g.name = std::string(trim(text.substr(0, colon)));
        text.remove_prefix(colon + 1);
        std::string_view field[7];
        // Six bars close the first six fields; what remains is the options text, which may itself
        // contain bars.
        for (int f = 0; f < 6; ++f) {
            const size_t bar = text.find('|');
            if (bar == std::string_view::npos) throw ParseError(line, "general constraint needs 7 fields");
            field[f] = trim(text.substr(0, bar));
            text.remove_prefix(bar + 1);
        }
        // Only one character after the last bar is dropped, and the text is not trimmed, so
        // further leading blanks stay part of the options.
        field[6] = text.empty() ? text : text.substr(1);
        g.type = -1;
        for (int k = 0; k < kNumGenKinds; ++k)
            if (equalsIgnoreCase(field[0], genKindName(k))) g.type = k;
        if (g.type < 0) throw ParseError(line, "unknown general constraint type '" + std::string(field[0]) + "'");
        if (!field[1].empty()) g.resvar = column(field[1]);
        for (std::string_view w; !(w = nextWord(field[2])).empty();) g.vars.push_back(column(w));
        for (std::string_view w; !(w = nextWord(field[3])).empty();) g.coeffs.push_back(needNumber(w, line, "coefficient"));
        for (std::string_view w; !(w = nextWord(field[4])).empty();) g.params.push_back(needNumber(w, line, "parameter"));
        if (field[5].size() > 1) throw ParseError(line, "invalid sense '" + std::string(field[5]) + "'");
        // 0 stands for a constraint written without a sense.
        g.sense = field[5].empty() ? 0 : field[5][0];
        g.options = unescapeText(field[6]);
        m_.genconstrs.push_back(std::move(g));
        genLines_.push_back(line);
        // restOfLine left the lexer at the line end, so this fetches the first token beyond it.
        advance();
    }

    void finish() {
        // Stretched to all columns, so that each index in binaries_ is in range below.
        bounded_.resize(m_.cols.size(), 0);
        for (int j : binaries_) {
            // Bounds given in the file win over the usual 0 and 1, wherever the Bounds section
            // stood.
            if (bounded_[j]) continue;
            m_.cols.lb[j] = 0.0;
            m_.cols.ub[j] = 1.0;
        }
        cleanQuadratics(m_);
        checkGenConstrRecords(m_, genLines_);
        if (metas_.empty()) return;
        // Starts at 1 because objective 0 already sits in the model's ordinary objective fields.
        for (size_t k = 1; k < metas_.size(); ++k) {
            Objective& o = metas_[k];
            const Expr& e = objectiveTerms_[k];
            // Dense coefficients are possible only now, since any later section may have added
            // columns. Repeated variables add up.
            o.coeffs.assign(m_.cols.size(), 0.0);
            for (size_t t = 0; t < e.ind.size(); ++t) o.coeffs[e.ind[t]] += e.val[t];
            o.constant = e.constant;
        }
        m_.objectives = std::move(metas_);
    }

    Lexer lex_;
    // The token not yet consumed; lex_ already stands behind it, so the two must be saved and
    // restored together.
    Token tok_;
    ModelState& m_;
    NameIndex cols_;
    // Per column, 1 once a bound line has named it; may be shorter than the columns until
    // finish().
    std::vector<char> bounded_;
    std::vector<int> binaries_;
    std::vector<int> genLines_;  // the line that started each general constraint
    // The multi-objective section: each objective's settings and terms.
    std::vector<Objective> metas_;
    std::vector<Expr> objectiveTerms_;
    bool inObjectives_ = false;
};

}  // namespace

// When this throws, `out` is left partly filled, so the caller should pass a state that it can
// discard.
void readLp(std::string_view text, ModelState& out) { LpReader(text, out).run(); }

}  // namespace vdl
