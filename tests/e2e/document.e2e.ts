import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, Key, type WebDriver } from "selenium-webdriver";

import { type App, signedInApp, type Stack, startStack } from "./harness";

// A record opened from the lookup shows as its server layout in the dock: its
// calculations run in the worker and put right a line amount that is off, a
// typed note is saved, and the saved note is there when the record opens
// again.
describe("the document view", () => {
  let stack: Stack;
  let app: App;
  let driver: WebDriver;
  let token: string;
  let orderId = "";

  beforeAll(async () => {
    stack = await startStack();
    app = await signedInApp(stack);
    driver = app.driver;
    token = await stack.server.signIn();
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
  });

  const find = (css: string) => app.find(css, 15000);
  const waitFor = (what: string, check: () => Promise<boolean>) => driver.wait(check, 15000, what);
  const dock = ".tile-dock[data-side=left]";
  const saveState = async () => {
    try {
      return await (await find(`${dock} .sw-save`)).getAttribute("data-unsaved");
    } catch {
      return null;
    }
  };
  const fieldValue = (css: string) =>
    driver.executeScript<string | null>(`return document.querySelector(arguments[0])?.value ?? null`, css);

  it("opens a row's record with its sections and runs its calculations", async () => {
    const row = await find("tr[data-id]");
    orderId = (await row.getAttribute("data-id")) ?? "";
    const order = await stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, token);
    const lines = order.order_lines as Record<string, unknown>[];
    expect(lines.length).toBeGreaterThan(0);
    // A line whose amount does not match its quantity and price: the order's
    // calculation puts it right as soon as the record shows.
    const broken = lines.map((line, index) =>
      index === 0 ? { ...line, line_quantity: 3, line_unit_price: 7, line_amount: 0 } : line,
    );
    await stack.server.post("api/crudEdit", { document: { _id: orderId, order_lines: broken } }, token);

    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${dock} .sw-body .sw-section-slot`);
    const labels = await driver.findElements(By.css(`${dock} .sw-section-slot .os-label`));
    const labelTexts = await Promise.all(labels.map((label) => label.getText()));
    expect(labelTexts).toEqual(expect.arrayContaining(["Company", "Status", "Total", "Notes"]));
    expect(await (await find(`${dock} .sw-tabs .is-active`)).getText()).toBe("Lines");

    await waitFor("the calculation's change marked unsaved", async () => (await saveState()) === "true");
    const active = lines
      .slice(1)
      .filter((line) => line.inactive !== true)
      .reduce((sum, line) => sum + Number(line.line_amount), lines[0]?.inactive === true ? 0 : 21);
    expect(Number(await fieldValue(`${dock} [data-field=order_total] input`))).toBeCloseTo(active, 2);
  });

  it("saves a typed note", async () => {
    const notes = await find(`${dock} [data-field=order_notes] textarea`);
    await notes.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE, "Ring the bell twice");
    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await saveState()) === "false");
    const stored = await stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, token);
    expect(stored.order_notes).toBe("Ring the bell twice");
    expect((stored.order_lines as Record<string, unknown>[])[0]?.line_amount).toBe(21);
  });

  it("shows the saved note when the record opens again", async () => {
    await (await find(`${dock} [aria-label=Close]`)).click();
    await waitFor("an empty dock", async () => (await driver.findElements(By.css(`${dock} .sw-body`))).length === 0);
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${dock} [data-field=order_notes] textarea`);
    await waitFor("the saved note", async () => (await fieldValue(`${dock} [data-field=order_notes] textarea`)) === "Ring the bell twice");
    expect(await saveState()).toBe("false");
  });
});
