import { describe, expect, it } from "vitest";
import { By, Origin, type WebDriver, type WebElement } from "selenium-webdriver";

import { signedInJourney } from "./harness";

// With one dock, a record opened from the lookup docks; an edit typed there
// and not saved goes with the record when it is unclipped into a floating
// window and clipped back, still marked unsaved, and the save then stores it.
describe("a window moving between the dock and a floating window", () => {
  let orderId = "";
  let note = "";

  const journey = signedInJourney();
  const { find, waitFor } = journey;

  const dock = ".tile-dock[data-side=left]";
  const float = "[data-testid=floating-window]";
  // Read through the page: WebDriver's own reads skip the floating layer's elements.
  const attribute = (css: string, name: string) =>
    journey.driver.executeScript<string | null>(
      "return document.querySelector(arguments[0])?.getAttribute(arguments[1]) ?? null",
      css,
      name,
    );
  const notesIn = (frame: string) =>
    journey.driver.executeScript<string | null>(
      "return document.querySelector(arguments[0])?.value ?? null",
      `${frame} [data-field=order_notes] textarea`,
    );
  // WebDriver refuses clicks on the floating layer's elements, so the pointer goes by window coordinates.
  const clickAt = async (element: WebElement) => {
    const rect = await element.getRect();
    const x = Math.round(rect.x + rect.width / 2);
    const y = Math.round(rect.y + rect.height / 2);
    await journey.driver.actions().move({ origin: Origin.VIEWPORT, x, y }).click().perform();
  };

  it("docks a chosen record with one dock and takes an unsaved edit", async () => {
    await find("tr[data-id]");
    await journey.driver.executeScript("localStorage.setItem('os_dock_capacity', '1')");
    await journey.driver.navigate().refresh();
    const row = await find("tr[data-id]");
    orderId = (await row.getAttribute("data-id")) ?? "";
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();

    const notes = await find(`${dock} [data-field=order_notes] textarea`);
    note = `${(await notesIn(dock)) ?? ""} Leave it with the neighbour`;
    await notes.sendKeys(" Leave it with the neighbour");
    await waitFor("the edit marked unsaved", async () => (await attribute(`${dock} .sw-save`, "data-unsaved")) === "true");
    expect(await notesIn(dock)).toBe(note);
  });

  it("keeps the edit, marked unsaved, in the floating window it is unclipped into", async () => {
    await (await journey.driver.findElement(By.xpath("//*[@data-side='left']//button[text()='unclip']"))).click();
    await find(`${float}[data-window-id='${orderId}'] [data-field=order_notes] textarea`);
    expect(await journey.driver.findElements(By.css(`${dock} .sw-body`))).toHaveLength(0);
    expect(await notesIn(float)).toBe(note);
    expect(await attribute(`${float} .sw-save`, "data-unsaved")).toBe("true");
  });

  it("keeps the edit when it is clipped back into the dock, and saves it to the server", async () => {
    await clickAt(await find(`${float} [data-clip=left]`));
    await find(`${dock} [data-field=order_notes] textarea`);
    expect(await journey.driver.findElements(By.css(float))).toHaveLength(0);
    expect(await notesIn(dock)).toBe(note);
    expect(await attribute(`${dock} .sw-save`, "data-unsaved")).toBe("true");

    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await attribute(`${dock} .sw-save`, "data-unsaved")) === "false");
    const stored = await journey.stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, journey.token);
    expect(stored.order_notes).toBe(note);
  });
});
