/*
 * Test helpers for driving command_dispatch. pending_command ties a command's answer to a promise
 * whose future the caller keeps. run_command dispatches one, expects it to be handled and waits up
 * to 30 s for the reply. failure_text and api_request build on it for short assertions.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "command_dispatch.hpp"

namespace vintrel::test {

// A command whose answer lands in a future.
struct PendingCommand {
    PageCommand command;
    std::future<CommandReply> reply;
};

inline PendingCommand pending_command(std::string name, CommandPayload payload) {
    // Shared so the promise lives on inside the answer callback after this function returns, while
    // its future travels in PendingCommand.
    auto promise = std::make_shared<std::promise<CommandReply>>();
    PendingCommand pending{PageCommand{std::move(name), std::move(payload),
                                       CommandAnswer([promise](CommandReply reply) {
                                           promise->set_value(std::move(reply));
                                       })},
                           promise->get_future()};
    return pending;
}

// Dispatches and waits (bounded) for the answer.
inline CommandReply run_command(std::string name, CommandPayload payload) {
    auto pending = pending_command(std::move(name), std::move(payload));
    EXPECT_TRUE(command_dispatch(pending.command));
    // On timeout the test is marked failed but gets a "no answer" failure reply, so it can carry
    // on instead of blocking.
    if (pending.reply.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer within 30 s";
        return CommandReply::failure("no answer");
    }
    return pending.reply.get();
}

// The failure text of a failed reply, or "<ok: …>" for a reply.
inline std::string failure_text(const CommandReply& reply) {
    // An ok reply shows up wrapped in "<ok: …>", so comparing it with an expected failure text
    // fails and prints the value.
    if (reply.ok) return "<ok: " + reply.json + ">";
    return reply.parsed().get<std::string>();
}

inline CommandReply api_request(const nlohmann::json& request) {
    return run_command("api_request", nlohmann::json{{"request", request}});
}

}  // namespace vintrel::test
