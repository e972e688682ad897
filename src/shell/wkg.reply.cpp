/*
 * Turns a command's JSON reply into the object the page's bridge unwraps. The JSON is parsed by
 * the script engine itself, so a reply it cannot read becomes an error text instead of a value.
 */
#include "wkg.reply.hpp"

#include <string>

#include "gobject_ptr.hpp"

namespace vintrel {

JSCValue* reply_value(JSCContext* js, const CommandReply& reply, std::string_view command) {
    bool ok = reply.ok;
    gobject_ptr<JSCValue> inner(jsc_value_new_from_json(js, reply.json.c_str()));
    if (!inner) {
        // The failed parse leaves an exception set on the context, and it is cleared before the
        // error value is built.
        jsc_context_clear_exception(js);
        ok = false;
        const std::string text =
            "The reply to command " + std::string(command) + " could not be read by the page";
        inner.reset(jsc_value_new_string(js, text.c_str()));
    }
    JSCValue* envelope = jsc_value_new_object(js, nullptr, nullptr);
    gobject_ptr<JSCValue> flag(jsc_value_new_boolean(js, ok));
    jsc_value_object_set_property(envelope, "ok", flag.get());
    jsc_value_object_set_property(envelope, ok ? "value" : "error", inner.get());
    return envelope;
}

}  // namespace vintrel
