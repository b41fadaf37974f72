// vordal-batch-worker: serves one batch store until stopped (SIGTERM,
// SIGINT) or, with --idle-exit, until no job came for that many seconds.
//
//   vordal-batch-worker [--store sqlite:PATH | --store postgresql://HOST/DB
//                        [--credentials-stdin]] [--idle-exit SECONDS] [--id ID]
//                       [--heartbeat SECONDS] [--timeout SECONDS] [--fail-too-large]
//
// --heartbeat sets the seconds between heartbeats (default 0.25), --timeout
// the silence after which the store takes the worker for dead and hands its
// job to another (default 5; at least twice the heartbeat).  --fail-too-large
// fails a job that the worker's file-size limit keeps it from taking or
// storing, with the reason, where the worker would stop (the library starts
// its workers so: another would inherit the same limit).  Exit codes: 0
// stopped or idle, 1 a store fault it cannot recover from (the reason is
// its last lines of output), 2 a bad command line.
//
// Without --store it serves the per-user default store.  Several workers may
// serve one store, from any machine that reaches a PostgreSQL store; each
// job is taken by exactly one of them.  With --credentials-stdin the first
// line of standard input is the server's user name and the second its
// password (an empty line: none), so that they show in no process listing.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "batch/store_location.h"
#include "batch/worker.h"

namespace {

volatile std::sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

int usage(const char* problem) {
    std::cerr << "vordal-batch-worker: " << problem << "\n"
              << "usage: vordal-batch-worker [--store sqlite:PATH | --store postgresql://HOST/DB "
                 "[--credentials-stdin]] [--idle-exit SECONDS] [--id ID] [--heartbeat SECONDS] "
                 "[--timeout SECONDS] [--fail-too-large]\n";
    return vdl::batch::kExitUsage;
}

// A number of seconds in [0, one year], or -1.
double secondsOf(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end && v >= 0 && v <= 86400.0 * 365 ? v : -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string address;
    bool credentialsOnStdin = false;
    vdl::batch::WorkerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage("serves a batch store");
            return 0;
        }
        if (arg == "--credentials-stdin") {
            credentialsOnStdin = true;
            continue;
        }
        if (arg == "--fail-too-large") {
            options.failTooLarge = true;
            continue;
        }
        if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--store") {
            address = value;
        } else if (arg == "--id") {
            options.id = value;
        } else if (arg == "--idle-exit") {
            options.idleExit = secondsOf(value);
            if (options.idleExit < 0) return usage("--idle-exit takes a number of seconds");
        } else if (arg == "--heartbeat" || arg == "--timeout") {
            const double seconds = secondsOf(value);
            if (seconds <= 0) return usage((arg + " takes a positive number of seconds").c_str());
            (arg == "--heartbeat" ? options.heartbeat : options.timeout) = seconds;
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (options.timeout < 2 * options.heartbeat) return usage("--timeout must be at least twice --heartbeat");
    std::string error;
    if (vdl::batch::parseStoreAddress(address, &options.store, &error)) return usage(error.c_str());
    if (credentialsOnStdin &&
        !(std::getline(std::cin, options.store.user) && std::getline(std::cin, options.store.password)))
        return usage("--credentials-stdin expects two lines on standard input: user name, then password");
    if (options.id.empty()) options.id = vdl::batch::newIdentifier();

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Under a file-size limit a write past it fails as a store error, which
    // the worker reports before it exits, instead of killing it unheard.
    std::signal(SIGXFSZ, SIG_IGN);

    vdl::batch::Worker worker(options, [] { return gStop != 0; }, std::cout);
    return worker.run();
}
