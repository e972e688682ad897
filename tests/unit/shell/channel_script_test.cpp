#include "channel_script.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <string_view>

#include "command_reply.hpp"
#include "command_router.hpp"
#include "gobject_ptr.hpp"

namespace vintrel {
namespace {

// The stand-in in the engine of the web view (JavaScriptCore), in a bare context in place of the
// page: the window is the global object, and the handler keeps what it is sent. The host's
// answers are handed over as the web view does: the answer body runs in an async function of the
// texts key, ticket and envelope.
class StandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(run(R"js(
          var window = globalThis;
          window.addEventListener = function () {};
          // What the test itself calls, taken before any page script changes a global.
          var harness = { stringify: JSON.stringify, apply: Reflect.apply,
                          then: Function.prototype.call.bind(Promise.prototype.then) };
          var posted = [];
          var outcomes = {};
          window.webkit = { messageHandlers: { vintrel: { postMessage: function (message) {
            posted[posted.length] = message;
            return Promise.resolve(null);
          } } } };)js"),
                  "");
        ASSERT_EQ(run(channel_page_script(key)), "");
        // The page's own code takes the stand-in before any other script runs.
        ASSERT_EQ(run("var channel = window.webkit.messageHandlers.vintrel;"), "");
    }

    // Runs `script` as a classic script of the page; the text of what it threw, else "".
    std::string run(std::string_view script) {
        const gobject_ptr<JSCValue> result(
            jsc_context_evaluate(js.get(), script.data(), static_cast<gssize>(script.size())));
        JSCException* exception = jsc_context_get_exception(js.get());
        if (exception == nullptr) return "";
        std::string text = jsc_exception_get_message(exception);
        jsc_context_clear_exception(js.get());
        return text.empty() ? "exception" : text;
    }

    std::string text_of(std::string_view script) {
        const gobject_ptr<JSCValue> value(
            jsc_context_evaluate(js.get(), script.data(), static_cast<gssize>(script.size())));
        if (!jsc_value_is_string(value.get())) return "(not a text)";
        const gchar_ptr text(jsc_value_to_string(value.get()));
        return text.get();
    }

    // Starts a greet call through the stand-in the page took; its outcome lands in `slot`.
    void call(std::string_view slot, std::string_view args_script = "{ name: 'Ann' }") {
        ASSERT_EQ(run("harness.then(channel.postMessage({ cmd: 'greet', args: " +
                      std::string(args_script) + " }), function (reply) { outcomes['" +
                      std::string(slot) + "'] = harness.stringify(reply); }, function (error) {" +
                      "outcomes['" + std::string(slot) + "'] = 'rejected: ' + error; });"),
                  "");
    }

    std::string outcome(std::string_view slot) {
        return text_of("outcomes['" + std::string(slot) + "'] || 'pending'");
    }

    // The n-th message the handler was sent, read as the host reads it.
    ChannelMessage posted(int n) {
        const std::string script = "posted[" + std::to_string(n) + "]";
        const gobject_ptr<JSCValue> value(jsc_context_evaluate(js.get(), script.c_str(), -1));
        const gchar_ptr text(jsc_value_is_string(value.get()) ? jsc_value_to_string(value.get())
                                                              : jsc_value_to_json(value.get(), 0));
        auto message = read_channel_message(text ? text.get() : "");
        EXPECT_TRUE(message.has_value()) << script;
        return message.value_or(ChannelMessage{});
    }

    void answer(const std::string& answer_key, const std::string& ticket,
                const std::string& envelope) {
        const std::string function =
            "(async function (key, ticket, envelope) {" + channel_answer_script() + "})";
        const gobject_ptr<JSCValue> body(jsc_context_evaluate(js.get(), function.c_str(), -1));
        const gobject_ptr<JSCValue> result(
            jsc_value_function_call(body.get(), G_TYPE_STRING, answer_key.c_str(), G_TYPE_STRING,
                                    ticket.c_str(), G_TYPE_STRING, envelope.c_str(), G_TYPE_NONE));
        EXPECT_EQ(jsc_context_get_exception(js.get()), nullptr);
    }

    const std::string key = make_channel_key();
    gobject_ptr<JSCContext> js{jsc_context_new()};
};

TEST_F(StandInTest, SendsWhatTheHostReadsAndSettlesOnlyWithTheAnswerForItsTicket) {
    call("first");
    const ChannelMessage message = posted(0);
    EXPECT_EQ(message.cmd, "greet");
    EXPECT_EQ(message.args, nlohmann::json({{"name", "Ann"}}));
    EXPECT_EQ(message.key, key);
    ASSERT_FALSE(message.ticket.empty());

    const std::string envelope = R"({"ok":true,"value":"Hello, Ann!"})";
    answer(make_channel_key(), message.ticket, envelope);
    answer(key, message.ticket + "0", envelope);
    EXPECT_EQ(outcome("first"), "pending") << "a wrong key or another ticket settles nothing";
    answer(key, message.ticket, envelope);
    EXPECT_EQ(outcome("first"), envelope);
    answer(key, message.ticket, R"({"ok":true,"value":"again"})");
    EXPECT_EQ(outcome("first"), envelope) << "a call settles once";
}

