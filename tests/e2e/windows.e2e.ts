import { describe, expect, it } from "vitest";
import { By, Origin, type WebDriver, type WebElement } from "selenium-webdriver";

import { signedInJourney } from "./harness";

// Records opened without a free dock float over the lookup: the window shows
// the record's title, moves by its header, minimises to the bottom bar and
// comes back, survives a restart minimised, and clips into a dock. It opens
// clear of the lookup's pager, and keeps the place it was moved to through
// minimise, restore and the restart.
describe("floating windows", () => {
  let recordTitle = "";
  let moved: { x: number; y: number; width: number; height: number } | undefined;

  const journey = signedInJourney();
  const { find, waitFor } = journey;

  const all = (css: string) => journey.driver.findElements(By.css(css));
  // The text as the page holds it (WebDriver's visible-text rules skip the floating layer's text).
  const textOf = async (element: WebElement) =>
    String(await journey.driver.executeScript("return arguments[0].textContent.trim()", element));
  // WebDriver's element moves and clicks refuse the floating layer's elements
  // (they count as out of view), so the pointer goes by window coordinates.
  const centreOf = async (element: WebElement) => {
    const rect = await element.getRect();
    return { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) };
  };
  const clickAt = async (element: WebElement) => {
    await journey.driver.actions().move({ origin: Origin.VIEWPORT, ...(await centreOf(element)) }).click().perform();
  };
  const windowCount = async () => (await all("[data-testid=floating-window]")).length;
  const restart = async (stored: Record<string, string>) => {
    await journey.driver.executeScript((entries: [string, string][]) => {
      for (const [key, value] of entries) localStorage.setItem(key, value);
    }, Object.entries(stored));
    await journey.driver.navigate().refresh();
    await find("[data-testid=lookup-view]");
  };

  it("opens a chosen row in a floating window when no dock is offered", async () => {
    await find("tr[data-id]");
    await restart({ os_dock_capacity: "0" });

    const row = await find("tr[data-id]");
    const number = await journey.driver.executeScript<string>(
      "return arguments[0].querySelector('td:nth-child(3)').textContent.trim()",
      row,
    );
    await (await find("tr[data-id] td:nth-child(2)")).click();
    const win = await find("[data-testid=floating-window]");
    // The title names the record once it is loaded (the entity until then).
    await find("[data-testid=floating-window] .win__body .sw-section-slot");
    const winTitle = await textOf(await win.findElement(By.css(".win__title")));
    expect(number).not.toBe("");
    expect(winTitle).toContain(number);
    recordTitle = winTitle;
    expect(await win.findElements(By.css("[data-clip]"))).toHaveLength(0);
    const box = await win.getRect();
    const pager = await (await find(".lk-pager")).getRect();
    const covers =
      box.x < pager.x + pager.width &&
      pager.x < box.x + box.width &&
      box.y < pager.y + pager.height &&
      pager.y < box.y + box.height;
    expect(covers).toBe(false);
    await waitFor("the row marked open", async () =>
      ((await (await find("tr[data-id]")).getAttribute("class")) ?? "").includes("os-data-table__row--active"),
    );
  });

  it("moves by its header but never above the top bar", async () => {
    const win = await find("[data-testid=floating-window]");
    const before = await win.getRect();
    const grip = await centreOf(await win.findElement(By.css(".win__header .win__spacer")));
    await journey.driver
      .actions()
      .move({ origin: Origin.VIEWPORT, ...grip })
      .press()
      .move({ origin: Origin.POINTER, x: 40, y: 5 - grip.y })
      .release()
      .perform();
    const after = await win.getRect();
    expect(after.x).toBe(before.x + 40);
    expect(after.y).toBe(60);
    moved = after;
  });

  it("minimises to a restore button in the bottom bar and comes back", async () => {
    const win = await find("[data-testid=floating-window]");
    const title = await textOf(await win.findElement(By.css(".win__title")));
    await clickAt(await win.findElement(By.css(".win__title")));
    await waitFor("the window gone", async () => (await windowCount()) === 0);
    const restore = await find(".bar__restore");
    expect(await textOf(restore)).toBe(title);
    await restore.click();
    await waitFor("the window back", async () => (await windowCount()) === 1);
    expect(await all(".bar__restore")).toHaveLength(0);
    expect(await (await find("[data-testid=floating-window]")).getRect()).toEqual(moved);
  });

  it("comes back minimised after a restart and clips into the dock", async () => {
    await restart({ os_dock_capacity: "1" });
    expect(await windowCount()).toBe(0);
    await (await find(".bar__restore")).click();
    const win = await find("[data-testid=floating-window]");
    expect(await win.getRect()).toEqual(moved);
    const clip = await win.findElement(By.css("[data-clip=left]"));
    expect(await textOf(clip)).toBe("clip to dock");
    await clickAt(clip);
    await waitFor("the window docked", async () => (await windowCount()) === 0);
    // The dock draws its title anew once the record is there: read the one shown now.
    await waitFor(
      "the docked title",
      async () =>
        (await textOf(await find(".tile-dock[data-side=left] .tile-dock__title")).catch(() => "")) === recordTitle,
    );
  });
});
