// The process's connections to batch stores: one per store (and
// credentials), opened on first use and shared by every submission and
// every batch handle of the process, whatever their number.  The tables are
// thus set up once per process and store.  A connection that a store
// failure has lost is dropped: the next call opens a new one.
#pragma once
#include <functional>

#include "batch/job_store.h"
#include "batch/store_location.h"

namespace vdl::batch {

// Runs f on the process's connection to the store, one call at a time per
// store; StoreError passes through.  A call that fails on a connection the
// server has meanwhile dropped (a server restart) runs once more on a new
// connection when that cannot repeat a change: f is a read (`rereadable`),
// or its first statement failed.
void withStore(const StoreAddress& address, bool rereadable, const std::function<void(JobStore&)>& f);

}  // namespace vdl::batch
