#include "channel_script.hpp"

#include "random_id.hpp"

namespace vintrel {

std::string make_channel_key() { return random_hex_id(); }

std::string channel_page_script(std::string_view key) {
    // window.webkit is the engine's own, fixed property of the window; the stand-in goes
    // onto it in place of its messageHandlers and cannot be swapped back. The stand-in's
    // postMessage stays writable, so the page (and its tests) may wrap it.
    return R"js((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.vintrel;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var key = ')js" +
           std::string(key) + R"js(';
  var channel = {
    postMessage: function (message) {
      var m = message !== null && typeof message === 'object' ? message : {};
      return post({ cmd: m.cmd, args: m.args, key: key });
    },
  };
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

}  // namespace vintrel
