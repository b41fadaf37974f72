// The file calls: VDLreadmodel, VDLread, VDLwrite, VDLismodelfile and
// VDLisattrfile.  The suffix decides the format (see io/file.h); a read
// that fails reports the file name and line and changes nothing.
#include <exception>

#include "store/env.h"
#include "store/errors.h"
#include "store/objective.h"
#include "io/attr_file.h"
#include "io/file.h"
#include "io/formats.h"

namespace vdl {
namespace {

// Routes each file call by the kind and compression that classify finds in the name. A model file
// is parsed into a ModelState of its own, which adopt then moves into a newly made model; a
// parameter file goes to the model's environment, and an attribute file to the model itself.
// Reading takes in the whole file as text before a parser sees it, and writing has the whole text
// ready before writeWholeFile is called, so a model that a format cannot hold is refused before
// that point.
const char* const kModelSuffixes = ".mps, .rew, .lp, .rlp";
// Both lists serve only the error messages; classify does the deciding, so a new suffix has to be
// added there and here.
const char* const kAttrSuffixes = ".sol, .mst, .hnt, .bas, .ord, .attr, .json";

std::string readFailure(const char* filename, const ParseError& e) {
    return "Unable to read file '" + std::string(filename) + "' at line " + std::to_string(e.line) + ": " + e.what();
}

// Parses a model file into `out`; 0 or an error code with *message set.
int parseModelFile(const char* filename, const FileName& f, ModelState& out, std::string* message) {
    std::string text, error;
    if (int rc = readWholeFile(filename, f.compression, &text, &error)) {
        *message = "Unable to read file '" + std::string(filename) + "': " + error;
        return rc;
    }
    // Only ParseError is turned into a code here; anything else, such as std::bad_alloc, goes up
    // to the handlers in VDLreadmodel.
    try {
        // VDLreadmodel has let only model kinds through, so whatever is not Mps is read as LP.
        if (f.kind == FileKind::Mps) readMps(text, out);
        else readLp(text, out);
    } catch (const ParseError& e) {
        *message = readFailure(filename, e);
        return VDL_ERROR_FILE_READ;
    }
    return 0;
}

int unknownKind(VDLmodel* model, int code, const char* filename, const char* verb) {
    return fail(model, code, "Unable to %s file '%s': unknown file type (supported: %s, %s, .prm, each model file "
                "optionally with .gz or .bz2)", verb, filename, kModelSuffixes, kAttrSuffixes);
}

// Parameter files go to the model's environment copy; its message comes back.
int paramFile(VDLmodel* model, const char* filename, bool write) {
    VDLenv* env = model->state->env;
    const int rc = write ? VDLwriteparams(env, filename) : VDLreadparams(env, filename);
    // The environment's message goes in as an argument, not as the format, so a percent sign in it
    // is printed as it stands.
    if (rc) return fail(model, rc, "%s", VDLgeterrormsg(env));
    return 0;
}

int readInto(VDLmodel* model, const char* filename) {
    const FileName f = classify(filename);
    if (f.kind == FileKind::Params) {
        // The environment calls get just the file name, with no compression, so a compressed file
        // has to be refused before them.
        if (f.compression != Compression::None)
            return fail(model, VDL_ERROR_FILE_READ, "Unable to read file '%s': parameter files cannot be compressed", filename);
        return paramFile(model, filename, false);
    }
    if (isModelKind(f.kind))
        return fail(model, VDL_ERROR_FILE_READ,
                    "Unable to read file '%s' into an existing model: model files are read as new models", filename);
    // Tested before isAttrKind, so a JSON name gets this message however isAttrKind counts it.
    if (f.kind == FileKind::Json)
        return fail(model, VDL_ERROR_FILE_READ, "Unable to read file '%s': JSON solution files are written only",
                    filename);
    if (!isAttrKind(f.kind)) return unknownKind(model, VDL_ERROR_FILE_READ, filename, "read");
    std::string text, error;
    if (int rc = readWholeFile(filename, f.compression, &text, &error))
        return fail(model, rc, "Unable to read file '%s': %s", filename, error.c_str());
    try {
        return readAttrFile(model, f.kind, text);
    } catch (const ParseError& e) {
        return fail(model, VDL_ERROR_FILE_READ, "%s", readFailure(filename, e).c_str());
    }
}

int writeFrom(VDLmodel* model, const char* filename) {
    const FileName f = classify(filename);
    if (f.kind == FileKind::Params) {
        if (f.compression != Compression::None)
            return fail(model, VDL_ERROR_FILE_WRITE, "Unable to write file '%s': parameter files cannot be compressed",
                        filename);
        return paramFile(model, filename, true);
    }
    std::string text;
    if (isModelKind(f.kind)) {
        try {
            text = f.kind == FileKind::Mps ? writeMps(*model->state, f.genericNames)
                                           : writeLp(*model->state, f.genericNames);
        } catch (const WriteError& e) {
            return fail(model, VDL_ERROR_FILE_WRITE, "Unable to write file '%s': %s", filename, e.what());
        }
    } else if (isAttrKind(f.kind)) {
        if (int rc = writeAttrFile(model, f.kind, text)) return rc;
    } else {
        return unknownKind(model, VDL_ERROR_FILE_WRITE, filename, "write");
    }
    std::string error;
    if (int rc = writeWholeFile(filename, f.compression, text, &error))
        return fail(model, rc, "Unable to write file '%s': %s", filename, error.c_str());
    return 0;
}

}  // namespace

// Moves the parsed contents into `s` and leaves `read` fit only to be destroyed. Fields not
// assigned here, env among them, keep what VDLnewmodel gave them, so a new field that a reader
// fills must be added to this list.
void adopt(ModelState& s, ModelState& read) {
    s.modelName = std::move(read.modelName);
    s.modelSense = read.modelSense;
    s.objCon = read.objCon;
    s.cols = std::move(read.cols);
    s.rows = std::move(read.rows);
    s.qobj = std::move(read.qobj);
    s.qconstrs = std::move(read.qconstrs);
    s.sos = std::move(read.sos);
    s.genconstrs = std::move(read.genconstrs);
    s.objectives = std::move(read.objectives);
    s.pwlobj = std::move(read.pwlobj);
    // Needs both the columns and the piecewise-linear terms in place, so it follows the moves;
    // applyUpdate comes last, over the finished contents.
    dropCoefficientsUnderPwlTerms(s);
    applyUpdate(s);
}

}  // namespace vdl

