import { describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";

import { signedInJourney } from "./harness";

// A record opened from the lookup shows as its server layout in the dock: its
// calculations run in a worker that has no network or storage, a typed note
// is saved, and the saved note is there when the record opens again.
describe("the document view", () => {
  let orderId = "";
  let note = "";

  const journey = signedInJourney();
  const { find, waitFor } = journey;

  const dock = ".tile-dock[data-side=left]";
  const saveState = async () => {
    try {
      return await (await find(`${dock} .sw-save`)).getAttribute("data-unsaved");
    } catch {
      return null;
    }
  };
  const fieldValue = (css: string) =>
    journey.driver.executeScript<string | null>(`return document.querySelector(arguments[0])?.value ?? null`, css);

  it("opens a row's record with its sections and runs its calculations in a worker", async () => {
    // Watches the workers the page starts, to see the calculation's messages.
    await journey.driver.executeScript(`
      const Real = window.Worker;
      window.__calc = { Real, urls: [], replies: [] };
      window.Worker = function (url, options) {
        const worker = new Real(url, options);
        window.__calc.urls.push(String(url));
        worker.addEventListener("message", (event) => window.__calc.replies.push(event.data));
        return worker;
      };`);
    const row = await find("tr[data-id]");
    orderId = (await row.getAttribute("data-id")) ?? "";
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${dock} .sw-body .sw-section-slot`);
    const labels = await journey.driver.findElements(By.css(`${dock} .sw-section-slot .os-label`));
    const labelTexts = await Promise.all(labels.map((label) => label.getText()));
    expect(labelTexts).toEqual(expect.arrayContaining(["Company", "Status", "Total", "Notes"]));
    expect(await (await find(`${dock} .sw-tabs .is-active`)).getText()).toBe("Lines");

    type Reply = { type: string; errors: unknown[]; result?: Record<string, unknown> };
    const replies = () => journey.driver.executeScript<Reply[]>("return window.__calc.replies");
    await waitFor("a calculation result", async () => (await replies()).some((reply) => reply.type === "result"));
    const [compiled, result] = await replies();
    expect(compiled).toEqual({ type: "compiled", errors: [] });
    expect(result?.errors).toEqual([]);
    // The stored record already holds what the calculation computes: nothing changes.
    const order = await journey.stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, journey.token);
    expect(result?.result?.order_total).toBe(order.order_total);
    expect(Number(await fieldValue(`${dock} [data-field=order_total] input`))).toBe(order.order_total);
    expect(await saveState()).toBe("false");
  });

  it("gives calculations no network, storage, script loading or code compiling", async () => {
    const probes = await journey.driver.executeAsyncScript<unknown>(`
      const done = arguments[0];
      const worker = new window.__calc.Real(window.__calc.urls[0]);
      const answers = [];
      worker.onmessage = (event) => {
        answers.push(event.data);
        if (event.data.type === "result") done(answers);
      };
      worker.onerror = (event) => done("worker error: " + event.message);
      worker.postMessage({ type: "compile", sources: [
        "function () { return { probes: [typeof fetch, typeof XMLHttpRequest, typeof WebSocket, typeof importScripts, typeof indexedDB, typeof caches, typeof self.fetch, typeof setTimeout] }; }",
        "function () { return { made: (function () {}).constructor('return 1')() }; }",
        "function () { return { loaded: import('data:text/javascript,') }; }",
      ] });
      worker.postMessage({ type: "run", id: 1, record: {} });`);
    const [compiled, result] = probes as [
      { errors: { index: number; error: string }[] },
      { result: { probes: string[] }; errors: string[] },
    ];
    expect(compiled.errors).toEqual([{ index: 2, error: expect.stringContaining("cannot load modules") }]);
    expect(result.result.probes).toEqual(Array<string>(8).fill("undefined"));
    expect(result.errors).toEqual([expect.stringContaining("cannot compile code")]);
  });

  it("saves a typed note", async () => {
    const notes = await find(`${dock} [data-field=order_notes] textarea`);
    note = `${(await fieldValue(`${dock} [data-field=order_notes] textarea`)) ?? ""} Ring the bell twice`;
    await notes.sendKeys(" Ring the bell twice");
    await waitFor("the note marked unsaved", async () => (await saveState()) === "true");
    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await saveState()) === "false");
    const stored = await journey.stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, journey.token);
    expect(stored.order_notes).toBe(note);
  });

  it("shows the saved note when the record opens again", async () => {
    await (await find(`${dock} [aria-label=Close]`)).click();
    await waitFor("an empty dock", async () => (await journey.driver.findElements(By.css(`${dock} .sw-body`))).length === 0);
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${dock} [data-field=order_notes] textarea`);
    await waitFor("the saved note", async () => (await fieldValue(`${dock} [data-field=order_notes] textarea`)) === note);
    expect(await saveState()).toBe("false");
  });
});
