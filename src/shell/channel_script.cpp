#include "channel_script.hpp"

#include "random_id.hpp"

namespace vintrel {

std::string make_channel_key() { return random_hex_id(); }

std::string channel_page_script(std::string_view key) {
    // window.webkit is the engine's own, fixed property of the window; the stand-in goes
    // onto it in place of its messageHandlers and cannot be swapped back. The stand-in's
    // postMessage stays writable, so the page (and its tests) may wrap it.
    //
    // The host answers a message it takes at once with null and the command's answer later,
    // through answer(key, ticket, envelope): every message carries a ticket of its own, made
    // here before it is sent, so an answer can never come before its caller waits for it, and
    // one meant for an earlier document of the view matches nothing in this one.
    return R"js((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.vintrel;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var key = ')js" +
           std::string(key) + R"js(';
  var waiting = new Map();
  var documentTickets = Math.random().toString(36).slice(2) + '.';
  var sent = 0;
  var channel = {
    postMessage: function (message) {
      var m = message !== null && typeof message === 'object' ? message : {};
      var ticket = documentTickets + ++sent;
      return new Promise(function (resolve, reject) {
        waiting.set(ticket, resolve);
        post({ cmd: m.cmd, args: m.args, key: key, ticket: ticket }).then(
          function (now) {
            if (now === null || now === undefined) return;
            waiting.delete(ticket);
            resolve(now);
          },
          function (error) {
            waiting.delete(ticket);
            reject(error);
          },
        );
      });
    },
  };
  Object.defineProperty(channel, 'answer', {
    value: function (answerKey, ticket, envelope) {
      var resolve = answerKey === key ? waiting.get(ticket) : undefined;
      if (!resolve) return;
      waiting.delete(ticket);
      resolve(JSON.parse(envelope));
    },
  });
  var namespace = window.webkit;
  Object.defineProperty(namespace, 'messageHandlers', {
    value: Object.freeze({ vintrel: channel }),
    enumerable: true,
  });
  // The engine may drop an unreferenced wrapper and make a fresh one without the stand-in;
  // a listener of the window holds on to it for the document's life.
  window.addEventListener('vintrel-channel', function () {
    return namespace;
  });
})();)js";
}

std::string channel_answer_script() {
    return R"js(const channel = window.webkit && window.webkit.messageHandlers &&
  window.webkit.messageHandlers.vintrel;
if (channel && typeof channel.answer === 'function') channel.answer(key, ticket, envelope);)js";
}

}  // namespace vintrel
