// Start-up timing: once the first screen is drawn in its own fonts (mounted,
// the fonts loaded, two frames later), the page tells a host that listens.
// Only a host started for a start-up benchmark listens; otherwise this does
// nothing.

interface MessageHandler {
  postMessage(message: string): void;
}

interface TraceWindow {
  webkit?: { messageHandlers?: { vantleStartup?: MessageHandler } };
}

let reported = false;

export function reportScreenReady(win: Window = window): void {
  const handler = (win as unknown as TraceWindow).webkit?.messageHandlers?.vantleStartup;
  if (reported || !handler) return;
  reported = true;
  void win.document.fonts.ready.then(() => {
    win.requestAnimationFrame(() => {
      win.requestAnimationFrame(() => {
        handler.postMessage("screen-ready");
      });
    });
  });
}