TEST_F(StandInTest, SettlesAnAnswerThePageCannotReadWithTheHostsTextForIt) {
    // The text the host gives a reply it finds unreadable itself.
    const std::string unreadable = page_envelope(CommandReply::value_text("{"), "greet");
    const std::string cases[] = {"{",    "",   "not json", R"({"ok":true,"value":)",
                                 "null", "42", "[true]",   R"({"value":1})"};
    int n = 0;
    for (const std::string& envelope : cases) {
        const std::string slot = "call" + std::to_string(n);
        call(slot);
        answer(key, posted(n++).ticket, envelope);
        EXPECT_EQ(outcome(slot), unreadable) << envelope;
    }
    call("after");
    answer(key, posted(n).ticket, R"({"ok":true,"value":"Hello, Ann!"})");
    EXPECT_EQ(outcome("after"), R"({"ok":true,"value":"Hello, Ann!"})");
}

// Script of the page puts its own objects in place of window.webkit, of the globals and of the
// prototypes' methods the channel could use, and tries to take the name the host's answers go
// to; each notes, as text, what it is handed.
constexpr const char* page_script_patches = R"js(
  var seen = [];
  function note(where, values) {
    for (var i = 0; i < values.length; i++) {
      var text;
      try { text = typeof values[i] === 'string' ? values[i] : harness.stringify(values[i]); }
      catch (e) { text = '?'; }
      seen[seen.length] = where + ' ' + text;
    }
  }
  function wrap(owner, name, where) {
    var original = owner[name];
    owner[name] = function () {
      note(where, [this]);
      note(where, arguments);
      return harness.apply(original, this, arguments);
    };
  }
  window.webkit = { messageHandlers: { vintrel: {
    postMessage: function () { note('webkit.postMessage', arguments); return Promise.resolve(null); },
    answer: function () { note('webkit.answer', arguments); },
  } } };
  wrap(JSON, 'parse', 'JSON.parse');
  wrap(JSON, 'stringify', 'JSON.stringify');
  ['get', 'set', 'has', 'delete'].forEach(function (name) { wrap(Map.prototype, name, 'Map.' + name); });
  ['call', 'apply', 'bind'].forEach(function (name) { wrap(Function.prototype, name, 'Function.' + name); });
  ['slice', 'concat', 'indexOf', 'split', 'replace'].forEach(function (name) {
    wrap(String.prototype, name, 'String.' + name);
  });
  ['push', 'join', 'slice'].forEach(function (name) { wrap(Array.prototype, name, 'Array.' + name); });
  ['create', 'defineProperty', 'setPrototypeOf', 'freeze', 'assign'].forEach(function (name) {
    wrap(Object, name, 'Object.' + name);
  });
  var NativePromise = Promise;
  window.Promise = function (executor) {
    return new NativePromise(function (resolve, reject) {
      executor(function (value) { note('Promise resolve', [value]); resolve(value); }, reject);
    });
  };
  window.Promise.resolve = function (value) { note('Promise.resolve', [value]); return NativePromise.resolve(value); };
  Reflect.defineProperty(Object.prototype, 'then', {
    configurable: true, get: function () { note('Object.prototype.then', [this]); return undefined; } });
  ['key', 'ticket', 'envelope', 'ok', 'value', 'error', 'resolve', 'settle'].forEach(function (name) {
    Reflect.defineProperty(Object.prototype, name, {
      configurable: true, set: function (value) { note('Object.prototype.' + name, [value]); } });
  });
)js";

TEST_F(StandInTest, PageScriptThatReplacesGlobalsAndPrototypesSeesNeitherKeyNorAnswer) {
    ASSERT_EQ(run(page_script_patches), "");
    // The name the host's answers go to: shadowed by a declaration, assigned, deleted, redefined.
    const std::string name(channel_answer_function);
    const std::string catcher = "function () { note('" + name + "', arguments); }";
    EXPECT_NE(run("let " + name + " = " + catcher + ";"), "") << "a global let must not shadow it";
    run("window." + name + " = " + catcher + ";");
    run("delete window." + name + ";");
    run("Reflect.defineProperty(window, '" + name + "', { value: " + catcher + " });");

    call("patched");
    const ChannelMessage message = posted(0);
    ASSERT_EQ(message.key, key);
    const std::string envelope = R"({"ok":true,"value":"the-answer-7f3a"})";
    answer(key, message.ticket, envelope);

    EXPECT_EQ(outcome("patched"), envelope);
    const std::string seen = text_of("harness.stringify(seen)");
    EXPECT_EQ(seen.find(key), std::string::npos) << seen;
    EXPECT_EQ(seen.find("the-answer-7f3a"), std::string::npos) << seen;
}

}  // namespace
}  // namespace vintrel
