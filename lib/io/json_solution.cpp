// VDLgetjsonsolution: the current solution as JSON text.
//
// Layout (keys absent when the value is not available):
//   {"SolutionInfo": {"Status": 2, "SolCount": 1, "ObjVal": 3.5, "ObjBound": 3.5,
//                     "MIPGap": 0, "Runtime": 0.01, "IterCount": 2, "NodeCount": 0},
//    "Vars": [{"Index": 0, "VarName": "x", "X": 1.5, "RC": 0}, ...],
//    "Constrs": [{"Index": 0, "ConstrName": "c0", "Slack": 0, "Pi": 1}, ...]}
// Vars and Constrs list every element as of the last update when a solution
// exists (SolCount >= 1), and are empty otherwise.  Numbers are written with
// 17 significant digits; a name is written only when the element has one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/attrs.h"
#include "store/errors.h"
#include "store/utf8.h"

namespace vdl {
namespace {

void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
}

// JSON text is Unicode: a byte that does not start a well-formed UTF-8
// sequence (a name read from a Latin-1 file, say) is written as U+FFFD, as a
// decoder replacing errors would show it, so the text always decodes.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t len = utf8Length(text, i);
        if (!len) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out.append(text, i, len);
        }
        i += len;
    }
    out += '"';
}

// `"key": value` pairs after an opening brace; the first one without a comma.
struct Object {
    std::string& out;
    bool first = true;
    void key(const char* k) {
        if (!first) out += ", ";
        first = false;
        appendString(out, k);
        out += ": ";
    }
};

bool modelResult(const ModelState& s, const char* name, double& v) {
    const int id = attrId(name);
    auto it = s.solution.model.find(id);
    if (it != s.solution.model.end()) {
        v = it->second;
        return true;
    }
    if (!attrDef(id).hasDefault) return false;
    v = attrDef(id).dflt;
    return true;
}

void appendElements(std::string& out, const ModelState& s, ElemKind kind, const char* nameKey,
                    const NameList& names, const char* const* values, size_t nvalues) {
    out += "[";
    const size_t n = s.kind(kind).count;
    for (size_t i = 0; i < n; ++i) {
        if (i) out += ", ";
        out += "{";
        Object o{out};
        o.key("Index");
        appendNumber(out, static_cast<double>(i));
        if (!names[i].empty()) {
            o.key(nameKey);
            appendString(out, names[i].view());
        }
        for (size_t k = 0; k < nvalues; ++k) {
            auto it = s.solution.element.find(attrId(values[k]));
            if (it == s.solution.element.end() || i >= it->second.size()) continue;
            o.key(values[k]);
            appendNumber(out, it->second[i]);
        }
        out += "}";
    }
    out += "]";
}

std::string solutionJson(const ModelState& s) {
    static const char* const kInfo[] = {"Status", "SolCount", "ObjVal", "ObjBound",
                                        "MIPGap", "Runtime",  "IterCount", "NodeCount"};
    static const char* const kVarValues[] = {"X", "RC"};
    static const char* const kConstrValues[] = {"Slack", "Pi"};
    std::string out = "{\"SolutionInfo\": {";
    Object info{out};
    double solCount = 0.0;
    for (const char* name : kInfo) {
        double v;
        if (!modelResult(s, name, v)) continue;
        if (std::strcmp(name, "SolCount") == 0) solCount = v;
        info.key(name);
        appendNumber(out, v);
    }
    out += "}, \"Vars\": ";
    if (solCount >= 1) {
        appendElements(out, s, ElemKind::Var, "VarName", s.cols.name, kVarValues, 2);
    } else {
        out += "[]";
    }
    out += ", \"Constrs\": ";
    if (solCount >= 1) {
        appendElements(out, s, ElemKind::Constr, "ConstrName", s.rows.name, kConstrValues, 2);
    } else {
        out += "[]";
    }
    out += "}";
    return out;
}

}  // namespace
}  // namespace vdl

extern "C" int VDLgetjsonsolution(VDLmodel* model, char** buffP) {
    if (buffP) *buffP = nullptr;
    if (int rc = vdl::checkModel(model)) return rc;
    if (!buffP) return vdl::fail(model, VDL_ERROR_NULL_ARGUMENT, "No place to store the JSON text");
    return vdl::guarded(model, [&] {
        const std::string text = vdl::solutionJson(*model->state);
        char* copy = static_cast<char*>(std::malloc(text.size() + 1));
        if (!copy) return vdl::fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
        std::memcpy(copy, text.c_str(), text.size() + 1);
        *buffP = copy;
        return 0;
    });
}
