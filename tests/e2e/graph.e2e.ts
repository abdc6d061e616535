import { describe, expect, it } from "vitest";
import { By, Origin, type WebElement } from "selenium-webdriver";

import { signedInJourney } from "./harness";

// The graph tool of an order in the left dock: the footer's tools menu opens
// it on its group tables; "Diagram" loads the diagram (and its layout
// libraries, which the app had not loaded until then) and a click on a
// record's node opens that record.
describe("the relationship graph", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  const pane = ".tile-pane.tile-dock[data-side=left][data-document-id]";
  const drawer = `${pane} .win__drawer-panel[data-tool=graph]`;
  const all = (css: string) => journey.driver.findElements(By.css(css));
  // Overlays fade in: wait until one is fully shown before reading or clicking it.
  const shown = async (css: string) => {
    const element = await find(css);
    await waitFor(`${css} faded in`, async () => (await element.getCssValue("opacity")) === "1");
    return element;
  };
  const clickAt = async (x: number, y: number) => {
    await journey.driver.actions().move({ origin: Origin.VIEWPORT, x: Math.round(x), y: Math.round(y) }).click().perform();
  };
  const clickElement = async (element: WebElement) => {
    const rect = await element.getRect();
    await clickAt(rect.x + rect.width / 2, rect.y + rect.height / 2);
  };
  // Whether the page has asked for a lazily loaded chunk: the build's loader
  // adds a module preload of each chunk (and its imports) when it first imports
  // it (the web view keeps no resource timing for the app's own scheme).
  const chunkRequested = (name: string) =>
    journey.driver.executeScript<boolean>(
      "return [...document.querySelectorAll('link[rel=modulepreload]')].some((link) => link.getAttribute('href').includes('/' + arguments[0] + '-'))",
      name,
    );
  const diagramLoaded = () => chunkRequested("GraphDiagram");
  let orderId = "";

  it("opens an order in the left dock, with the diagram's code not loaded", async () => {
    await (await find("tr[data-id] td:nth-child(2)")).click();
    await find(`${pane} .sw-section-slot`);
    orderId = String(await (await find(pane)).getAttribute("data-document-id"));
    expect(orderId).not.toBe("");
    // The signed-in tree is such a chunk, asked for at sign-in.
    expect(await chunkRequested("SignedInTree")).toBe(true);
    expect(await diagramLoaded()).toBe(false);
  });

  it("opens the graph from the footer's tools menu on its group tables", async () => {
    await clickElement(await find(`${pane} .tile-pane__footer button[data-footer-menu]`));
    const entry = await shown(`${pane} .win__menu.win__menu--up button[data-tool-entry=graph]`);
    expect(await entry.getText()).toBe("Graph");
    await clickElement(entry);
    await shown(drawer);
    await waitFor("the group tables", async () => (await all(`${drawer} .graph-tool__table`)).length > 0);
    const header = await find(`${drawer} .win__drawer-header .os-tag`);
    expect(await header.getText()).toBe("Graph");
    expect(await diagramLoaded()).toBe(false);
  });

  it("loads the diagram's code only when Diagram is chosen", async () => {
    await clickElement(await find(`${drawer} [data-graph-view=diagram]`));
    await find(`${drawer} [data-testid=graph-diagram] canvas`);
    await waitFor("the diagram's code fetched", diagramLoaded);
    expect(await all(`${drawer} .graph-tool__table`)).toHaveLength(0);
  });

  it("opens the record of a clicked node", async () => {
    // A record node clear of the others, in the diagram's own coordinates (cytoscape keeps its instance on its container).
    const target = await journey.driver.executeScript<{ id: string; x: number; y: number } | null>(`
      const container = document.querySelector(arguments[0] + " .graph-diagram__canvas");
      const cy = container && container._cyreg && container._cyreg.cy;
      if (!cy) return null;
      const box = container.getBoundingClientRect();
      const nodes = cy.nodes().map((node) => ({ node, at: node.renderedPosition() }));
      for (const { node, at } of nodes) {
        if (node.data("kind") !== "record" || node.data("recordId") === arguments[1]) continue;
        if (at.x < 20 || at.y < 40 || at.x > box.width - 20 || at.y > box.height - 20) continue;
        const alone = nodes.every((other) => other.node === node || Math.hypot(other.at.x - at.x, other.at.y - at.y) > 16);
        if (alone) return { id: node.data("recordId"), x: box.left + at.x, y: box.top + at.y };
      }
      return null;`,
      drawer,
      orderId,
    );
    expect(target).not.toBeNull();
    if (!target) return;
    await clickAt(target.x, target.y);
    // A dock pane or a floating window (a record's window carries its id) shows it.
    await waitFor("the node's record open in a pane", async () =>
      (await all(`[data-document-id="${target.id}"], [data-testid=floating-window][data-window-id="${target.id}"]`)).length > 0,
    );
  });
});
