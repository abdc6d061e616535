import { describe, expect, it } from "vitest";
import { By, Origin, type WebElement } from "selenium-webdriver";

import { findWindow, signedInJourney, sleep, xdotool } from "./harness";
import { grabScreen } from "./screen";

// The locations lookup shown as a map, in the real web view against the demo
// server's thousands of locations: clusters with their counts and the badge;
// a cluster's click zooms in; switching to the table and back shows the
// first view again; a dot of a location without a company opens the
// location (docked on the left) and draws it highlighted, a dot of a
// company's location opens the company. The highlight is read from the X
// display's pixels (a WebDriver screenshot stalls while the map draws).

const CENTRE = [-86.8689, 35.9251] as const;
const FIRST_ZOOM = 10;
// The docked location's fill (`loc-active-layer`), and how near a pixel must come to it.
const ACTIVE_FILL = [0x25, 0x63, 0xeb] as const;
const NEAR = 24;

interface Location {
  _id: string;
  location_loc: { coordinates: [number, number] };
  location_company?: string;
}

// Web Mercator at the renderer's 512-pixel world: a point's offset in pixels
// from the map's centre at `zoom`.
const mercatorX = (lng: number) => (lng + 180) / 360;
const mercatorY = (lat: number) => (1 - Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360)) / Math.PI) / 2;
const fromMercatorY = (y: number) => (360 / Math.PI) * Math.atan(Math.exp((1 - 2 * y) * Math.PI)) - 90;
const offsetAt = (zoom: number, [lng, lat]: readonly [number, number]) => {
  const world = 512 * 2 ** zoom;
  return {
    dx: (mercatorX(lng) - mercatorX(CENTRE[0])) * world,
    dy: (mercatorY(lat) - mercatorY(CENTRE[1])) * world,
  };
};

