// Finds and loads SCIP's shared library from the pyscipopt wheel, once per
// process.  Places tried, in order:
//   1. the file named by VDL_SCIP_LIBRARY (tests, installs without the wheel);
//   2. pyscipopt.libs/libscip-*.so.* next to the file holding this code (the
//      module installed at the top of site-packages, beside the wheel);
//   3. the same in site-packages (or dist-packages) of the prefix whose
//      scripts folder holds the file (the batch worker program);
//   4. the wheel's library folder found when the library was built (a build
//      tree used in place).
// The file name carries a hash that changes between wheel builds, so it is
// always matched by pattern.  The library is opened RTLD_LOCAL: its many
// exported symbols (BLAS, Ipopt, ...) stay out of the process's global scope.
#include <dlfcn.h>
#include <glob.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "solve/scip/api.h"

namespace vdl::scip {
namespace {

thread_local int folderError = 0;  // errno of the folder glob() could not read

std::string firstMatch(const std::string& dir) {
    const std::string pattern = dir + "/libscip-*.so.*";
    glob_t g{};
    std::string found;
    folderError = 0;
    const int rc = glob(pattern.c_str(), GLOB_ERR, [](const char*, int error) { return (folderError = error), 1; }, &g);
    if (rc == 0 && g.gl_pathc >= 1) found = g.gl_pathv[0];
    globfree(&g);
    // A search that ran out of memory found nothing yet: the load is tried
    // again later, not taken for a missing package.
    if (rc == GLOB_NOSPACE || (rc == GLOB_ABORTED && folderError == ENOMEM)) throw std::bad_alloc();
    return found;
}

// The folder of the file holding this code.
std::string ownFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return ".";
    const std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

std::string libraryPath() {
    if (const char* path = std::getenv("VDL_SCIP_LIBRARY"); path && *path) return path;
    const std::string own = ownFolder();
    std::vector<std::string> folders{own + "/pyscipopt.libs"};
#ifdef VDL_PYTHON_LIBDIR
    for (const char* packages : {"/site-packages", "/dist-packages"})
        folders.push_back(own + "/../" VDL_PYTHON_LIBDIR + packages + "/pyscipopt.libs");
#endif
#ifdef VDL_SCIP_BUILD_LIBDIR
    folders.push_back(VDL_SCIP_BUILD_LIBDIR);
#endif
    for (const std::string& folder : folders)
        if (std::string found = firstMatch(folder); !found.empty()) return found;
    return "";
}

struct Loaded {
    Api api;
    bool ok = false;
    bool outOfMemory = false;  // the loader could not map the library: worth a later try
    std::string why;
};

// What the loader says when it runs out of memory or address space.
bool memoryFailure(const std::string& err) {
    return err.find("failed to map segment") != std::string::npos ||
           err.find("annot allocate memory") != std::string::npos;
}

void load(Loaded& out) {
    const std::string path = libraryPath();
    if (path.empty()) {
        out.why = "the SCIP library of the pyscipopt package was not found (install pyscipopt==6.3.0)";
        return;
    }
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* err = dlerror();
        out.why = "the SCIP library could not be loaded: " + std::string(err ? err : path.c_str());
        out.outOfMemory = memoryFailure(out.why);
        return;
    }
    // A library that does not serve is closed again.
    auto unusable = [&](const std::string& why) {
        out.why = why;
        out.api = Api{};
        dlclose(lib);
    };
#define VDL_SCIP_RESOLVE(ret, name, args)                                               \
    out.api.name = reinterpret_cast<ret(*) args>(dlsym(lib, #name));                    \
    if (!out.api.name) return unusable("the SCIP library " + path + " lacks the function " #name);
    VDL_SCIP_FUNCTIONS(VDL_SCIP_RESOLVE)
#undef VDL_SCIP_RESOLVE
    if (const int major = out.api.SCIPmajorVersion(); major != 10)
        return unusable("the SCIP library " + path + " is version " + std::to_string(major) + ", version 10 is needed");
    out.ok = true;
}

}  // namespace

const Api* scipApi(const char** why, bool* outOfMemory) {
    static Loaded loaded;
    static bool tried = false;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // A load that failed for want of memory is tried again on the next need:
    // SCIP is not lost to the process for a passing shortage.
    if (!tried || loaded.outOfMemory) {
        loaded = Loaded{};
        try {
            load(loaded);
        } catch (const std::bad_alloc&) {
            loaded.outOfMemory = true;
            loaded.why.clear();
        }
        tried = true;
    }
    // The reason is the caller's own copy: another thread may load again
    // (after a shortage of memory) while the caller still reads it.
    thread_local std::string reason;
    reason = loaded.outOfMemory && loaded.why.empty() ? "out of memory" : loaded.why;
    if (why) *why = reason.c_str();
    if (outOfMemory) *outOfMemory = loaded.outOfMemory;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace vdl::scip
