#pragma once

#include <functional>
#include <string_view>

#include "command_reply.hpp"

namespace vintrel {

// The one-shot reply channel of a page command. Move-only; answered at most once,
// from whichever thread finishes the command. The sink runs on that thread: the
// shell moves the reply onto its own UI thread itself.
class CommandAnswer {
  public:
    using Sink = std::function<void(CommandReply)>;

    CommandAnswer() = default;
    explicit CommandAnswer(Sink sink);

    CommandAnswer(CommandAnswer&& other) noexcept;
    CommandAnswer& operator=(CommandAnswer&& other) noexcept;
    CommandAnswer(const CommandAnswer&) = delete;
    CommandAnswer& operator=(const CommandAnswer&) = delete;
    ~CommandAnswer() = default;

    // A second answer is a programming error: asserted in debug builds, ignored otherwise.
    void respond(CommandReply reply);
    void resolve(const nlohmann::json& value) { respond(CommandReply::value(value)); }
    void reject(std::string_view text) { respond(CommandReply::failure(text)); }

    // True once answered (or when built without a sink).
    [[nodiscard]] bool answered() const { return !sink_; }

  private:
    Sink sink_;
};

}  // namespace vintrel
