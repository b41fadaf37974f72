/*
 * Decides whether a job may carry a parameter, from the parameter's own flags and a fixed table of
 * refused ids. writeParams uses the answer to leave parameters out, and readParams uses it to drop
 * them.
 */
#include "batch/job_params.h"

namespace vdl::batch {
namespace {

constexpr const char* kNamesFile = "names a file or a path";
constexpr const char* kChangesProcess = "changes the worker process";
constexpr const char* kConnection = "belongs to a server connection";

struct Refused {
    ParamId id;
    const char* why;
};

// A parameter that is not listed here and not flagged opaque is carried, so a new one that falls
// under these reasons needs an entry.
constexpr Refused kRefused[] = {
    {ParamId::LogFile, kNamesFile},
    {ParamId::ResultFile, kNamesFile},
    {ParamId::SolFiles, kNamesFile},
    {ParamId::NodefileDir, kNamesFile},
    {ParamId::Record, kNamesFile},  // records the library calls to a file
    {ParamId::LogToConsole, kChangesProcess},
    {ParamId::WorkerPool, kConnection},
    {ParamId::QuellixServer, kConnection},
    {ParamId::ServerTimeout, kConnection},
    {ParamId::QSRouter, kConnection},
    {ParamId::QSGroup, kConnection},
    {ParamId::QSPriority, kConnection},
    {ParamId::QSQueueTimeout, kConnection},
    {ParamId::QSTLSInsecure, kConnection},
    {ParamId::QSAppName, kConnection},
    {ParamId::QSClientLog, kConnection},
    {ParamId::QSIdleTimeout, kConnection},
    {ParamId::CloudPool, kConnection},
    {ParamId::CloudHost, kConnection},
    {ParamId::JobID, kConnection},
    {ParamId::QSBatchMode, kConnection},
    {ParamId::QSManager, kConnection},
};

}  // namespace

const char* jobParamRefusal(ParamId id) {
    // Tested before the table, so an opaque parameter gets this reason even if it is listed. Each
    // reason is a string literal, so callers may keep the pointer.
    if (paramDef(id).flags & kParamOpaque) return "holds a secret";
    for (const Refused& r : kRefused)
        if (r.id == id) return r.why;
    return nullptr;
}

}  // namespace vdl::batch
