import { describe, expect, it } from "vitest";
import { By, type WebElement } from "selenium-webdriver";

import { signedInJourney, sleep } from "./harness";

// The header menu's actions on seeded records: "Copy as new order" opens a
// new order whose lines, once saved, have ids of their own; "Remove order"
// marks the order inactive, after which the entry reads "Restore order";
// "New contact" from a company, chosen twice in quick succession, opens one
// new contact.
describe("the header menu's actions", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;

  const dock = ".tile-dock[data-side=left]";
  const all = (css: string) => journey.driver.findElements(By.css(css));
  const stored = (entity: string, id: string) =>
    journey.stack.server.post("api/crudFetch", { document_id: id, entity }, journey.token);
  const textOf = async (element: WebElement) =>
    String(await journey.driver.executeScript("return arguments[0].textContent.trim()", element));
  /** The records the document panes show now (docked and floating), by id. */
  const openRecords = () =>
    journey.driver.executeScript<string[]>(`
      return Array.from(document.querySelectorAll(".tile-dock[data-document-id], [data-testid=floating-window]"))
        .map((pane) => pane.getAttribute("data-document-id") || pane.getAttribute("data-window-id"))
        .filter(Boolean);`);
  /** The pane that shows the record. */
  const paneOf = (id: string) =>
    `.tile-dock[data-document-id='${id}'], [data-testid=floating-window][data-window-id='${id}']`;
  /** Whether the pane's record has unsaved changes: "true", "false", or null without a save button. */
  const unsaved = (pane: string) =>
    journey.driver.executeScript<string | null>(
      `const pane = document.querySelector(arguments[0]);
       const button = pane && pane.querySelector("[data-save-state], .sw-save");
       if (!button) return null;
       const state = button.getAttribute("data-save-state");
       return state ? String(state === "unsaved") : button.getAttribute("data-unsaved");`,
      pane,
    );

  async function chooseLookup(title: string) {
    const button = await find(".os-menu__button");
    await journey.driver.actions().move({ x: 600, y: 400 }).move({ origin: button }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(`.//button[text()='${title}']`))).click();
    await waitFor(`the ${title} lookup`, async () => (await (await find(".os-menu__button")).getText()) === title);
    await waitFor(`${title} rows`, async () => (await all("tr[data-id]")).length > 0);
  }
  /** Opens the lookup row's record in the left dock and waits for its sections. */
  async function openRow(id: string) {
    await (await find(`tr[data-id='${id}'] td:nth-child(2)`)).click();
    await find(`${dock}[data-document-id='${id}'] .sw-section-slot`);
  }
  async function closeDock() {
    await (await find(`${dock} [aria-label=Close]`)).click();
    await waitFor("an empty dock", async () => (await all(`${dock} .sw-body`)).length === 0);
  }
  /** Opens the header menu of the pane and gives its entry of the type. */
  async function menuEntry(pane: string, type: string) {
    await (await find(`${pane} button[data-header-menu]`)).click();
    return find(`.win__menu [data-menu-type=${type}]`);
  }
  async function save(pane: string) {
    await waitFor("unsaved changes", async () => (await unsaved(pane)) === "true");
    await (await find(`${pane} [data-save-state], ${pane} .sw-save`)).click();
    // "saving" is not unsaved either: wait for the saved state itself.
    await waitFor("the saved state", async () => (await all(`${pane} [data-save-state=saved]`)).length === 1);
  }

  it("copies an order as a new order whose saved lines have ids of their own", async () => {
    const rows = await all("tr[data-id]");
    const ids = await Promise.all(rows.map(async (row) => (await row.getAttribute("data-id")) ?? ""));
    let orderId = "";
    let lineIds: string[] = [];
    for (const id of ids) {
      const lines = (await stored("order", id)).order_lines;
      if (Array.isArray(lines) && lines.length > 0 && lines.length < 60) {
        orderId = id;
        lineIds = lines.map((line) => String((line as { _id: unknown })._id));
        break;
      }
    }
    expect(orderId).not.toBe("");
    await openRow(orderId);

    const copy = await menuEntry(dock, "menu_fetch_id");
    expect(await textOf(copy)).toBe("Copy as new order");
    await copy.click();
    await waitFor("the menu closed", async () => (await all(".win__menu")).length === 0);
    await waitFor("the copy open", async () => (await openRecords()).some((id) => id !== orderId));
    const copyId = (await openRecords()).find((id) => id !== orderId) ?? "";
    await find(`${paneOf(copyId)} .sw-section-slot`);
    await save(paneOf(copyId));

    const copied = (await stored("order", copyId)).order_lines as { _id: unknown }[];
    expect(copied).toHaveLength(lineIds.length);
    const copiedIds = copied.map((line) => String(line._id));
    expect(new Set(copiedIds).size).toBe(lineIds.length);
    for (const id of copiedIds) {
      expect(id).not.toBe("");
      expect(lineIds).not.toContain(id);
    }
    // The original keeps its own lines.
    const original = (await stored("order", orderId)).order_lines as { _id: unknown }[];
    expect(original.map((line) => String(line._id))).toEqual(lineIds);
    await (await find(`${paneOf(copyId)} [aria-label=Close]`)).click();
    await waitFor("the copy closed", async () => !(await openRecords()).includes(copyId));
  });

  it("removes an order, after which the entry reads Restore order", async () => {
    const orderId = (await journey.driver.executeScript<string>(
      "return document.querySelector(arguments[0]).getAttribute('data-document-id')",
      dock,
    ));
    const remove = await menuEntry(dock, "toggle_inactive");
    expect(await textOf(remove)).toBe("Remove order");
    await remove.click();
    await save(dock);
    expect((await stored("order", orderId)).inactive).toBe(true);
    const restore = await menuEntry(dock, "toggle_inactive");
    expect(await textOf(restore)).toBe("Restore order");
    // A press outside closes the menu.
    await (await find(`${dock} .sw-section-slot`)).click();
    await waitFor("the menu closed", async () => (await all(".win__menu")).length === 0);
    await closeDock();
  });

  it("opens one new contact when New contact is chosen twice in quick succession", async () => {
    // Floating windows first: they lie over the docks.
    for (const id of (await openRecords()).reverse()) {
      await (await find(`${paneOf(id)} [aria-label=Close]`)).click();
    }
    await waitFor("no open records", async () => (await openRecords()).length === 0);
    await chooseLookup("Companies");
    const companyId = (await (await find("tr[data-id]")).getAttribute("data-id")) ?? "";
    await openRow(companyId);
    const menu = `${dock} button[data-header-menu]`;
    // Both choices before the first answer can arrive.
    await journey.driver.executeScript(
      `const choose = () => {
         document.querySelector(arguments[0]).click();
         const entry = Array.from(document.querySelectorAll(".win__menu [data-menu-type=menu_fetch_id]"))
           .find((button) => button.textContent === "New contact");
         entry.click();
       };
       choose();
       choose();`,
      menu,
    );
    await waitFor("the new contact open", async () => (await openRecords()).length === 2);
    await sleep(1500);
    const others = (await openRecords()).filter((id) => id !== companyId);
    expect(others).toHaveLength(1);
    const contact = await stored("contact", others[0] ?? "");
    expect(JSON.stringify(contact.contact_company)).toContain(companyId);
  });
});
