/*
 * Turns a model into a stream of named records and rebuilds a model from such a stream. The write
 * half and the read half mirror each other record by record, so a change of order, type or count
 * on one side needs the same change on the other. encodeJob runs the writers over the model's
 * state. decodeJob runs readSnapshot, which first parses elements and objectives into plain
 * structures, then makes a model, moves them in, and applies attributes and parameters through the
 * library's setters. The readers report trouble by throwing, and decodeJob turns that into a code
 * and a message.
 */
#include "batch/job_codec.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "batch/job_params.h"
#include "batch/snapshot_text.h"
#include "io/model_names.h"
#include "store/attrs.h"
#include "store/build.h"
#include "store/env.h"
#include "store/errors.h"
#include "store/genconstr_shape.h"
#include "store/model.h"
#include "solve/solve.h"

namespace vdl::batch {
namespace {

// ------------------------------------------------------------------ writing

// The first `n` entries of a sparse vector, as a count and pairs.
void writePairs(SnapshotWriter& w, const std::vector<int>& ind, const std::vector<double>& val, size_t n) {
    // The count goes first because readPairs needs it to know how many pairs follow. With n = 2,
    // indices {0, 3} and values {1.5, -2}, the writer gets 2, 0, 1.5, 3, -2. Both vectors must
    // hold at least n entries.
    w.integer(static_cast<long long>(n));
    for (size_t k = 0; k < n; ++k) {
        w.integer(ind[k]);
        w.number(val[k]);
    }
}

// Expects row, col and val to be of one length, q.size(). readTriples takes the three fields back
// in this same order.
void writeTriples(SnapshotWriter& w, const QuadTerms& q) {
    w.integer(static_cast<long long>(q.size()));
    for (size_t k = 0; k < q.size(); ++k) {
        w.integer(q.row[k]);
        w.integer(q.col[k]);
        w.number(q.val[k]);
    }
}

// Ints go out as integers and any other element type as a number. readList makes the same test on
// T, so both must agree on the type of a list.
template <typename T>
void writeList(SnapshotWriter& w, const std::vector<T>& v) {
    w.integer(static_cast<long long>(v.size()));
    for (const T& x : v) {
        if constexpr (std::is_same_v<T, int>) w.integer(x);
        else w.number(x);
    }
}

// Variables come first because readElements uses their count as the bound for the column indices
// in every later record.
void writeElements(SnapshotWriter& w, const ModelState& s) {
    const size_t nv = numCols(s), nr = numRows(s);
    w.record("vars");
    w.integer(static_cast<long long>(nv));
    for (size_t j = 0; j < nv; ++j) {
        w.record("var");
        w.number(s.cols.lb[j]);
        w.number(s.cols.ub[j]);
        w.number(s.cols.obj[j]);
        // The type character travels as its integer code, as do the senses below. The reader
        // accepts codes 0 to 127 and then checks that the letter is legal.
        w.integer(s.cols.vtype[j]);
        w.text(s.cols.name[j].view());
    }
    w.record("constrs");
    w.integer(static_cast<long long>(nr));
    for (size_t i = 0; i < nr; ++i) {
        w.record("constr");
        w.integer(s.rows.sense[i]);
        w.number(s.rows.rhs[i]);
        w.number(s.rows.rangeLower[i]);
        w.text(s.rows.name[i].view());
        // beg holds one entry more than there are rows, so beg[i + 1] is valid for the last row
        // too. With beg = {0, 2, 5}, row 1 spans entries 2 to 4 and its count is 3.
        const size_t b = s.rows.beg[i], e = s.rows.beg[i + 1];
        w.integer(static_cast<long long>(e - b));
        for (size_t k = b; k < e; ++k) {
            w.integer(s.rows.ind[k]);
            w.number(s.rows.val[k]);
        }
    }
    w.record("qobj");
    writeTriples(w, s.qobj);
    w.record("qconstrs");
    w.integer(static_cast<long long>(numQConstrs(s)));
    for (size_t k = 0; k < numQConstrs(s); ++k) {
        const QConstr& q = s.qconstrs[k];
        w.record("qconstr");
        w.integer(q.sense);
        w.number(q.rhs);
        w.text(q.name);
        writePairs(w, q.lind, q.lval, q.lind.size());
        writeTriples(w, q.q);
    }
    w.record("soss");
    w.integer(static_cast<long long>(numSos(s)));
    for (size_t k = 0; k < numSos(s); ++k) {
        w.record("sos");
        w.integer(s.sos[k].type);
        writePairs(w, s.sos[k].ind, s.sos[k].weight, s.sos[k].ind.size());
    }
    w.record("genconstrs");
    w.integer(static_cast<long long>(numGenConstrs(s)));
    for (size_t k = 0; k < numGenConstrs(s); ++k) {
        const GenConstr& g = s.genconstrs[k];
        w.record("genconstr");
        w.integer(g.type);
        w.text(g.name);
        w.integer(g.resvar);
        writeList(w, g.vars);
        writeList(w, g.coeffs);
        writeList(w, g.params);
        w.integer(g.sense);
        w.text(g.options);
    }
}

void writeObjectives(SnapshotWriter& w, const ModelState& s) {
    const size_t nv = numCols(s);
    w.record("objectives");
    w.integer(static_cast<long long>(s.objectives.size()));
    for (size_t k = 0; k < s.objectives.size(); ++k) {
        const Objective& o = s.objectives[k];
        w.record("objective");
        w.integer(o.priority);
        w.number(o.weight);
        w.number(o.relTol);
        w.number(o.absTol);
        w.text(o.name);
        // Asked of objectiveConstant rather than taken from o.constant, which is the field
        // readObjectives fills on the way back.
        w.number(objectiveConstant(s, k));
        // Objective 0's coefficients are the variables' Obj values.
        std::vector<int> ind;
        // The k > 0 in the loop condition leaves objective 0 with an empty list. Coefficients may
        // be shorter than the variable count, and the missing tail counts as zero: with 4
        // variables and {0, 2, 0}, only the pair (1, 2) is written, and the reader restores {0, 2,
        // 0, 0}.
        std::vector<double> val;
        for (size_t j = 0; k > 0 && j < std::min(nv, o.coeffs.size()); ++j)
            if (o.coeffs[j] != 0.0) {
                ind.push_back(static_cast<int>(j));
                val.push_back(o.coeffs[j]);
            }
        writePairs(w, ind, val, ind.size());
    }
    // The number of terms has to precede them, hence a counting pass first. It must use the same
    // bound and the same empty() test as the writing loop, or the reader would expect a different
    // number of records.
    size_t terms = 0;
    for (size_t j = 0; j < std::min(nv, s.pwlobj.size()); ++j) terms += !s.pwlobj[j].empty();
    w.record("pwlobjs");
    w.integer(static_cast<long long>(terms));
    for (size_t j = 0; j < std::min(nv, s.pwlobj.size()); ++j) {
        const PwlObj& p = s.pwlobj[j];
        if (p.empty()) continue;
        w.record("pwlobj");
        // The column index is stored with each term because columns without one are skipped.
        w.integer(static_cast<long long>(j));
        w.integer(static_cast<long long>(p.x.size()));
        for (size_t k = 0; k < p.x.size(); ++k) {
            w.number(p.x[k]);
            w.number(p.y[k]);
        }
    }
}

// Used on both sides: the writer emits this many values for an attribute, and readAttributes
// refuses any other count for the rebuilt model.
size_t elementCount(const ModelState& s, ElemKind k) { return k == ElemKind::Model ? 1 : s.kind(k).count; }

// The values of settable attributes that have no field of their own (MIP
// starts, hints, priorities, tags, ...), by name, in table order.
void writeAttributes(SnapshotWriter& w, const ModelState& s) {
    // Gathers the extras of all element kinds under their attribute id, so the order written
    // follows the ids and not the kinds. The map keeps pointers into s.kinds, which must stay
    // unchanged until the loop below ends.
    std::map<int, const ExtraValues*> byId;
    for (const KindState& k : s.kinds)
        for (const auto& [id, values] : k.extras) byId[id] = &values;
    w.record("attributes");
    w.integer(static_cast<long long>(byId.size()));
    for (const auto& [id, values] : byId) {
        const AttrDef& a = attrDef(id);
        const size_t n = elementCount(s, a.kind);
        w.record("attribute");
        w.text(a.name);
        w.integer(static_cast<long long>(n));
        // Stored values may cover fewer elements than the model has. The rest are written out as
        // an empty string or the attribute's default, so 3 elements with only {5} stored give 5,
        // default, default.
        for (size_t i = 0; i < n; ++i) {
            if (a.type == AttrType::String) w.text(i < values->str.size() ? values->str[i] : std::string());
            else w.number(i < values->num.size() ? values->num[i] : a.dflt);
        }
    }
}

// Writes only parameters that differ from their default and that jobParamRefusal lets through.
// They are collected first because the count precedes them. Without an environment state nothing
// is collected, and the section is written with a count of 0.
void writeParams(SnapshotWriter& w, const VDLenv* env) {
    const EnvState* e = envState(env);
    std::vector<ParamId> kept;
    for (int i = 0; e && i < kNumParams; ++i) {
        const auto id = static_cast<ParamId>(i);
        if (!isDefault(id, e->params[i]) && !jobParamRefusal(id)) kept.push_back(id);
    }
    w.record("params");
    w.integer(static_cast<long long>(kept.size()));
    for (const ParamId id : kept) {
        const ParamValue& v = e->params[static_cast<int>(id)];
        w.record("param");
        w.text(paramDef(id).name);
        if (paramDef(id).type == ParamType::String) w.text(v.str);
        else w.number(v.num);
    }
}

// ------------------------------------------------------------------ reading

// Numbers as the adding calls take them: no NaN; coefficients finite.
double value(SnapshotReader& r) {
    // Only NaN is turned away here, so an infinite bound or right-hand side passes. Numbers that
    // must be finite go through coefficient instead.
    const double v = r.number();
    if (std::isnan(v)) throw SnapshotError("The job snapshot is damaged: a value is NaN");
    return v;
}

double coefficient(SnapshotReader& r) {
    const double v = r.number();
    if (infiniteCoefficient(v)) throw SnapshotError("The job snapshot is damaged: a coefficient is not finite");
    return v;
}

// Callers index vectors with the result without testing it again, so this range is what keeps them
// in bounds. With no columns the range is 0 to -1, which no index satisfies.
int column(SnapshotReader& r, size_t numCols) { return static_cast<int>(r.integer(0, static_cast<long long>(numCols) - 1)); }

char sense(SnapshotReader& r) {
    // The limit of 127 keeps the conversion to char exact, even where char is signed.
    const char c = static_cast<char>(r.integer(0, 127));
    if (!legalSense(c)) throw SnapshotError("The job snapshot is damaged: an invalid constraint sense");
    return c;
}

// Appends to the vectors, so callers pass empty ones. Repeated columns are kept as separate pairs.
void readPairs(SnapshotReader& r, size_t numCols, std::vector<int>& ind, std::vector<double>& val) {
    const size_t n = r.count();
    for (size_t k = 0; k < n; ++k) {
        ind.push_back(column(r, numCols));
        val.push_back(coefficient(r));
    }
}

void readTriples(SnapshotReader& r, size_t numCols, QuadTerms& q) {
    const size_t n = r.count();
    for (size_t k = 0; k < n; ++k) {
        q.row.push_back(column(r, numCols));
        q.col.push_back(column(r, numCols));
        q.val.push_back(coefficient(r));
    }
}

// lo and hi matter for int lists only. Their defaults would admit nothing but 0, so an int list
// has to pass its own range, as g.vars does.
template <typename T>
void readList(SnapshotReader& r, std::vector<T>& out, long long lo = 0, long long hi = 0) {
    const size_t n = r.count();
    for (size_t k = 0; k < n; ++k) {
        if constexpr (std::is_same_v<T, int>) out.push_back(static_cast<int>(r.integer(lo, hi)));
        else out.push_back(value(r));
    }
}

// Fills a plain ModelState and calls no model function, so damage found here is reported before
// any model exists.
void readElements(SnapshotReader& r, ModelState& m) {
    r.record("vars");
    const size_t nv = r.count();
    for (size_t j = 0; j < nv; ++j) {
        r.record("var");
        m.cols.lb.push_back(value(r));
        m.cols.ub.push_back(value(r));
        m.cols.obj.push_back(coefficient(r));
        const char vtype = static_cast<char>(r.integer(0, 127));
        if (!legalVType(vtype)) throw SnapshotError("The job snapshot is damaged: an invalid variable type");
        m.cols.vtype.push_back(vtype);
        m.cols.name.emplace_back(r.text());
    }
    r.record("constrs");
    const size_t nr = r.count();
    // Collects the nonzeros of all rows as (row, column, coefficient). fillRows gets them in one
    // call after the last row, once every row's sense, right-hand side and name are in place.
    std::vector<Entry> entries;
    for (size_t i = 0; i < nr; ++i) {
        r.record("constr");
        m.rows.sense.push_back(sense(r));
        m.rows.rhs.push_back(value(r));
        m.rows.rangeLower.push_back(value(r));
        m.rows.name.emplace_back(r.text());
        const size_t n = r.count();
        for (size_t k = 0; k < n; ++k) {
            const int j = column(r, nv);
            entries.push_back({static_cast<int>(i), j, coefficient(r)});
        }
    }
    fillRows(m.rows, entries);
    r.record("qobj");
    readTriples(r, nv, m.qobj);
    r.record("qconstrs");
    const size_t nq = r.count();
    for (size_t k = 0; k < nq; ++k) {
        r.record("qconstr");
        // The reference holds until the next emplace_back on the same vector, and nothing else is
        // appended to it within one pass. The same goes for the sets and general constraints
        // below.
        QConstr& q = m.qconstrs.emplace_back();
        q.sense = sense(r);
        q.rhs = value(r);
        q.name = r.text();
        readPairs(r, nv, q.lind, q.lval);
        readTriples(r, nv, q.q);
    }
    // Called once, when the quadratic objective and all quadratic constraints have been read.
    cleanQuadratics(m);
    r.record("soss");
    const size_t ns = r.count();
    for (size_t k = 0; k < ns; ++k) {
        r.record("sos");
        Sos& set = m.sos.emplace_back();
        set.type = static_cast<int>(r.integer(1, 2));
        const size_t n = r.count();
        for (size_t t = 0; t < n; ++t) {
            set.ind.push_back(column(r, nv));
            set.weight.push_back(value(r));
        }
    }
    r.record("genconstrs");
    const size_t ng = r.count();
    for (size_t k = 0; k < ng; ++k) {
        r.record("genconstr");
        GenConstr& g = m.genconstrs.emplace_back();
        g.type = static_cast<int>(r.integer(0, 1 << 20));
        g.name = r.text();
        // Besides the column indices, -1 is accepted: with 3 variables the range is -1 to 2.
        g.resvar = static_cast<int>(r.integer(-1, static_cast<long long>(nv) - 1));
        readList(r, g.vars, 0, static_cast<long long>(nv) - 1);
        readList(r, g.coeffs);
        readList(r, g.params);
        g.sense = static_cast<char>(r.integer(0, 127));
        g.options = r.text();
        // Runs after the last field is read because it judges the whole constraint. A non-empty
        // result becomes the end of the error message, with the constraint counted from 0.
        const std::string fault = genConstrShapeFault(g, nv);
        if (!fault.empty())
            throw SnapshotError("The job snapshot is damaged: general constraint " + std::to_string(k) + " " + fault);
    }
}

// Holds the parsed objectives until readSnapshot has a model to move them into.
struct Objectives {
    std::vector<Objective> list;
    std::vector<PwlObj> pwl;
};

Objectives readObjectives(SnapshotReader& r, size_t nv) {
    Objectives out;
    r.record("objectives");
    const size_t n = r.count();
    // Later code relies on objective 0 being there: its coefficients come with the variables, and
    // its other fields come from this list.
    if (n == 0) throw SnapshotError("The job snapshot is damaged: no objective");
    for (size_t k = 0; k < n; ++k) {
        r.record("objective");
        Objective& o = out.list.emplace_back();
        // The bounds are the limits of a 32-bit int, so the conversion loses nothing.
        o.priority = static_cast<int>(r.integer(-2147483647LL - 1, 2147483647LL));
        o.weight = value(r);
        o.relTol = value(r);
        o.absTol = value(r);
        o.name = r.text();
        o.constant = coefficient(r);
        std::vector<int> ind;
        std::vector<double> val;
        // Objective 0's pairs are read as well, to keep the reader in step with the stream, but
        // they are not used.
        readPairs(r, nv, ind, val);
        if (k > 0) o.coeffs.assign(nv, 0.0);
        // The index is in bounds because column() checked it against nv, the length given to
        // coeffs just above. If a column occurs twice, the last value stands.
        for (size_t t = 0; t < ind.size() && k > 0; ++t) o.coeffs[static_cast<size_t>(ind[t])] = val[t];
    }
    r.record("pwlobjs");
    const size_t terms = r.count();
    for (size_t t = 0; t < terms; ++t) {
        r.record("pwlobj");
        const size_t j = static_cast<size_t>(column(r, nv));
        const size_t npts = r.count();
        // Grows only as far as the highest column seen: a term on column 4 gives 5 entries.
        // Columns past the end have no term, which writeObjectives allows for.
        if (out.pwl.size() <= j) out.pwl.resize(j + 1);
        PwlObj& p = out.pwl[j];
        // A second record for the same column finds the first one's points in p and is refused, as
        // is a term with fewer than two points.
        if (npts < 2 || !p.empty()) throw SnapshotError("The job snapshot is damaged: a piecewise-linear objective term");
        for (size_t k = 0; k < npts; ++k) {
            p.x.push_back(coefficient(r));
            p.y.push_back(coefficient(r));
            // Equal neighbours are allowed, so x = 0, 1, 1, 2 passes while 0, 2, 1 is refused.
            if (k > 0 && p.x[k] < p.x[k - 1])
                throw SnapshotError("The job snapshot is damaged: a piecewise-linear objective term");
        }
    }
    return out;
}

// A value of an integer or char attribute or parameter: integral and in
// range, so that converting it is defined.
int wholeValue(double v, const std::string& name) {
    // The condition is negated as a whole so that NaN, which fails every comparison, is refused;
    // readParams can pass one, since it reads plain numbers. Infinity equals its own trunc but
    // fails the size test. So 3.0 gives 3, while 2.5 and 2147483648 throw, and so does
    // -2147483648, because the magnitude is compared.
    if (!(v == std::trunc(v) && std::fabs(v) < 2147483648.0))
        throw SnapshotError("The job snapshot is damaged: '" + name + "' holds a value that is no integer");
    return static_cast<int>(v);
}

// Calls that report on the model: their message becomes the error.
struct Refusal {
    // Only the code is carried. The text stays with the model or the environment, where decodeJob
    // fetches it.
    int code;
};
void check(int rc) {
    if (rc) throw Refusal{rc};
}

// User-set attributes, through the library's own checked setters.
void readAttributes(SnapshotReader& r, VDLmodel* model) {
    // The model must already hold its elements, since each attribute's length is compared with
    // them.
    r.record("attributes");
    const size_t n = r.count();
    for (size_t t = 0; t < n; ++t) {
        r.record("attribute");
        const std::string name = r.text();
        const int id = attrId(name.c_str());
        // The order of the tests matters: attrDef is asked only once the id is known not to be
        // negative.
        if (id < 0 || !attrDef(id).settable || attrDef(id).applyObjective)
            throw SnapshotError("The job snapshot is damaged: no settable attribute '" + name + "'");
        const AttrDef& a = attrDef(id);
        const size_t count = r.count();
        // For a model attribute this count is 1, which is what makes str[0], num[0] and whole[0]
        // below valid.
        if (count != elementCount(*model->state, a.kind))
            throw SnapshotError("The job snapshot is damaged: attribute '" + name + "' has the wrong length");
        // Just one of these is filled, depending on the attribute's type. Int and char attributes
        // share whole.
        std::vector<double> num;
        std::vector<int> whole;
        std::vector<std::string> str;
        for (size_t i = 0; i < count; ++i) {
            if (a.type == AttrType::String) str.push_back(r.text());
            else if (a.type == AttrType::Double) num.push_back(value(r));
            else whole.push_back(wholeValue(value(r), name));
        }
        if (a.kind == ElemKind::Model) {
            if (a.type == AttrType::String) check(VDLsetstrattr(model, a.name, str[0].c_str()));
            else if (a.type == AttrType::Double) check(VDLsetdblattr(model, a.name, num[0]));
            else check(VDLsetintattr(model, a.name, whole[0]));
            continue;
        }
        // The list setters address elements by index. A value is stored for every element, so the
        // indices are simply 0 to count - 1.
        std::vector<int> ind(count);
        for (size_t i = 0; i < count; ++i) ind[i] = static_cast<int>(i);
        const int len = static_cast<int>(count);
        if (a.type == AttrType::String) {
            // The pointers lead into str, which must not change until the setter has returned.
            std::vector<const char*> texts;
            for (const std::string& v : str) texts.push_back(v.c_str());
            check(VDLsetstrattrlist(model, a.name, len, ind.data(), texts.data()));
        } else if (a.type == AttrType::Double) {
            check(VDLsetdblattrlist(model, a.name, len, ind.data(), num.data()));
        } else if (a.type == AttrType::Char) {
            std::vector<char> chars;
            for (const int c : whole) chars.push_back(static_cast<char>(c));
            check(VDLsetcharattrlist(model, a.name, len, ind.data(), chars.data()));
        } else {
            check(VDLsetintattrlist(model, a.name, len, ind.data(), whole.data()));
        }
    }
}

// The job's parameters onto the model's environment, through the checked
// setters; those a job may not carry are listed in *dropped instead.
void readParams(SnapshotReader& r, VDLmodel* model, std::vector<std::string>* dropped) {
    VDLenv* env = VDLgetenv(model);
    r.record("params");
    const size_t n = r.count();
    for (size_t t = 0; t < n; ++t) {
        r.record("param");
        const std::string name = r.text();
        ParamId id;
        // An unknown name is damage and ends the reading, whereas a known parameter that a job may
        // not carry is only dropped. id has a value only after findParam succeeds.
        if (!findParam(name.c_str(), &id)) throw SnapshotError("The job snapshot is damaged: no parameter '" + name + "'");
        const ParamDef& def = paramDef(id);
        // The value is read before the refusal test, because a dropped parameter's value still has
        // to be consumed. Otherwise the next record would be looked for in the wrong place.
        const std::string text = def.type == ParamType::String ? r.text() : std::string();
        const double num = def.type == ParamType::String ? 0.0 : r.number();
        if (const char* why = jobParamRefusal(id)) {
            // An entry pairs the parameter's name with the reason in brackets, for example "(names
            // a file or a path)".
            dropped->push_back(std::string(def.name) + " (" + why + ")");
            continue;
        }
        int rc;
        if (def.type == ParamType::String) rc = VDLsetstrparam(env, def.name, text.c_str());
        else if (def.type == ParamType::Double) rc = VDLsetdblparam(env, def.name, num);
        else rc = VDLsetintparam(env, def.name, wholeValue(num, name));
        // A setter's failure is reported here as snapshot damage, so decodeJob returns
        // VDL_ERROR_FILE_READ. Attribute setters go through check instead and keep their own code.
        if (rc) throw SnapshotError("The job snapshot holds an invalid value of parameter '" + name + "'");
    }
}

// Lets ModelHolder free a half-built model on every path that leaves decodeJob with an error.
struct FreeModel {
    void operator()(VDLmodel* m) const { VDLfreemodel(m); }
};
using ModelHolder = std::unique_ptr<VDLmodel, FreeModel>;

void readSnapshot(VDLenv* env, const std::string& job, const std::string& snapshot, ModelHolder& model,
                  std::vector<std::string>* dropped) {
    SnapshotReader r(snapshot, job);
    r.record("model");
    ModelState read;
    read.modelName = r.text();
    // The range admits -1, 0 and 1, and the next line takes out 0.
    read.modelSense = static_cast<int>(r.integer(-1, 1));
    if (read.modelSense == 0) throw SnapshotError("The job snapshot is damaged: no model sense");
    read.objCon = coefficient(r);
    readElements(r, read);
    const size_t nv = read.cols.size();
    Objectives objectives = readObjectives(r, nv);

    VDLmodel* made = nullptr;
    // Starts with no variables. If this call fails, model is still empty and decodeJob takes the
    // message from env.
    check(VDLnewmodel(env, &made, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    // Ownership passes at once, so that anything thrown below finds the model in the holder, to be
    // asked for its message and then freed.
    model.reset(made);
    ModelState& s = *made->state;
    // The elements have to be in place before readAttributes runs, as it measures each attribute
    // against this state.
    adopt(s, read);
    s.objectives = std::move(objectives.list);
    s.pwlobj = std::move(objectives.pwl);

    readAttributes(r, made);
    readParams(r, made, dropped);
    r.record("end");
    r.end();
    // Comes after the last setter and after the end of the stream has been checked, so a snapshot
    // with a bad ending never gets this far.
    check(VDLupdatemodel(made));
}

}  // namespace

// *snapshot is assigned only when everything has succeeded; on an error the caller's string stays
// as it was. The busy guard lives until the function returns and so covers the whole of the
// writing.
int encodeJob(VDLmodel* model, const std::string& job, std::string* snapshot) {
    BusyGuard busy(model);
    if (busy.result()) return busy.result();
    return guarded(model, [&] {
        const ModelState& s = *model->state;
        SnapshotWriter w;
        w.record("model");
        w.text(s.modelName);
        w.integer(s.modelSense);
        w.number(s.objCon);
        writeElements(w, s);
        writeObjectives(w, s);
        writeAttributes(w, s);
        writeParams(w, s.env);
        w.record("end");
        // Asked after the last writer has run, so that it covers every name, attribute text and
        // parameter text written.
        if (!w.textsUtf8())
            return fail(model, VDL_ERROR_INVALID_ARGUMENT,
                        "The model holds a name or a text that is not valid UTF-8: a batch job carries UTF-8 text only");
        *snapshot = w.finish(job);
        return 0;
    });
}

// *modelP is null unless 0 is returned, and then the caller owns the model. The holder is declared
// outside the try block so that the model is still alive when a handler asks it for its message.
// Before the model exists, that message comes from env.
int decodeJob(VDLenv* env, const std::string& job, const std::string& snapshot, VDLmodel** modelP, std::string* error,
              std::vector<std::string>* dropped) {
    *modelP = nullptr;
    ModelHolder model;
    try {
        readSnapshot(env, job, snapshot, model, dropped);
    } catch (const SnapshotError& e) {
        *error = e.what();
        return VDL_ERROR_FILE_READ;
    } catch (const Refusal& e) {
        *error = model ? VDLgetmerrormsg(model.get()) : VDLgeterrormsg(env);
        return e.code;
    } catch (const std::bad_alloc&) {
        *error = "Out of memory";
        return VDL_ERROR_OUT_OF_MEMORY;
    }
    *modelP = model.release();
    return 0;
}

}  // namespace vdl::batch
