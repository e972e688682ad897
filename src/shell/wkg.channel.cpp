#include "wkg.channel.hpp"

#include <memory>
#include <utility>

#include "access_policy.hpp"
#include "channel_script.hpp"
#include "dispatch.hpp"
#include "wkg.ptr.hpp"
#include "wkg.reply.hpp"

namespace vintrel {

namespace {

// The page's pending call: answered once, on the UI thread, whichever thread
// finished the command. A command dropped unanswered still settles the call.
class PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* js, std::string command)
        : reply_(webkit_script_message_reply_ref(reply)),
          js_(JSC_CONTEXT(g_object_ref(js))),
          command_(std::move(command)) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    PendingReply(PendingReply&&) = delete;
    PendingReply& operator=(PendingReply&&) = delete;

    ~PendingReply() {
        if (reply_) send(CommandReply::failure("Command " + command_ + " ended without an answer"));
    }

    void send(CommandReply answer) {
        if (!reply_) return;
        // The UI thread's job must be copyable: the references cross as plain pointers and
        // are owned again there.
        dispatch([reply = reply_.release(), js = js_.release(), answer = std::move(answer),
                  command = command_] {
            const ReplyHandle owned_reply(reply);
            const gobject_ptr<JSCContext> owned_js(js);
            const gobject_ptr<JSCValue> value(reply_value(js, answer, command));
            webkit_script_message_reply_return_value(reply, value.get());
        });
    }

  private:
    using ReplyHandle = owned_ptr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

    ReplyHandle reply_;
    gobject_ptr<JSCContext> js_;
    std::string command_;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* binding = static_cast<ChannelBinding*>(data);
    gchar_ptr json(jsc_value_to_json(value, 0));
    auto message = read_channel_message(json ? json.get() : "");
    std::string name = message ? message->cmd : std::string();
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value), name);
    if (!message) {
        pending->send(CommandReply::failure("Invalid command message: expected {cmd, args}"));
        return TRUE;
    }
    // Only the window's top frame knows the key: a frame inside the page gets nothing.
    if (message->key.empty() || message->key != binding->key) {
        pending->send(CommandReply::failure(refusal_text(name)));
        return TRUE;
    }
    // The address of the page that sent the message: the view's current document.
    const char* uri = webkit_web_view_get_uri(binding->view);
    CommandOrigin origin{binding->window_label, uri ? uri : "", binding->window};
    binding->router->route(
        std::move(message->cmd), std::move(message->args), origin,
        CommandAnswer([pending](CommandReply answer) { pending->send(std::move(answer)); }));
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
