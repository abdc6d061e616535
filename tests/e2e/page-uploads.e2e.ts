// Bytes the app's page hands to the host ahead of a command (the report
// export's page images): POSTed to the app scheme, answered with a one-shot
// handle, never readable back.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type App, type Display, launchApp, startDisplay } from "./harness";

describe("page uploads on the app scheme", () => {
  let display: Display;
  let app: App;
  beforeAll(async () => {
    display = await startDisplay();
    app = await launchApp({ display });
  });
  afterAll(async () => {
    await app?.close();
    await display?.close();
  });

  it("answers a handle for a POST, refuses reading it back, and spends it on the first command", async () => {
    const out = await app.driver.executeAsyncScript<Record<string, unknown>>(`
      const done = arguments[0];
      (async () => {
        const at = "vantle://app/__bytes/";
        const post = await fetch(at, { method: "POST", body: new Uint8Array(300000).buffer });
        const handle = await post.text();
        const get = await fetch(at);
        const getHandle = await fetch(at + handle);
        const args = (images) => ({ title: "R.pdf", pageWidthPx: 816, pageHeightPx: 1056, images });
        const invoke = (images) =>
          window.__VANTLE__.invoke("export_report_pdf", args(images)).then((v) => ["ok", v], (e) => ["error", e]);
        // One known and one unknown handle: refused before any panel shows.
        const unknown = await invoke([handle, "0123456789abcdef0123456789abcdef"]);
        const spent = await invoke([handle]);
        done({ status: post.status, handle, get: get.status, getHandle: getHandle.status, unknown, spent });
      })().catch((e) => done({ failed: String(e) }));
    `);
    expect(out.status).toBe(200);
    expect(out.handle).toMatch(/^[0-9a-f]{32}$/);
    expect(out.get).toBe(405);
    expect(out.getHandle).toBe(404);
    expect(out.unknown).toEqual(["error", "unknown page image handle"]);
    // The first call released the known handle too.
    expect(out.spent).toEqual(["error", "unknown page image handle"]);
  });
});
