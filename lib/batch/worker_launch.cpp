#include "batch/worker_launch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vordal.h"

namespace vdl::batch {
namespace {

// Reads exactly `size` bytes, retrying after a signal; false at end of file
// or on an error.
bool readAll(int fd, void* out, size_t size) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t got = read(fd, p, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The path without "." and ".." parts or links, for a clear process listing.
std::string canonical(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The worker next to the binary holding this library (a development build),
// in the scripts folder of the Python prefix it is installed in
// (<prefix>/lib/pythonX.Y/site-packages -> <prefix>/bin), else on the PATH.
std::string findWorker() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ensureWorker), &info) && info.dli_fname) {
        const std::string here = folderOf(info.dli_fname);
        for (const std::string& candidate : {here + "/" + kWorkerProgram, here + "/../../../bin/" + kWorkerProgram})
            if (executable(candidate)) return canonical(candidate);
    }
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!dir.empty() && executable(dir + "/" + kWorkerProgram)) return dir + "/" + kWorkerProgram;
    }
    return "";
}

// Lifts the soft resource limits a worker inherits that can stop it to
// their hard limits, which needs no privilege: the submitter's own
// file-size, CPU-time or memory limit is no limit on the long-lived worker
// that serves every process of the store.  (A hard file-size limit stays:
// the worker, started with --fail-too-large, fails a job that does not fit
// with the reason.)  System calls only, as between fork and exec.
void liftSoftLimits() {
    for (const int resource : {RLIMIT_FSIZE, RLIMIT_CPU, RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(resource, &limit);
        }
    }
}

// Closes every descriptor from 3 up but `keep` (>= 3), in a child about to
// exec.
void closeInheritedBut(int keep, int limit) {
#ifdef SYS_close_range
    const bool below = keep == 3 || syscall(SYS_close_range, 3U, unsigned(keep - 1), 0U) == 0;
    if (below && syscall(SYS_close_range, unsigned(keep + 1), ~0U, 0U) == 0) return;
#endif
    for (int fd = 3; fd < limit; ++fd)
        if (fd != keep) close(fd);
}

// Runs `argv` as a process of its own session, re-parented to init, with
// the standard streams on /dev/null, no other inherited descriptor and its
// soft resource limits lifted.
// Only async-signal-safe calls happen between fork and exec.  The new pid,
// or -1 with *error set.
long startDetached(const std::vector<std::string>& args, std::string* error) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    rlimit files{};
    const int limit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? int(files.rlim_cur) : 65536;
    const int stdinFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (stdinFd < 0) {
        *error = std::string("/dev/null: ") + std::strerror(errno);
        return -1;
    }
    int report[2];  // the worker's pid, then errno if its exec fails
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        close(stdinFd);
        return -1;
    }
    const pid_t child = fork();
    if (child < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        close(stdinFd);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (child == 0) {
        setsid();
        const pid_t worker = fork();
        if (worker == 0) {
            // The report pipe (closed by a successful exec) stays open above
            // the standard streams; everything else inherited is closed.
            const int keep = fcntl(report[1], F_DUPFD_CLOEXEC, 3);
            const int null = open("/dev/null", O_RDWR);
            if (keep < 0 || null < 0 || dup2(stdinFd, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 ||
                chdir("/") != 0)
                _exit(127);
            closeInheritedBut(keep, limit);
            liftSoftLimits();
            const pid_t self = getpid();
            if (write(keep, &self, sizeof self) < 0) _exit(127);
            execv(argv[0], argv.data());
            const int err = errno;
            if (write(keep, &err, sizeof err) < 0) _exit(127);
            _exit(127);
        }
        _exit(worker > 0 ? 0 : 1);
    }
    close(stdinFd);
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t worker = -1;
    int execErr = 0;
    const bool gotPid = readAll(report[0], &worker, sizeof worker) && worker > 0;
    const bool execFailed = gotPid && readAll(report[0], &execErr, sizeof execErr);
    close(report[0]);
    if (!gotPid) {
        *error = "fork failed";
        return -1;
    }
    if (execFailed) {
        *error = std::string("exec: ") + std::strerror(execErr);
        return -1;
    }
    return worker;
}

}  // namespace

int ensureWorker(JobStore& store, const StoreAddress& address, std::string* error) {
    // A plain read first: the write lock only when no worker is live.
    if (store.served()) return 0;
    // A worker refuses a damaged store and exits, unheard: the caller is
    // told instead (a StoreError).
    store.checkIntegrity();
    const std::string worker = newIdentifier();
    if (!store.reserveWorker(worker)) return 0;
    const std::string program = findWorker();
    long pid = -1;
    std::string why = "program not found next to the module or on the PATH";
    if (!program.empty()) {
        // sqlite:// and the absolute path: read back as that path whatever
        // it starts with.
        pid = startDetached({program, "--store", "sqlite://" + address.target, "--id", worker, "--idle-exit",
                             std::to_string(kLaunchedIdleExit), "--fail-too-large"},
                            &why);
    }
    if (pid < 0) {
        store.removeWorker(worker, "");
        *error = std::string("Unable to start the batch worker ") + kWorkerProgram + ": " + why;
        return VDL_ERROR_QSWORKER;
    }
    store.setWorkerPid(worker, pid);
    return 0;
}

}  // namespace vdl::batch
