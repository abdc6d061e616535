// Injected by the host at document start into the app's page only, before any
// page script runs.
// Defines `window.__VANTLE__`, the page's only way to the host:
//   invoke(cmd, args)  -> Promise of the answer; rejects with the plain error text
//   listen(event, fn)  -> Promise of the listener id; fn receives {event, id, payload}
//   unlisten(event, id)
//   config             -> settings the host seeds (server addresses)
// and `window.__VANTLE_HOST__`, through which the host calls back in.
// The host replaces __VANTLE_CONFIG__ below with a JSON object.
(function () {
  "use strict";
  // The host's web process extension gives the app's page, and no other, one
  // function to the host; taken here, before any page script runs.
  var post = window.__VANTLE_CHANNEL__;
  delete window.__VANTLE_CHANNEL__;
  if (window.__VANTLE__ || typeof post !== "function") return;
  function send(request) {
    return new Promise(function (resolve, reject) {
      post(request, function (ok, text) {
        if (ok) resolve(text);
        else reject(text);
      });
    });
  }
  var config = __VANTLE_CONFIG__;

  function errorText(e) {
    if (typeof e === "string") return e;
    if (e && typeof e.message === "string") return e.message;
    return String(e);
  }

  function invoke(cmd, args) {
    var request;
    try {
      request = JSON.stringify({ cmd: String(cmd), args: args == null ? {} : args });
    } catch (e) {
      return Promise.reject("cannot send the arguments of " + cmd + ": " + errorText(e));
    }
    return send(request).then(
      function (raw) {
        var answer = JSON.parse(raw);
        // Bytes come separately: handed over by the host's web process
        // extension, or fetched in binary from the app scheme.
        if (answer.bytesId !== undefined) return takeBytes(answer.bytesId);
        if (answer.bytes === undefined) return answer.value;
        return fetch(answer.bytes).then(function (response) {
          if (!response.ok) throw "the answer of " + cmd + " could not be fetched (" + response.status + ")";
          return response.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
        });
      },
      function (e) { throw errorText(e); }
    );
  }

  // Byte answers by file id. The command's answer and its bytes travel apart
  // and either may come first: an entry holds the waiting promise's settlers,
  // or bytes that arrived before their answer (dropped if never claimed).
  var byteAnswers = new Map();
  var UNCLAIMED_BYTES_MS = 60000;

  function settle(entry, bytes, error) {
    if (error != null) entry.reject(String(error));
    else entry.resolve(bytes);
  }

  function takeBytes(id) {
    return new Promise(function (resolve, reject) {
      var arrived = byteAnswers.get(id);
      byteAnswers.delete(id);
      if (arrived) settle({ resolve: resolve, reject: reject }, arrived.bytes, arrived.error);
      else byteAnswers.set(id, { resolve: resolve, reject: reject });
    });
  }

  // Called by the extension with a Uint8Array, or null and an error text.
  function receiveBytes(id, bytes, error) {
    var waiting = byteAnswers.get(id);
    if (waiting && waiting.resolve) {
      byteAnswers.delete(id);
      settle(waiting, bytes, error);
      return;
    }
    byteAnswers.set(id, { bytes: bytes, error: error });
    setTimeout(function () {
      var entry = byteAnswers.get(id);
      if (entry && !entry.resolve) byteAnswers.delete(id);
    }, UNCLAIMED_BYTES_MS);
  }

  // Listener callbacks by id; deliveries that arrive before the page stored
  // the callback wait here briefly.
  var handlers = new Map();
  var early = new Map();

  function listen(event, handler) {
    return invoke("plugin:event|listen", { event: event }).then(function (id) {
      handlers.set(id, handler);
      var waiting = early.get(id);
      if (waiting) {
        early.delete(id);
        waiting.forEach(function (e) { handler(e); });
      }
      return id;
    });
  }

  function unlisten(event, id) {
    handlers.delete(id);
    early.delete(id);
    return invoke("plugin:event|unlisten", { event: event, eventId: id }).then(function () {});
  }

  function deliver(id, event, payloadJson) {
    var e = { event: event, id: id, payload: JSON.parse(payloadJson) };
    var handler = handlers.get(id);
    if (handler) {
      try { handler(e); } catch (error) { console.error("host event listener failed:", error); }
      return;
    }
    var waiting = early.get(id) || [];
    waiting.push(e);
    early.set(id, waiting.slice(-32));
  }

  // Files dropped from the desktop. The web view's own drop event carries no
  // files on this platform, so the host passes the paths of the drag as it
  // enters, and the empty drop becomes the window event `vantle:drop-paths`
  // with the paths and the pointer position. Nothing is read here: the page
  // decides where the drop landed, and only a window that takes files reads
  // them, from disk, as it uploads them.
  // `sizes[i]` is the byte size of `paths[i]`, or null when it is no regular file.
  var droppedPaths = [];
  var droppedSizes = [];
  function setDroppedPaths(paths, sizes) {
    droppedPaths = Array.isArray(paths) ? paths.slice() : [];
    droppedSizes = Array.isArray(sizes) ? sizes.slice() : [];
  }

  window.addEventListener("drop", function (event) {
    var dt = event.dataTransfer;
    if (!dt || dt.files.length > 0 || droppedPaths.length === 0) return;
    // Only a drag from outside carries a URI list; anything else leaves old paths unused.
    var fromDesktop = Array.prototype.indexOf.call(dt.types || [], "text/uri-list") >= 0;
    var paths = droppedPaths;
    var sizes = droppedSizes;
    droppedPaths = [];
    droppedSizes = [];
    if (!fromDesktop) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    window.dispatchEvent(new CustomEvent("vantle:drop-paths", {
      detail: { paths: paths, sizes: sizes, x: event.clientX, y: event.clientY },
    }));
  }, true);

  // Asked by the host before the window closes: whether a `beforeunload`
  // listener of the page wants to stay (an upload still running).
  function asksToStay() {
    var event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  }

  Object.defineProperty(window, "__VANTLE__", {
    value: Object.freeze({ invoke: invoke, listen: listen, unlisten: unlisten, config: Object.freeze(config) }),
    writable: false, configurable: false, enumerable: false,
  });
  Object.defineProperty(window, "__VANTLE_HOST__", {
    value: Object.freeze({
      deliver: deliver, setDroppedPaths: setDroppedPaths, receiveBytes: receiveBytes, asksToStay: asksToStay,
    }),
    writable: false, configurable: false, enumerable: false,
  });
})();
