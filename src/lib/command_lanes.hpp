#pragma once

#include "worker_pool.hpp"

namespace vintrel {

// Commands that may wait run on threads of their kind, so that a kind that stalls holds only
// its own: never the pool that writes the replies of requests (`WorkerPool::shared`), never
// another kind's. Both lanes are started on first use and live for the process.

// save_file and save_kept_body: a file system that does not answer holds these alone.
WorkerPool& file_lane();

// protect_secret and unprotect_secret: their calls take turns on the keyring anyway, and a
// Secret Service that does not answer holds this one thread alone.
WorkerPool& keyring_lane();

}  // namespace vintrel
