#include "command_dispatch.hpp"

#include <array>
#include <memory>
#include <string_view>

#include "api_request.hpp"
#include "greet.hpp"
#include "ipc_arguments.hpp"
#include "save_file.hpp"
#include "save_kept_body.hpp"
#include "secret_commands.hpp"
#include "worker_pool.hpp"

namespace vintrel {
namespace {

void run_save_file(PageCommand& command) {
    auto path = ipc_text_argument(command, "path");
    if (!path.ok()) return command.answer.reject(path.error());
    auto content = ipc_text_argument(command, "content");
    if (!content.ok()) return command.answer.reject(content.error());
    if (auto failure = save_file(path.value(), content.value()))
        return command.answer.reject(*failure);
    command.answer.resolve(nullptr);
}

// Copying a body of up to gigabytes runs on a worker, never on the thread that dispatches.
void run_save_kept_body(PageCommand& command) {
    auto id = ipc_text_argument(command, "id");
    if (!id.ok()) return command.answer.reject(id.error());
    auto path = ipc_text_argument(command, "path");
    if (!path.ok()) return command.answer.reject(path.error());
    auto answer = std::make_shared<CommandAnswer>(std::move(command.answer));
    WorkerPool::shared().post([answer, id = std::move(id.value()), path = std::move(path.value())] {
        if (auto failure = save_kept_body(KeptBodyStore::shared(), id, path))
            return answer->reject(*failure);
        answer->resolve(nullptr);
    });
}

void run_greet(PageCommand& command) {
    auto name = ipc_text_argument(command, "name", "a borrowed string");
    if (!name.ok()) return command.answer.reject(name.error());
    command.answer.resolve(greet(name.value()));
}

struct CommandEntry {
    std::string_view name;
    void (*run)(PageCommand&);
};

// Each handler answers its command, now or (api_request, save_kept_body) later from its task.
constexpr std::array commands{
    CommandEntry{"api_request", start_api_request},
    CommandEntry{"save_file", run_save_file},
    CommandEntry{"save_kept_body", run_save_kept_body},
    CommandEntry{"greet", run_greet},
    CommandEntry{"protect_secret", run_protect_secret},
    CommandEntry{"unprotect_secret", run_unprotect_secret},
};

}  // namespace

bool command_dispatch(PageCommand& command) {
    for (const auto& entry : commands) {
        if (entry.name == command.name) {
            entry.run(command);
            return true;
        }
    }
    return false;
}

}  // namespace vintrel
