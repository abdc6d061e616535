// Native support commands on the real executable where it cannot stream (its
// GStreamer finds none of the streaming elements): they answer that streaming
// is unavailable and report it as events.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type App, type Display, launchApp, startDisplay } from "./harness";
import { withoutStreamingElements } from "./support";

const UNAVAILABLE = "Native support streaming is only available on Windows clients.";

describe("native support on this host", () => {
  let display: Display;
  let app: App;

  beforeAll(async () => {
    display = await startDisplay();
    app = await launchApp({ display, env: withoutStreamingElements() });
  });
  afterAll(async () => {
    await app?.close();
    await display?.close();
  });

  it("answers false for availability and null for stop", async () => {
    expect(await app.invoke("native_support_available")).toEqual({ ok: true, value: false });
    expect(await app.invoke("native_support_stop")).toEqual({ ok: true, value: null });
  });

  it("reports the offer's start and failure as events, then fails", async () => {
    const outcome = (await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const host = window.__VANTLE__;
       const seen = [];
       const record = (e) => seen.push([e.event, e.payload]);
       Promise.all([host.listen("support:native-status", record), host.listen("support:diagnostic", record)])
         .then(() => host.invoke("native_support_create_offer", { config: { sessionId: "s-7", iceServers: [] } }))
         .then(
           () => done({ seen, error: null }),
           (error) => setTimeout(() => done({ seen, error }), 300));`,
    )) as { seen: [string, Record<string, unknown>][]; error: string | null };
    expect(outcome.error).toBe(UNAVAILABLE);
    const statuses = outcome.seen.filter(([event]) => event === "support:native-status").map(([, p]) => p);
    const diagnostics = outcome.seen.filter(([event]) => event === "support:diagnostic").map(([, p]) => p);
    expect(diagnostics).toEqual(statuses);
    expect(statuses.map(({ timestampMs, ...rest }) => (expect(timestampMs).toBeGreaterThan(0), rest))).toEqual([
      {
        sessionId: "s-7",
        side: "client",
        stage: "create-offer:start",
        status: "ok",
        message: "Starting native support offer",
        detail: null,
        likelyCause: null,
      },
      {
        sessionId: "s-7",
        side: "client",
        stage: "native:available",
        status: "failed",
        message: UNAVAILABLE,
        detail: null,
        likelyCause: null,
      },
    ]);
  });

  it("refuses an ICE server without urls before the command runs", async () => {
    const answer = await app.invoke("native_support_create_offer", {
      config: { sessionId: "s-8", iceServers: [{ username: "u" }] },
    });
    expect(answer).toEqual({
      ok: false,
      error: "invalid args `config` for command `native_support_create_offer`: missing field `urls`",
    });
  });
});
