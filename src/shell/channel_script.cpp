#include "channel_script.hpp"

#include "random_id.hpp"

namespace vintrel {

std::string make_channel_key() { return random_hex_id(); }

std::string channel_page_script(std::string_view key) {
    // window.webkit is the engine's own property of the window; the stand-in goes onto it in
    // place of its messageHandlers. The stand-in's postMessage stays writable, so the page (and
    // its tests) may wrap it. Page script can still put another object at window.webkit, so
    // nothing the channel needs is looked up there after this script has run:
    //
    // - the host hands an answer to the global function named below, a property of the window
    //   that page script can neither replace, delete nor shadow with a declaration of its own;
    // - the key stays in this closure, outside the text of every function the page can reach,
    //   and travels only inside the text of a message;
    // - every built-in the channel calls is taken here, before any page script runs, and the
    //   envelope a call settles with has no prototype, so what the page later puts in place of
    //   a global or of a prototype's member (a `then`) sees neither the key nor the envelope.
    //
    // A message goes out as JSON text: the engine silently drops a message it cannot carry (a
    // function, a Symbol, a Proxy, an element, nesting some 50,000 deep) and its call would wait
    // forever; text always goes, and arguments that cannot become text fail the call at once.
    //
    // Every message carries a ticket of its own, made here before it is sent, so an answer can
    // never come before its caller waits for it, and one meant for an earlier document of the
    // view matches nothing in this one. The host answers a message it takes at once with null.
    return R"js((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.vintrel;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var NativePromise = Promise;
  var promiseThen = Function.prototype.call.bind(Promise.prototype.then);
  var create = Object.create;
  var setPrototypeOf = Object.setPrototypeOf;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var NativeError = Error;
  var NativeTypeError = TypeError;
  var toText = String;
  var key = ')js" +
           std::string(key) + R"js(';
  var waiting = create(null);
  var documentTickets = Math.random().toString(36).slice(2) + '.';
  var sent = 0;

  function failure(text) {
    var reply = create(null);
    reply.ok = false;
    reply.error = text;
    return reply;
  }
  function settled(reply) {
    return new NativePromise(function (settle) { settle(reply); });
  }
  // The envelope {ok, value} or {ok, error} as an object without prototype; throws when the
  // text is not one.
  function read(envelope) {
    var reply = parse(envelope);
    if (reply === null || typeof reply !== 'object') throw new NativeTypeError('not an envelope');
    setPrototypeOf(reply, null);
    if (typeof reply.ok !== 'boolean') throw new NativeTypeError('not an envelope');
    return reply;
  }
  function refuseUnsendable(name, value) {
    var type = typeof value;
    if (type === 'function' || type === 'symbol')
      throw new NativeTypeError((name === '' ? 'they are' : 'the member "' + name + '" is') +
        ' a ' + type);
    return value;
  }
  function reasonOf(error) {
    try {
      return toText(error instanceof NativeError ? error.message : error);
    } catch (e) {
      return 'they cannot be written as JSON';
    }
  }

  var channel = {
    postMessage: function (message) {
      var m = message !== null && typeof message === 'object' ? message : {};
      var cmd = m.cmd;
      var args = m.args;
      var command = typeof cmd === 'string' ? cmd : '';
      var text;
      try {
        text = '{"cmd":' + (typeof cmd === 'string' ? stringify(cmd) : 'null') +
          (args === undefined ? '' : ',"args":' + stringify(args, refuseUnsendable));
      } catch (error) {
        return settled(failure('The arguments of command ' + command +
          ' could not be sent to the host: ' + reasonOf(error)));
      }
      var ticket = documentTickets + ++sent;
      text += ',"key":"' + key + '","ticket":"' + ticket + '"}';
      return new NativePromise(function (settle, fail) {
        waiting[ticket] = { command: command, settle: settle };
        var now;
        try {
          now = post(text);
        } catch (error) {
          delete waiting[ticket];
          fail(error);
          return;
        }
        promiseThen(now, function (refusal) {
          // null: taken, the answer comes later; else the host refused the message.
          if (refusal === null || refusal === undefined || waiting[ticket] === undefined) return;
          delete waiting[ticket];
          if (typeof refusal === 'object') setPrototypeOf(refusal, null);
          settle(refusal);
        }, function (error) {
          delete waiting[ticket];
          fail(error);
        });
      });
    },
  };
  defineProperty(window, ')js" +
           std::string(channel_answer_function) + R"js(', {
    value: function (answerKey, ticket, envelope) {
      if (answerKey !== key) return;
      var call = waiting[ticket];
      if (call === undefined) return;
      delete waiting[ticket];
      var reply;
      try {
        reply = read(envelope);
      } catch (error) {
        reply = failure('The reply to command ' + call.command + ' could not be read by the page');
      }
      call.settle(reply);
    },
  });
  var namespace = window.webkit;
  defineProperty(namespace, 'messageHandlers', {
    value: freeze({ vintrel: channel }),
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
    // The answer function is reached by its bare name: nothing the page put at window.webkit,
    // or elsewhere, is on the way.
    const std::string name(channel_answer_function);
    return "if (typeof " + name + " === 'function') " + name + "(key, ticket, envelope);";
}

}  // namespace vintrel
