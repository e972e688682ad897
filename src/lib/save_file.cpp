/*
 * Saves a string through replace_file, passing its size and a writer that writes all its bytes to
 * the descriptor it is given.
 */
#include "save_file.hpp"

#include <span>

#include "file_descriptor.hpp"
#include "replace_file.hpp"

namespace vintrel {

std::optional<std::string> save_file(const std::string& path, const std::string& content) {
    return replace_file(path, {content.size(), [&content](int fd) {
                                   return write_all(fd, std::as_bytes(std::span(content)));
                               }});
}

}  // namespace vintrel
