#include "wkg.channel.hpp"

#include <memory>
#include <utility>

#include "access_policy.hpp"
#include "channel_script.hpp"
#include "dispatch.hpp"
#include "wkg.ptr.hpp"

namespace vintrel {

namespace {

// No script value is kept past the message that made it. The engine makes a message's
// values in a context it shares and lets go of 10 s after its last use; a value built in
// that context minutes later, or the context kept alive until then, corrupted the engine's
// strings and ended the process when the context was finally released. So the message is
// answered while it is being handled, and a command's answer reaches the page later through
// a call with plain text arguments.
void reply_now(WebKitScriptMessageReply* reply, JSCValue* message, const std::string& json) {
    JSCContext* js = jsc_value_get_context(message);
    const gobject_ptr<JSCValue> value(jsc_value_new_from_json(js, json.c_str()));
    webkit_script_message_reply_return_value(reply, value.get());
}

void on_answer_delivered(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::string> command(static_cast<std::string*>(data));
    GError* error = nullptr;
    const gobject_ptr<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error));
    const gerror_ptr owned_error(error);
    // The page went away, or its engine could not take the call. The answer function throws
    // nothing, so the engine's text quotes no argument: neither the key nor the answer is logged.
    if (error != nullptr)
        g_warning("The answer to command %s did not reach the page: %s", command->c_str(),
                  error->message);
}

// Hands a command's answer to the page's stand-in, which settles the call of that ticket.
void deliver(ChannelBinding& binding, const std::string& command, const std::string& ticket,
             const std::string& envelope) {
    if (binding.view == nullptr) return;
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "key", g_variant_new_string(binding.key.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "ticket", g_variant_new_string(ticket.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "envelope",
                          g_variant_new_take_string(g_strndup(envelope.data(), envelope.size())));
    static const std::string body = channel_answer_script();
    webkit_web_view_call_async_javascript_function(
        binding.view, body.c_str(), static_cast<gssize>(body.size()),
        g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, on_answer_delivered,
        new std::string(command));
}

// A command the page waits for: answered once, whichever thread finishes it, by a call into
// the page on the UI thread. A command dropped unanswered still settles.
class PendingAnswer {
  public:
    PendingAnswer(ChannelBinding* binding, std::string ticket, std::string command)
        : binding_(binding), ticket_(std::move(ticket)), command_(std::move(command)) {}
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    PendingAnswer(PendingAnswer&&) = delete;
    PendingAnswer& operator=(PendingAnswer&&) = delete;

    ~PendingAnswer() {
        if (!sent_) send(CommandReply::failure("Command " + command_ + " ended without an answer"));
    }

    void send(const CommandReply& answer) {
        if (std::exchange(sent_, true)) return;
        // Written here, on whichever thread answered; the UI thread only hands it over.
        dispatch([binding = binding_, command = command_, ticket = ticket_,
                  envelope = page_envelope(answer, command_)] {
            deliver(*binding, command, ticket, envelope);
        });
    }

  private:
    ChannelBinding* binding_;
    std::string ticket_;
    std::string command_;
    bool sent_ = false;
};

constexpr std::string_view invalid_message = "Invalid command message: expected {cmd, args}";

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* binding = static_cast<ChannelBinding*>(data);
    // The stand-in sends its message as JSON text; a frame's bare handler sends any value.
    gchar_ptr json(jsc_value_is_string(value) ? jsc_value_to_string(value)
                                              : jsc_value_to_json(value, 0));
    auto message = read_channel_message(json ? json.get() : "");
    std::string name = message ? message->cmd : std::string();
    const auto refuse = [&](std::string_view text) {
        reply_now(reply, value, page_envelope(CommandReply::failure(text), name));
        return TRUE;
    };
    if (!message) return refuse(invalid_message);
    // Only the window's top frame knows the key: a frame inside the page gets nothing.
    if (message->key.empty() || message->key != binding->key) return refuse(refusal_text(name));
    // The stand-in gives every message a ticket; without one no answer could find its caller.
    if (message->ticket.empty()) return refuse(invalid_message);
    // Taken: the page now waits for the answer by its ticket.
    reply_now(reply, value, "null");
    auto pending = std::make_shared<PendingAnswer>(binding, std::move(message->ticket), name);
    // The address of the page that sent the message: the view's current document.
    const char* uri = webkit_web_view_get_uri(binding->view);
    CommandOrigin origin{binding->window_label, uri ? uri : "", binding->window};
    binding->router->route(
        std::move(message->cmd), std::move(message->args), origin,
        CommandAnswer([pending](const CommandReply& answer) { pending->send(answer); }));
    return TRUE;
}

}  // namespace

void attach_command_channel(WebKitUserContentManager* content, ChannelBinding* binding) {
    binding->key = make_channel_key();
    const std::string source = channel_page_script(binding->key);
    const user_script_ptr script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
    // Connect before registering, so no message arrives unheard.
    g_signal_connect(content, "script-message-with-reply-received::vintrel", G_CALLBACK(on_message),
                     binding);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, command_channel_name, nullptr);
}

}  // namespace vintrel
