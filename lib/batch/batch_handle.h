// The library's batch handle: a job of a batch store, opened by its ID, with
// the job's attributes as of the last refresh.
#pragma once
#include <string>

#include "batch/job_store.h"
#include "batch/store_pool.h"
#include "batch/store_location.h"
#include "store/errors.h"
#include "store/handles.h"
#include "store/objects.h"

struct _VDLbatch : vdl::Handle {
    static constexpr vdl::Kind kKind = vdl::Kind::Batch;
    _VDLbatch() : vdl::Handle(kKind) {}
    VDLenv* env = nullptr;  // the handle's own, for error messages
    vdl::batch::StoreAddress address;  // the store, with its credentials (store_pool.h connects)
    std::string id;
    vdl::batch::JobState cached;
    bool toldUnserved = false;  // the log said that no worker serves the store, and none has since
};

namespace vdl::batch {

// 0 for a live batch handle, else the error code (nothing recorded: a bad
// handle has no environment to record it on).
int checkBatch(VDLbatch* batch);

// Runs f (which talks to the store), turning store failures into an error
// recorded on `where` (an environment or a model).
template <typename Where, typename F>
int storeCall(Where* where, F&& f) {
    try {
        return f();
    } catch (const StoreError& e) {
        return fail(where, VDL_ERROR_NETWORK, "Batch store failure: %s", e.what());
    } catch (const std::bad_alloc&) {
        return fail(where, VDL_ERROR_OUT_OF_MEMORY, "Out of memory");
    } catch (...) {
        return fail(where, VDL_ERROR_INTERNAL, "Unexpected internal error");
    }
}

// storeCall over the process's connection to `address` (withStore).
template <typename Where, typename F>
int onStore(Where* where, const StoreAddress& address, bool rereadable, F&& f) {
    return storeCall(where, [&] {
        int rc = 0;
        withStore(address, rereadable, [&](JobStore& store) { rc = f(store); });
        return rc;
    });
}

}  // namespace vdl::batch