using namespace vdl;

extern "C" {

int VDLreadmodel(VDLenv* env, const char* filename, VDLmodel** modelP) {
    // Cleared before any check, so the caller finds null after every failure below.
    if (modelP) *modelP = nullptr;
    // A null environment has nowhere to keep a message, so the code alone is returned.
    if (!env) return VDL_ERROR_NULL_ARGUMENT;
    if (!live(env)) return invalidEnv(env);
    if (!filename) return fail(env, VDL_ERROR_NULL_ARGUMENT, "No file name given");
    if (!modelP) return fail(env, VDL_ERROR_NULL_ARGUMENT, "No place to store the new model");
    const FileName f = classify(filename);
    if (!isModelKind(f.kind))
        return fail(env, VDL_ERROR_FILE_READ, "Unable to read file '%s': not a model file (supported: %s, optionally "
                    "with .gz or .bz2)", filename, kModelSuffixes);
    try {
        // Parsing into a local state means that a file with an error in it never leads to a model
        // being created.
        ModelState read;
        std::string message;
        if (int rc = parseModelFile(filename, f, read, &message)) return fail(env, rc, "%s", message.c_str());
        VDLmodel* model = nullptr;
        if (int rc = VDLnewmodel(env, &model, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr)) return rc;
        // Until *modelP is set the new model belongs to this function, so it is freed when adopt
        // throws; the outer handlers then choose the code.
        try {
            adopt(*model->state, read);
        } catch (...) {
            VDLfreemodel(model);
            throw;
        }
        *modelP = model;
        return 0;
    } catch (const std::bad_alloc&) {
        return fail(env, VDL_ERROR_OUT_OF_MEMORY, "Out of memory reading file '%s'", filename);
    } catch (...) {
        return fail(env, VDL_ERROR_INTERNAL, "Unexpected internal error reading file '%s'", filename);
    }
}

int VDLread(VDLmodel* model, const char* filename) {
    if (int rc = checkModel(model)) return rc;
    if (!filename) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No file name given");
    return guarded(model, [&] { return readInto(model, filename); });
}

int VDLwrite(VDLmodel* model, const char* filename) {
    if (int rc = checkModel(model)) return rc;
    if (!filename) return fail(model, VDL_ERROR_NULL_ARGUMENT, "No file name given");
    return guarded(model, [&] { return writeFrom(model, filename); });
}

// Goes by the name alone and returns 1 or 0, with no error code or message.
int VDLismodelfile(const char* filename) { return isModelKind(classify(filename).kind) ? 1 : 0; }

int VDLisattrfile(const char* filename) { return isAttrKind(classify(filename).kind) ? 1 : 0; }

}  // extern "C"
