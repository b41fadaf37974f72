#include "batch/job_codec.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "store/env.h"
#include "store/errors.h"
#include "store/model.h"
#include "solve/solve.h"

namespace vdl::batch {
namespace {

const char* const kModelFile = "/job.mps";
const char* const kAttrFile = "/job.attr";
const char* const kParamFile = "/job.prm";
const char* const kFiles[] = {kModelFile, kAttrFile, kParamFile};

// A private folder for the files of one job, removed with everything in it.
class Scratch {
public:
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vordal-batch-XXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~Scratch() {
        if (dir_.empty()) return;
        for (const char* f : kFiles) unlink(path(f).c_str());
        rmdir(dir_.c_str());
    }
    bool ok() const { return !dir_.empty(); }
    std::string path(const char* file) const { return dir_ + file; }

private:
    std::string dir_;
};

bool readText(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return static_cast<bool>(in);
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

std::string unnamedMarks(const std::vector<Name>& names, size_t count) {
    std::string marks(count, '0');
    for (size_t i = 0; i < count; ++i)
        if (names[i].empty()) marks[i] = '1';
    return marks;
}

// Clears the names that the model file had to invent, in one list call.
int clearNames(VDLmodel* model, const char* attr, const std::string& marks) {
    std::vector<int> ind;
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i] == '1') ind.push_back(static_cast<int>(i));
    if (ind.empty()) return 0;
    const std::vector<const char*> empty(ind.size(), "");
    return VDLsetstrattrlist(model, attr, static_cast<int>(ind.size()), ind.data(), empty.data());
}

int refuseContent(VDLmodel* model, const ModelState& s) {
    if (s.objectives.size() > 1)
        return fail(model, VDL_ERROR_NOT_SUPPORTED, "Batch jobs cannot carry models with several objectives");
    for (const PwlObj& p : s.pwlobj)
        if (!p.empty())
            return fail(model, VDL_ERROR_NOT_SUPPORTED,
                        "Batch jobs cannot carry models with piecewise-linear objective terms");
    return 0;
}

// Writes the snapshot's three files and reads them back as text.
int writeJobFiles(VDLmodel* snapshot, VDLmodel* model, JobInput* out) {
    Scratch scratch;
    if (!scratch.ok()) return fail(model, VDL_ERROR_FILE_WRITE, "Unable to create a folder for the batch job");
    std::string* texts[] = {&out->model, &out->attributes, &out->params};
    for (int k = 0; k < 3; ++k) {
        const std::string path = scratch.path(kFiles[k]);
        if (int rc = VDLwrite(snapshot, path.c_str())) return fail(model, rc, "%s", VDLgetmerrormsg(snapshot));
        if (!readText(path, texts[k]))
            return fail(model, VDL_ERROR_FILE_READ, "Unable to read back the batch job file '%s'", path.c_str());
    }
    return 0;
}

}  // namespace

int encodeJob(VDLmodel* model, JobInput* out) {
    VDLmodel* snapshot = nullptr;
    {
        BusyGuard busy(model);
        if (busy.result()) return busy.result();
        if (int rc = refuseContent(model, *model->state)) return rc;
        snapshot = snapshotModel(model);
    }
    if (!snapshot) return fail(model, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    const ModelState& s = *snapshot->state;
    int rc = guarded(model, [&] {
        // A log file path means something to the submitting process only (a
        // relative one to its working folder): the job's parameters leave it
        // out, and the submitter's log file stays the submitter's.
        if (int code = setParams(snapshot->state->env, {ParamChange{ParamId::LogFile, ParamValue{}}}, false))
            return fail(model, code, "%s", VDLgeterrormsg(snapshot->state->env));
        out->unnamedVars = unnamedMarks(s.cols.name, s.kind(ElemKind::Var).count);
        out->unnamedConstrs = unnamedMarks(s.rows.name, s.kind(ElemKind::Constr).count);
        return writeJobFiles(snapshot, model, out);
    });
    VDLfreemodel(snapshot);
    return rc;
}

namespace {

struct FreeModel {
    void operator()(VDLmodel* m) const { VDLfreemodel(m); }
};
using ModelHolder = std::unique_ptr<VDLmodel, FreeModel>;

int readJobFiles(VDLenv* env, const JobInput& in, ModelHolder& model, std::string* error) {
    Scratch scratch;
    if (!scratch.ok()) {
        *error = "Unable to create a folder for the batch job";
        return VDL_ERROR_FILE_WRITE;
    }
    const std::string* texts[] = {&in.model, &in.attributes, &in.params};
    for (int k = 0; k < 3; ++k) {
        if (!writeText(scratch.path(kFiles[k]), *texts[k])) {
            *error = "Unable to write the batch job's files";
            return VDL_ERROR_FILE_WRITE;
        }
    }
    VDLmodel* read = nullptr;
    if (int rc = VDLreadmodel(env, scratch.path(kModelFile).c_str(), &read)) {
        *error = VDLgeterrormsg(env);
        return rc;
    }
    model.reset(read);
    int rc = VDLread(read, scratch.path(kAttrFile).c_str());
    if (!rc) rc = VDLread(read, scratch.path(kParamFile).c_str());
    // Submitters never store a log file (encodeJob); one found in a job
    // would let whoever can write to the store choose a path the worker
    // writes to, so it is dropped.
    if (!rc) rc = VDLsetstrparam(VDLgetenv(read), "LogFile", "");
    if (!rc) rc = clearNames(read, "VarName", in.unnamedVars);
    if (!rc) rc = clearNames(read, "ConstrName", in.unnamedConstrs);
    if (!rc) rc = VDLupdatemodel(read);
    if (rc) *error = VDLgetmerrormsg(read);
    return rc;
}

}  // namespace

int decodeJob(VDLenv* env, const JobInput& in, VDLmodel** modelP, std::string* error) {
    *modelP = nullptr;
    ModelHolder model;
    int rc;
    try {
        rc = readJobFiles(env, in, model, error);
    } catch (const std::bad_alloc&) {
        *error = "Out of memory";
        rc = VDL_ERROR_OUT_OF_MEMORY;
    }
    if (!rc) *modelP = model.release();
    return rc;
}

}  // namespace vdl::batch
