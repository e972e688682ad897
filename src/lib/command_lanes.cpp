#include "command_lanes.hpp"

namespace vintrel {

WorkerPool& file_lane() {
    // Two, so that a long copy of a large kept body does not hold a small save behind it.
    static auto* lane = new WorkerPool(2);  // never destroyed, as the shared pool
    return *lane;
}

WorkerPool& keyring_lane() {
    static auto* lane = new WorkerPool(1);  // never destroyed, as the shared pool
    return *lane;
}

}  // namespace vintrel
