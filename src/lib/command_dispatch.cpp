/*
 * Routes a page command by name through a fixed table to its handler, either on the calling thread
 * or, for handlers that may wait, on a worker lane after moving the command into shared ownership.
 * Each handler reads its text arguments in order, rejects at the first bad one or at a reported
 * failure, and otherwise resolves the command. A handler answers through the command's own answer,
 * so every route settles it once.
 */
#include "command_dispatch.hpp"

#include <array>
#include <memory>
#include <string_view>

#include "api_request.hpp"
#include "command_lanes.hpp"
#include "greet.hpp"
#include "ipc_arguments.hpp"
#include "save_file.hpp"
#include "save_kept_body.hpp"
#include "secret_commands.hpp"

namespace vintrel {
namespace {

void run_save_file(PageCommand& command) {
    auto path = ipc_text_argument(command, "path");
    if (!path.ok()) return command.answer.reject(path.error());
    auto content = ipc_text_argument(command, "content");
    if (!content.ok()) return command.answer.reject(content.error());
    // An empty optional means the file was written, so the command resolves to null; a set one
    // carries the failure text for the page.
    if (auto failure = save_file(path.value(), content.value()))
        return command.answer.reject(*failure);
    command.answer.resolve(nullptr);
}

void run_save_kept_body(PageCommand& command) {
    auto id = ipc_text_argument(command, "id");
    if (!id.ok()) return command.answer.reject(id.error());
    auto path = ipc_text_argument(command, "path");
    if (!path.ok()) return command.answer.reject(path.error());
    // Arguments are read in this order, so when both are bad the page sees the id's failure.
    if (auto failure = save_kept_body(KeptBodyStore::shared(), id.value(), path.value()))
        return command.answer.reject(*failure);
    command.answer.resolve(nullptr);
}

void run_greet(PageCommand& command) {
    auto name = ipc_text_argument(command, "name", "a borrowed string");
    if (!name.ok()) return command.answer.reject(name.error());
    command.answer.resolve(greet(name.value()));
}

struct CommandEntry {
    std::string_view name;
    // Null lane means the handler runs on the dispatching thread.
    void (*run)(PageCommand&);
    // Where the handler runs when it may wait (on a disk, on the keyring); else right here.
    WorkerPool& (*lane)() = nullptr;
};

// Each handler answers its command: api_request from its own task, the others where they run.
constexpr std::array commands{
    CommandEntry{"api_request", start_api_request},
    CommandEntry{"save_file", run_save_file, file_lane},
    CommandEntry{"save_kept_body", run_save_kept_body, file_lane},
    CommandEntry{"greet", run_greet},
    CommandEntry{"protect_secret", run_protect_secret, keyring_lane},
    CommandEntry{"unprotect_secret", run_unprotect_secret, keyring_lane},
};

// The thread that dispatches (the UI's) returns at once; the command is answered from `lane`.
void run_on(WorkerPool& lane, PageCommand& command, void (*run)(PageCommand&)) {
    // The caller's command is left moved-from; the shared copy lives as long as the posted task or
    // its failure callback holds it.
    auto owned = std::make_shared<PageCommand>(std::move(command));
    // Aliasing pointer: it points at the answer but keeps the whole command alive, so a handler
    // that throws still gets its command rejected, unless it had answered first.
    lane.post([owned, run] { run(*owned); },
              reject_on_failure(std::shared_ptr<CommandAnswer>(owned, &owned->answer)));
}

}  // namespace

bool command_dispatch(PageCommand& command) {
    for (const auto& entry : commands) {
        // Names in the table are distinct, so at most one entry matches.
        if (entry.name != command.name) continue;
        if (entry.lane != nullptr)
            run_on(entry.lane(), command, entry.run);
        else
            entry.run(command);
        return true;
    }
    return false;
}

}  // namespace vintrel
