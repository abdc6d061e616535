import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type App, type Display, findWindow, type Geometry, launchApp, sleep, startDisplay, waitFor, xdotool } from "./harness";

// The frameless window resizes from its edges through the window manager,
// with real pointer input, and shows its outline only while it can.
describe("resizing the frameless window from its edges", () => {
  let display: Display;
  let app: App;

  beforeAll(async () => {
    display = await startDisplay({ windowManager: true });
    app = await launchApp({ display });
  });
  afterAll(async () => {
    await app?.close();
    await display?.close();
  });

  const window = () => findWindow(display, "Vantle")!;
  const innerSize = async () =>
    (await app.invoke("plugin:window|inner_size")).value as { width: number; height: number };
  const pageAt = (x: number, y: number) =>
    app.driver.executeScript<{ cursor: string; outline: string | null }>(
      `const [x, y] = arguments;
       const outline = document.querySelector("[data-testid=window-outline]");
       return {
         cursor: getComputedStyle(document.elementFromPoint(x, y)).cursor,
         outline: outline && getComputedStyle(outline).borderTopWidth,
       };`,
      x,
      y,
    );

  // Presses at (x, y) of the screen, moves there by (dx, dy) in steps, and lets go.
  async function drag(x: number, y: number, dx: number, dy: number) {
    xdotool(display, "mousemove", String(x), String(y));
    await sleep(200);
    xdotool(display, "mousedown", "1");
    await sleep(300);
    for (let step = 1; step <= 10; step++) {
      xdotool(display, "mousemove", String(x + (dx * step) / 10), String(y + (dy * step) / 10));
      await sleep(40);
    }
    await sleep(200);
    xdotool(display, "mouseup", "1");
  }

  it("shows the outline and the resize cursors on the page's outer pixels", async () => {
    await waitFor(async () => (await pageAt(1, 1)).outline === "1px");
    const { width, height } = await innerSize();
    const cases: [number, number, string][] = [
      [width - 2, height - 2, "se-resize"],
      [width - 7, height - 7, "se-resize"],
      [2, 2, "nw-resize"],
      [Math.round(width / 2), 3, "n-resize"],
      [width - 3, Math.round(height / 2), "e-resize"],
    ];
    for (const [x, y, cursor] of cases) {
      // The cursor of an edge is set as the pointer moves over it.
      const win = window();
      xdotool(display, "mousemove", String(win.x + x), String(win.y + y));
      await waitFor(async () => (await pageAt(x, y)).cursor === cursor);
    }
  });

  it("grows the window by the distance the bottom-right corner is dragged", async () => {
    const before: Geometry = window();
    const size = await innerSize();
    await drag(before.x + before.width - 3, before.y + before.height - 3, 100, 60);
    await waitFor(async () => {
      const after = await innerSize();
      return after.width === size.width + 100 && after.height === size.height + 60;
    });
    const after = window();
    expect([after.x, after.y, after.width, after.height]).toEqual([
      before.x,
      before.y,
      before.width + 100,
      before.height + 60,
    ]);
  });

  it("keeps the minimum width when the corner is dragged far in", async () => {
    const before = window();
    await drag(before.x + before.width - 3, before.y + before.height - 3, -800, -100);
    await waitFor(async () => (await innerSize()).height < before.height - 50);
    expect((await innerSize()).width).toBeGreaterThanOrEqual(1170);
  });

  it("has no outline and refuses to resize while maximised", async () => {
    await app.invoke("plugin:window|maximize");
    await waitFor(async () => (await app.invoke("plugin:window|is_maximized")).value === true);
    await waitFor(async () => (await pageAt(1, 1)).outline === null);
    const refused = await app.invoke("plugin:window|start_resize_dragging", { edge: "south-east" });
    expect(refused).toEqual({ ok: false, error: expect.stringContaining("maximised") });
    await app.invoke("plugin:window|unmaximize");
    await waitFor(async () => (await pageAt(1, 1)).outline === "1px");
  });
});
