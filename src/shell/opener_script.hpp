#pragma once

namespace vintrel {

// Injected into the page: a primary click on an external link (target "_blank",
// or Ctrl/Shift held) to http, https, mailto or tel opens it with the system
// instead of inside the window. Runs last (window, bubbling), so a page handler
// that cancelled the click wins.
inline constexpr const char* opener_page_script = R"js((function () {
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) { link = node; break; }
    }
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    if (!/^(https?|mailto|tel):/i.test(link.href)) return;
    event.preventDefault();
    var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vintrel;
    if (!channel) return;
    channel.postMessage({ cmd: 'plugin:opener|open_url', args: { url: link.href } }).catch(function () {});
  });
})();)js";

}  // namespace vintrel
