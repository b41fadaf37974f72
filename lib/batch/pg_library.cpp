// Loads libpq once per process, at the first use of a PostgreSQL batch store.
// Files tried, in order:
//   1. the file named by VDL_LIBPQ_LIBRARY, alone (tests, libpq kept apart);
//   2. libpq.so.5, its soname: the library the dynamic loader would have
//      bound had the module been linked against libpq, found the same way
//      (LD_LIBRARY_PATH, the loader's cache), with the ABI of the header the
//      library was compiled against; Debian's runtime package (libpq5) ships
//      only this name;
//   3. the libpq found when the library was built: a build tree used in
//      place with a libpq outside the loader's search path, or a platform
//      whose libpq has another file name.
// libpq is opened RTLD_LOCAL, its symbols out of the process's global scope,
// and stays loaded for the life of the process.
#include "batch/pg_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace vdl::batch {
namespace {

std::vector<std::string> candidates() {
    if (const char* path = std::getenv("VDL_LIBPQ_LIBRARY"); path && *path) return {path};
    std::vector<std::string> files{"libpq.so.5"};
#ifdef VDL_LIBPQ_BUILD_PATH
    files.push_back(VDL_LIBPQ_BUILD_PATH);
#endif
    return files;
}

struct Loaded {
    Libpq api;
    bool ok = false;
    std::string why;
};

void load(Loaded& out) {
    void* lib = nullptr;
    std::string path, failures;
    for (const std::string& file : candidates()) {
        if ((lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))) {
            path = file;
            break;
        }
        const char* err = dlerror();
        failures += (failures.empty() ? "" : "; ") + std::string(err ? err : file);
    }
    if (!lib) {
        out.why = "libpq could not be loaded (" + failures + ")";
        return;
    }
#define VDL_LIBPQ_RESOLVE(name)                                                             \
    out.api.name = reinterpret_cast<decltype(out.api.name)>(dlsym(lib, #name));             \
    if (!out.api.name) {                                                                    \
        out.why = "libpq " + path + " lacks the function " #name;                           \
        out.api = Libpq{};                                                                  \
        dlclose(lib);                                                                       \
        return;                                                                             \
    }
    VDL_LIBPQ_FUNCTIONS(VDL_LIBPQ_RESOLVE)
#undef VDL_LIBPQ_RESOLVE
    out.ok = true;
}

}  // namespace

const Libpq* libpq(const char** why) {
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] { load(loaded); });
    if (why) *why = loaded.why.c_str();
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace vdl::batch
