/*
 * Turns automation on when any argument after the program name is exactly "--automation"; null
 * entries are skipped.
 */
#include <string_view>

#include "shell_builder.hpp"

namespace vintrel {

ShellOptions read_shell_options(std::span<char* const> args) {
    ShellOptions options;
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] && std::string_view(args[i]) == "--automation") options.automation = true;
    return options;
}

}  // namespace vintrel
