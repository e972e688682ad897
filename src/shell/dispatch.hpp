#pragma once

#include <functional>

namespace vintrel {

// Runs `work` on the UI thread, soon; safe to call from any thread. The one way
// for worker threads to reach GTK.
void dispatch(std::function<void()> work);

}  // namespace vintrel
