/*
 * Assembles and starts the program: registers the platform plugins and command_dispatch, builds
 * the app context on its own thread, then builds the shell around it and runs it. Any startup
 * failure ends the process with a message.
 */
#include "run_app.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "command_dispatch.hpp"
#include "context_thread.hpp"
#include "os_error.hpp"
#include "page_assets.hpp"
#include "shell_builder.hpp"

namespace vintrel {

namespace {

#ifdef VINTREL_STARTUP_FAULTS
// Test builds only: VINTREL_STARTUP_FAULT=thread|context makes that step fail.
bool fault_injected(const char* step) {
    const char* fault = std::getenv("VINTREL_STARTUP_FAULT");
    return fault && std::strcmp(fault, step) == 0;
}
#else
// Regular builds never inject a fault, so these checks fold away.
constexpr bool fault_injected(const char*) { return false; }
#endif

}  // namespace

void run_app(std::span<char* const> args) {
    ShellBuilder builder(read_shell_options(args));
    builder.add_plugin(opener_plugin_init());
    builder.add_plugin(clipboard_plugin_init());
    builder.add_plugin(dialog_plugin_init());
    builder.set_command_handler(command_dispatch);

    const AssetDescriptor assets = page_asset_descriptor();
    // The second argument forces a thread start error; EAGAIN stands for that failure in test
    // builds.
    auto outcome = create_context_on_thread(
        [assets] {
            if (fault_injected("context"))
                throw std::runtime_error("context creation failed on purpose (test build)");
            return create_app_context(assets);
        },
        fault_injected("thread") ? EAGAIN : 0);
    if (outcome.start_error)
        fatal_exit("unable to create thread with 8MiB stack: " +
                   os_error_text(outcome.start_error));
    // No context means its creation threw on that thread; the process exits with status 101.
    if (!outcome.context) {
        std::fputs("generated application context panicked during creation\n", stderr);
        std::exit(101);
    }

    // The builder is consumed; it cannot be used after this.
    auto application = std::move(builder).build(std::move(*outcome.context));
    if (!application.ok())
        fatal_exit("failure while running the application: " + application.error());
    // Never returns; the process ends with the event loop.
    application.value().run();
}

}  // namespace vintrel
