import { describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";

import { findWindow, signedInJourney, sleep, xdotool } from "./harness";

// Cards dragged between open records with real mouse input (xdotool): a line
// card of a docked order onto a floating order switches the target to its
// Lines tab without making it unsaved, and the drop puts a copy of the line
// first, unsaved; the same drop again gives two new rows, each with an id of
// its own once saved; Escape in mid-drag drops nothing; a lot card of a
// warehouse dropped on an order builds a line of that lot.
describe("dragging cards between records", () => {
  const journey = signedInJourney({ windowManager: true });
  const { find, waitFor } = journey;

  const dock = ".tile-dock[data-side=left]";
  const floatOf = (id: string) => `[data-testid=floating-window][data-window-id='${id}']`;
  const handle = "[data-drag-handle]";
  const x = (...args: string[]) => xdotool(journey.stack.display, ...args);
  const script = <T>(body: string, ...args: unknown[]) => journey.driver.executeScript<T>(body, ...args);
  const stored = (entity: string, id: string) =>
    journey.stack.server.post("api/crudFetch", { document_id: id, entity }, journey.token);
  const all = (css: string) => journey.driver.findElements(By.css(css));

  /** Where the page's viewport starts on the screen. */
  let pageOrigin = { x: 0, y: 0 };
  /**
   * A screen point inside the first element of `css` (within `pane`) that no
   * other window covers; `handle` points at the first such card handle. Each
   * candidate is scrolled to the top, middle and bottom of its pane (a floating
   * window may cover any of them) and looked at after the next frame: cards
   * off screen skip their rendering until a frame has drawn them.
   */
  async function pointIn(css: string): Promise<{ x: number; y: number; index: number }> {
    const point = await journey.driver.executeAsyncScript<{ x: number; y: number; index: number } | null>(
      `const done = arguments[arguments.length - 1];
       const elements = Array.from(document.querySelectorAll(arguments[0]));
       const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
       (async () => {
         for (const [index, element] of elements.entries()) for (const block of ["start", "center", "end"]) {
           element.scrollIntoView({ block });
           await frame();
           const r = element.getBoundingClientRect();
           for (let fy = 0.5; fy < 1; fy += 0.1) for (let fx = 0.5; fx > 0; fx -= 0.1) {
             const px = r.left + r.width * fx, py = r.top + r.height * fy;
             const hit = document.elementFromPoint(px, py);
             if (hit && (hit === element || element.contains(hit))) return { x: px, y: py, index };
           }
         }
         return null;
       })().then(done, () => done(null));`,
      css,
    );
    if (point === null) throw new Error(`no uncovered point of ${css}`);
    return { x: Math.round(pageOrigin.x + point.x), y: Math.round(pageOrigin.y + point.y), index: point.index };
  }
  async function glide(start: { x: number; y: number }, end: { x: number; y: number }) {
    for (let i = 1; i <= 20; i++) {
      const t = i / 20;
      x("mousemove", String(Math.round(start.x + (end.x - start.x) * t)), String(Math.round(start.y + (end.y - start.y) * t)));
      await sleep(25);
    }
  }
  /**
   * Presses the card's handle, moves onto the target, runs `whileOver`, then
   * releases (after Escape when asked); gives the position of the card dragged
   * among those of `from`.
   */
  async function dragCard(
    from: string,
    onto: string,
    options: { whileOver?: () => Promise<void>; escape?: boolean } = {},
  ) {
    const start = await pointIn(from);
    const end = await pointIn(onto);
    x("mousemove", String(start.x), String(start.y));
    await sleep(100);
    x("mousedown", "1");
    await glide(start, end);
    await sleep(200);
    await options.whileOver?.();
    if (options.escape) x("key", "Escape");
    x("mouseup", "1");
    await waitFor("the drag over", async () => (await all(".lot-drag-ghost")).length === 0);
    return start.index;
  }

  const unsaved = (pane: string) =>
    script<string | null>(
      `const pane = document.querySelector(arguments[0]);
       const button = pane && pane.querySelector("[data-save-state], .sw-save");
       if (!button) return null;
       const state = button.getAttribute("data-save-state");
       return state ? String(state === "unsaved") : button.getAttribute("data-unsaved");`,
      pane,
    );
  /** The pane's save state: "saving", "unsaved" or "saved". */
  const saveState = (pane: string) =>
    script<string | null>(
      `return document.querySelector(arguments[0] + " [data-save-state]")?.getAttribute("data-save-state") ?? null`,
      pane,
    );
  async function save(pane: string) {
    await waitFor("unsaved changes", async () => (await unsaved(pane)) === "true");
    await (await find(`${pane} [data-save-state], ${pane} .sw-save`)).click();
    // "saving" is not unsaved either: wait for the server's answer.
    await waitFor("the saved state", async () => (await saveState(pane)) === "saved");
  }
  const activeTab = (pane: string) =>
    script<string | null>(`return document.querySelector(arguments[0] + " .sw-tabs .is-active")?.textContent.trim() ?? null`, pane);
  const chooseTab = async (pane: string, label: string) => {
    await script(
      `Array.from(document.querySelectorAll(arguments[0] + " .sw-tabs button")).find((b) => b.textContent.trim() === arguments[1]).click();`,
      pane,
      label,
    );
    await waitFor(`the ${label} tab`, async () => (await activeTab(pane)) === label);
  };
  /** The classes of the cards of an order's Lines list, in their order. */
  const cardClasses = (pane: string) =>
    script<string[]>(
      `return Array.from(document.querySelectorAll(arguments[0] + " .lc-section[data-list=order_lines] .lc-list .lc")).map((c) => c.className);`,
      pane,
    );
  const marked = () => script<number>(`return document.querySelectorAll("[data-drop-hover]").length`);

  let sourceId = "";
  let targetId = "";
  let target = "";
  let sourceLines: Record<string, unknown>[] = [];
  let dragged = -1;
  let targetLinesBefore = 0;

  it("opens a docked order and a floating one", async () => {
    await script(`localStorage.setItem("os_dock_capacity", "1")`);
    await journey.driver.navigate().refresh();
    await find("tr[data-id]");
    const ids = await Promise.all((await all("tr[data-id]")).map(async (row) => (await row.getAttribute("data-id")) ?? ""));
    for (const id of ids) {
      const lines = (await stored("order", id)).order_lines;
      if (!Array.isArray(lines)) continue;
      if (sourceId === "" && lines.length > 0 && lines.length < 60) {
        sourceId = id;
        sourceLines = lines as Record<string, unknown>[];
      } else if (targetId === "" && lines.length < 60) {
        targetId = id;
        targetLinesBefore = lines.length;
      }
    }
    expect(sourceId).not.toBe("");
    expect(targetId).not.toBe("");
    target = floatOf(targetId);
    await (await find(`tr[data-id='${sourceId}'] td:nth-child(2)`)).click();
    await find(`${dock}[data-document-id='${sourceId}'] .lc ${handle}`);
    await (await find(`tr[data-id='${targetId}'] td:nth-child(2)`)).click();
    await find(`${target} .sw-section-slot`);

    const app = findWindow(journey.stack.display, "Vantle");
    if (!app) throw new Error("no app window");
    x("windowactivate", "--sync", app.id);
    await script(`window.__seen = null;
      window.addEventListener("mousemove", (e) => { window.__seen = { x: e.clientX, y: e.clientY }; });`);
    const probe = { x: app.x + 40, y: app.y + app.height - 40 };
    x("mousemove", String(probe.x), String(probe.y));
    await waitFor("the pointer seen", async () => (await script("return window.__seen")) !== null);
    const seen = await script<{ x: number; y: number }>("return window.__seen");
    pageOrigin = { x: probe.x - seen.x, y: probe.y - seen.y };
    await chooseTab(target, "Crew");
    expect(await unsaved(target)).toBe("false");
  });

  it("switches the target to Lines on hover without making it unsaved, and the drop puts the line first, unsaved", async () => {
    dragged = await dragCard(`${dock} .lc ${handle}`, target, {
      whileOver: async () => {
        await waitFor("the target marked", async () =>
          (await script<string | null>(`return document.querySelector(arguments[0]).getAttribute("data-drop-hover")`, target)) === "true",
        );
        await waitFor("the Lines tab", async () => (await activeTab(target)) === "Lines");
        expect(await unsaved(target)).toBe("false");
        // Nothing else is marked, the source least of all.
        expect(await marked()).toBe(1);
      },
    });
    await waitFor("the dropped line", async () => ((await cardClasses(target))[0] ?? "").includes("lc--temp"));
    expect(await unsaved(target)).toBe("true");
    expect(await marked()).toBe(0);
  });

  it("drops the same line again: two new rows, each with an id of its own once saved", async () => {
    expect(await dragCard(`${dock} .lc ${handle}`, target)).toBe(dragged);
    await waitFor("two dropped lines", async () =>
      (await cardClasses(target)).filter((name) => name.includes("lc--temp")).length === 2,
    );
    await save(target);
    const lines = (await stored("order", targetId)).order_lines as Record<string, unknown>[];
    expect(lines).toHaveLength(targetLinesBefore + 2);
    const [first, second] = lines;
    const sourceLine = sourceLines[dragged] ?? {};
    for (const line of [first, second]) {
      expect(line?.line_sku).toBe(sourceLine.line_sku);
      expect(line?._id).toEqual(expect.any(String));
      expect(line?._id).not.toBe(sourceLine._id);
    }
    expect(first?._id).not.toBe(second?._id);
    // The source keeps its line.
    const source = (await stored("order", sourceId)).order_lines as Record<string, unknown>[];
    expect(source.map((line) => line._id)).toEqual(sourceLines.map((line) => line._id));
  });

  it("drops nothing when Escape ends the drag", async () => {
    const before = (await cardClasses(target)).length;
    dragged = await dragCard(`${dock} .lc ${handle}`, target, {
      whileOver: async () => {
        await waitFor("the target marked", async () => (await marked()) === 1);
      },
      escape: true,
    });
    await sleep(300);
    expect(await cardClasses(target)).toHaveLength(before);
    expect(await unsaved(target)).toBe("false");
    expect(await marked()).toBe(0);
  });

  it("builds a line from a warehouse lot dropped on an order", async () => {
    await (await find(`${target} [aria-label=Close]`)).click();
    await waitFor("the target closed", async () => (await all(target)).length === 0);
    // The first seeded warehouse, by its number.
    await (await find(".super-srch-input")).sendKeys("L-W01");
    const hit = await journey.driver.wait(async () => {
      for (const candidate of await all(".super-srch-results .srch-result")) {
        const text = ((await candidate.getAttribute("textContent")) ?? "").replace(/<\/?mark>/g, "");
        if (text.includes("L-W01")) return candidate;
      }
      return null;
    }, 15000, "the warehouse's hit");
    await hit?.click();
    const warehouse = "[data-testid=floating-window][data-kind=location]";
    await find(`${warehouse} .sw-section-slot`);
    const warehouseId = (await (await find(warehouse)).getAttribute("data-window-id")) ?? "";
    await chooseTab(warehouse, "Lots");
    await find(`${warehouse} .lc ${handle}`);
    const sourcePane = `${dock}[data-document-id='${sourceId}']`;
    await dragCard(`${warehouse} .lc ${handle}`, sourcePane);
    await waitFor("the built line", async () => ((await cardClasses(sourcePane))[0] ?? "").includes("lc--temp"));
    await save(sourcePane);

    const lots = (await stored("location", warehouseId)).location_lots as Record<string, unknown>[];
    const [line] = (await stored("order", sourceId)).order_lines as Record<string, unknown>[];
    expect(line?.line_quantity).toBe(1);
    expect(line?.line_source_location).toBe(warehouseId);
    expect(lots.map((lot) => lot.lot_code)).toContain(line?.line_lot_code);
    expect(line?._id).toEqual(expect.any(String));
  });
});