describe("the location map", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  let firstCount = 0;

  const all = (css: string) => journey.driver.findElements(By.css(css));
  const textOf = async (element: WebElement) =>
    String(await journey.driver.executeScript("return arguments[0].textContent.trim()", element));
  const badgeCount = async () => {
    const badges = await all(".tile-map-badge");
    const text = badges[0] ? await textOf(badges[0]) : "";
    const found = /^(\d+) locations?$/.exec(text);
    return found ? Number(found[1]) : null;
  };
  // The count once the map is still and loaded (a load starts 300 ms after the last move).
  const settledCount = async (what: string, check: (count: number) => boolean = () => true) => {
    let count: number | null = null;
    await waitFor(what, async () => {
      count = await badgeCount();
      return count !== null && check(count);
    });
    await new Promise((done) => setTimeout(done, 700));
    count = await badgeCount();
    if (count === null || !check(count)) return settledCount(what, check);
    return count;
  };
  const clickAt = async (x: number, y: number) => {
    await journey.driver
      .actions()
      .move({ origin: Origin.VIEWPORT, x: Math.round(x), y: Math.round(y) })
      .click()
      .perform();
  };
  const canvasCentre = async () => {
    const rect = await (await find(".tile-map__canvas")).getRect();
    return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2, width: rect.width, height: rect.height };
  };
  // Where the page's top-left corner lies on the X screen: a real pointer move
  // to a known point of the screen, read back in the page's coordinates.
  const viewportOnScreen = async () => {
    await journey.driver.executeScript(
      `window.addEventListener("mousemove", (e) => { window.__pointer = { x: e.clientX, y: e.clientY }; });`,
    );
    const win = findWindow(journey.stack.display, "Vantle");
    if (!win) throw new Error("no app window on the display");
    // A move only reaches the page when the pointer was elsewhere, so try a few points.
    for (let step = 0; step < 4; step++) {
      const at = { x: win.x + 40 + step * 7, y: win.y + win.height - 40 };
      await journey.driver.executeScript("window.__pointer = null");
      xdotool(journey.stack.display, "mousemove", String(at.x), String(at.y));
      for (let tries = 0; tries < 15; tries++) {
        await sleep(100);
        const seen = await journey.driver.executeScript<{ x: number; y: number } | null>("return window.__pointer");
        if (seen) return { x: at.x - seen.x, y: at.y - seen.y };
      }
    }
    throw new Error("the page saw no pointer move");
  };
  // Pixels of the active fill within 15 px of a point of the page.
  const activePixels = (origin: { x: number; y: number }, at: { x: number; y: number }) => {
    const box = { x: origin.x + at.x - 15, y: origin.y + at.y - 15, width: 31, height: 31 };
    const raster = grabScreen(journey.stack.display, box);
    let count = 0;
    for (let y = 0; y < raster.height; y++) {
      for (let x = 0; x < raster.width; x++) {
        const pixel = raster.at(x, y);
        if (pixel.every((value, i) => Math.abs(value - (ACTIVE_FILL[i] ?? 0)) <= NEAR)) count++;
      }
    }
    return count;
  };
  const showAsMap = async () => {
    await (await find('button[aria-label="Lookup menu"]')).click();
    await (await find(".lk-menu__panel")).findElement(By.xpath(".//button[text()='Map']")).then((b) => b.click());
    await find(".tile-map canvas.maplibregl-canvas");
  };

  it("shows the locations lookup as a map with clusters and the count of locations", async () => {
    const button = await find(".os-menu__button");
    await journey.driver.actions().move({ x: 600, y: 400 }).move({ origin: button }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(".//button[text()='Locations']"))).click();
    await waitFor("the locations' rows", async () => (await all("tr[data-id]")).length > 0);
    await showAsMap();
    firstCount = await settledCount("the count of locations", (count) => count > 100);
    await waitFor("cluster counts", async () => (await all(".tile-map__cluster-count")).length > 0);
    const counts = await Promise.all((await all(".tile-map__cluster-count")).map(textOf));
    expect(counts.every((text) => /^\d+$/.test(text) && Number(text) >= 2)).toBe(true);
  });

  it("zooms into a cluster when it is clicked", async () => {
    // The labels are redrawn with every frame, so the biggest is found and measured in one go.
    const rect = await journey.driver.executeScript<{ x: number; y: number } | null>(`
      let biggest = null;
      for (const label of document.querySelectorAll(".tile-map__cluster-count"))
        if (!biggest || Number(label.textContent) > Number(biggest.textContent)) biggest = label;
      if (!biggest) return null;
      const r = biggest.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`);
    if (!rect) throw new Error("no cluster to click");
    await clickAt(rect.x, rect.y);
    // A smaller area in view holds fewer locations.
    const zoomed = await settledCount("fewer locations in view", (count) => count < firstCount);
    expect(zoomed).toBeGreaterThan(0);
  });

  it("shows the first view again after switching to the table and back", async () => {
    await (await find('button[aria-label="View style"]')).click();
    await (await find('button[data-view-style="table_view"]')).click();
    await waitFor("the table", async () => (await all("tr[data-id]")).length > 0);
    expect(await all(".tile-map")).toHaveLength(0);
    await showAsMap();
    expect(await settledCount("the first view's count", (count) => count === firstCount)).toBe(firstCount);
  });

  it("opens a location from its dot and docks it; a company's location opens the company", async () => {
    const centre = await canvasCentre();
    // Dots that stand alone in the middle of the map.
    const body = await journey.stack.server.post(
      "api/getLocationsByBounds",
      { bounds: { sw: [CENTRE[0] - 1, CENTRE[1] - 1], ne: [CENTRE[0] + 1, CENTRE[1] + 1] } },
      journey.token,
    );
    const locations = (body.locations as Location[]).filter((l) => Array.isArray(l.location_loc?.coordinates));
    let zoom = FIRST_ZOOM;
    let own: { location: Location; dx: number; dy: number } | undefined;
    let owned: typeof own;
    // Up to zoom 14 a dot stands alone when no other location lies within half
    // again the cluster radius; above it nothing is clustered and the click
    // only needs room.
    for (; zoom <= 16; zoom++) {
      const room = zoom <= 14 ? 60 : 20;
      own = owned = undefined;
      const placed = locations.map((location) => ({ location, ...offsetAt(zoom, location.location_loc.coordinates) }));
      for (const dot of placed) {
        if (Math.abs(dot.dx) > centre.width / 2 - 70 || Math.abs(dot.dy) > centre.height / 2 - 80) continue;
        const alone = placed.every((other) => other === dot || Math.hypot(other.dx - dot.dx, other.dy - dot.dy) > room);
        if (!alone) continue;
        if (dot.location.location_company === undefined) own ??= dot;
        else owned ??= dot;
      }
      if (own && owned) break;
    }
    if (!own || !owned) throw new Error("no lone dots near the centre up to zoom 16");
    for (let z = FIRST_ZOOM; z < zoom; z++) {
      const before = await badgeCount();
      await (await find(".maplibregl-ctrl-zoom-in")).click();
      await settledCount(`zoom ${String(z + 1)}`, (count) => count !== before || count < 5);
    }
    await settledCount("the map at rest");

    const ownDot = { x: centre.x + own.dx, y: centre.y + own.dy };
    const origin = await viewportOnScreen();
    expect(activePixels(origin, ownDot)).toBe(0);
    await clickAt(ownDot.x, ownDot.y);
    await find(`.tile-pane.tile-dock[data-side="left"][data-document-id="${own.location._id}"]`);
    // A disc of the active fill is drawn over the dot (radius 7 px: about 150 pixels).
    await waitFor("the docked location's dot drawn highlighted", async () => activePixels(origin, ownDot) > 60);

    await clickAt(centre.x + owned.dx, centre.y + owned.dy);
    await find(`.tile-pane[data-document-id="${String(owned.location.location_company)}"]`);
    expect(await all(`.tile-pane[data-document-id="${owned.location._id}"]`)).toHaveLength(0);
  }, 180_000);
});
