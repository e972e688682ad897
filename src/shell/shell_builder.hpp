#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app_context.hpp"
#include "command_router.hpp"
#include "plugin.hpp"
#include "result.hpp"

namespace vintrel {

struct ShellOptions {
    // Let a WebDriver session drive the window's web view.
    bool automation = false;
};

// The process arguments the shell itself understands; everything else is ignored.
ShellOptions read_shell_options(std::span<char* const> args);

class Application {
  public:
    struct Impl;
    // Null when another program runs on the profile and has shown its window.
    explicit Application(std::unique_ptr<Impl> impl);
    Application(Application&&) noexcept;
    Application& operator=(Application&&) noexcept;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Runs the event loop; the process ends when it does (at once, with status 0, when
    // another program runs on the profile).
    [[noreturn]] void run();

  private:
    std::unique_ptr<Impl> impl_;
};

// Collects plugins and the command handler, then builds the application.
class ShellBuilder {
  public:
    explicit ShellBuilder(ShellOptions options) : options_(options) {}

    void add_plugin(Plugin plugin) { plugins_.push_back(std::move(plugin)); }
    void set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

    [[nodiscard]] const std::vector<Plugin>& plugins() const { return plugins_; }
    [[nodiscard]] bool has_command_handler() const { return static_cast<bool>(handler_); }

    // Opens the display, takes the profile (or has the program running on it show its
    // window) and creates the windows; fails with the shell's reason.
    Result<Application> build(AppContext context) &&;

  private:
    ShellOptions options_;
    std::vector<Plugin> plugins_;
    CommandHandler handler_;
};

}  // namespace vintrel
