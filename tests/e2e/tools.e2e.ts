import { describe, expect, it } from "vitest";
import { By, Key, type WebElement } from "selenium-webdriver";

import { signedInJourney } from "./harness";

// The tools of a record's pane: a note posted through the drawer shows in the
// footer; the snapshots tool opens a snapshot that steps to the current state
// and back; a field of an older snapshot is restored into the record, unsaved,
// and saving it writes it to the server.
describe("notes and snapshots tools", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  let orderId = "";
  let statusSnapshot: { id: string; status: unknown } | undefined;

  const DOCK = ".tile-pane.tile-dock[data-side=left]";
  const SNAPSHOT = "[data-testid=floating-window][data-kind=snapshot]";
  const all = (css: string) => journey.driver.findElements(By.css(css));
  const textOf = async (element: WebElement) =>
    String(await journey.driver.executeScript("return arguments[0].textContent", element));
  // The floating layer's elements count as out of view for WebDriver's clicks.
  const press = async (css: string) => {
    await journey.driver.executeScript("arguments[0].click()", await find(css));
  };
  const shown = (css: string) =>
    waitFor(`${css} faded in`, async () => {
      const found = await all(css);
      if (!found[0]) return false;
      const opacity = await journey.driver.executeScript<string>(
        "return getComputedStyle(arguments[0]).opacity",
        found[0],
      );
      return opacity === "1";
    });
  const tags = async () => Promise.all((await all(`${SNAPSHOT} .win__snapshot-tag`)).map(textOf));
  const post = (path: string, body: unknown) => journey.stack.server.post(path, body, journey.token);
  const snapshotsOf = async (id: string) => {
    const answer = await post("api/snapshotsFetch", { document_id: id, page: 0 });
    return (answer.snapshot_docs as { _id: string }[] | undefined) ?? [];
  };

  it("posts a note through the drawer and shows it in the footer", async () => {
    await find("tr[data-id]");
    // An order of the first page with a history of several saves, one of
    // them with another status than the order has now.
    for (const row of await all("tr[data-id]")) {
      const id = (await row.getAttribute("data-id")) ?? "";
      const entries = await snapshotsOf(id);
      if (entries.length < 3) continue;
      const current = await post("api/crudFetch", { document_id: id, entity: "order" });
      for (const entry of entries) {
        const then = await post("api/snapshotFetch", { snapshot_id: entry._id });
        const status = (then.data as Record<string, unknown> | undefined)?.order_status;
        if (status !== undefined && status !== current.order_status) {
          statusSnapshot = { id: entry._id, status };
          break;
        }
      }
      if (statusSnapshot) {
        orderId = id;
        break;
      }
    }
    expect(orderId).not.toBe("");
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${DOCK}[data-document-id='${orderId}'] .sw-section-slot`);

    await press(`${DOCK} button[data-tool-button="notes"]`);
    const panel = `${DOCK} .win__drawer-panel[data-tool="notes"]`;
    await shown(panel);
    const text = `Checked by e2e ${Date.now()}\n<b>as typed</b>`;
    await (await find(`${panel} textarea`)).sendKeys(...text.split("\n").flatMap((part, index) => (index === 0 ? [part] : [Key.ENTER, part])));
    await press(`${panel} .notes-tool__add`);
    await waitFor("the new note listed first", async () => {
      const first = (await all(`${panel} .notes-tool__text`))[0];
      return first !== undefined && (await textOf(first)) === text;
    });
    const preview = `: ${text.slice(0, 15)}…`;
    await waitFor("the footer preview", async () => {
      const button = await find(`${DOCK} button[data-tool-button="notes"]`);
      const shownText = await textOf(button);
      return shownText.startsWith("DU ") && shownText.endsWith(preview);
    });
  });

  it("opens a snapshot and steps newer to Since Last Save and back", async () => {
    await press(`${DOCK} button[data-footer-menu]`);
    await press(`.win__menu button[data-tool-entry="snapshots"]`);
    const panel = `${DOCK} .win__drawer-panel[data-tool="snapshots"]`;
    await shown(panel);
    await find(`${panel} tr[data-snapshot-row]:not([data-snapshot-row="live"])`);
    const rows = await all(`${panel} tr[data-snapshot-row]`);
    expect(await textOf(rows[0] as WebElement)).toBe("Since Last Save");

    // The newest snapshot: its newer state is the current one.
    const newest = (await snapshotsOf(orderId))[0]?._id ?? "";
    await press(`${panel} tr[data-snapshot-row='${newest}']`);
    await find(`${SNAPSHOT} .sw-section-slot`);
    const first = await tags();
    expect(first).toHaveLength(2);
    expect(first[0]).not.toBe("Since Last Save");

    await press(`${SNAPSHOT} button[data-snapshot-step="newer"]`);
    await waitFor("the current state", async () => (await tags())[0] === "Since Last Save");
    expect(await tags()).toEqual(["Since Last Save", "current"]);
    await waitFor("no newer state", async () =>
      Boolean(await (await find(`${SNAPSHOT} button[data-snapshot-step="newer"]`)).getAttribute("disabled")),
    );

    await press(`${SNAPSHOT} button[data-snapshot-step="older"]`);
    await waitFor("the newest snapshot again", async () => (await tags())[0] === first[0]);
    expect(await tags()).toEqual(first);
    await press(`${SNAPSHOT} button.os-btn-hover-close[aria-label="Close"]`);
    await waitFor("the snapshot window closed", async () => (await all(SNAPSHOT)).length === 0);
  });

  it("restores one field from an older snapshot and saves it", async () => {
    if (!statusSnapshot) throw new Error("no snapshot with another status");
    const { id: chosen, status: wanted } = statusSnapshot;
    const panel = `${DOCK} .win__drawer-panel[data-tool="snapshots"]`;
    if ((await all(panel)).length === 0) {
      await press(`${DOCK} button[data-footer-menu]`);
      await press(`.win__menu button[data-tool-entry="snapshots"]`);
      await shown(panel);
    }
    await press(`${panel} tr[data-snapshot-row='${chosen}']`);
    await find(`${SNAPSHOT} .sw-section-slot`);
    const key = "order_status";
    const valueAt = (record: Record<string, unknown>) => record[key];
    await press(`${SNAPSHOT} button[data-restore-field='${key}']`);
    await find(`${DOCK} button[data-save-state="unsaved"]`);
    await waitFor("the restored field no longer offered", async () =>
      (await all(`${SNAPSHOT} button[data-restore-field='${key}']`)).length === 0,
    );
    const before = await post("api/crudFetch", { document_id: orderId, entity: "order" });
    expect(valueAt(before)).not.toEqual(wanted);

    await press(`${DOCK} button[data-save-state="unsaved"]`);
    await find(`${DOCK} button[data-save-state="saved"]`);
    await waitFor("the server holds the restored status", async () => {
      const after = await post("api/crudFetch", { document_id: orderId, entity: "order" });
      return valueAt(after) === wanted;
    });
  });
});
