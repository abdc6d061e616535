import { describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";

import { DEMO_USER, signedInJourney } from "./harness";
import { generateSeed } from "../../server/src/seed/generate";

// The zones lookup in its tree style: the lookup menu switches between the
// table and the tree; a card enters its zone (the trail grows), "ADD ZONE"
// makes a zone under the current one, and a rename saved by another user
// reloads the tree on its own.
describe("the zone tree", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  const all = (css: string) => journey.driver.findElements(By.css(css));
  const textOf = async (css: string) =>
    String(
      await journey.driver.executeScript(
        "return document.querySelector(arguments[0])?.textContent.trim() ?? ''",
        css,
      ),
    );
  const cardTitles = async () =>
    journey.driver.executeScript<string[]>(
      "return [...document.querySelectorAll('.zone-tree [data-zone-id] .zone-tree__title')].map((e) => e.textContent)",
    );
  const chooseView = async (label: string) => {
    await (await find("button[aria-label='Lookup menu']")).click();
    const panel = await find(".lk-menu__panel");
    await (await panel.findElement(By.xpath(`.//button[text()='${label}']`))).click();
  };
  let region = { id: "", title: "" };
  let added = "";

  it("switches the zones lookup from the table to the tree", async () => {
    await find("[data-testid=lookup-view]");
    const button = await find(".os-menu__button");
    await journey.driver.actions().move({ x: 600, y: 400 }).move({ origin: button }).perform();
    const menu = await find(".os-menu__panel");
    await (await menu.findElement(By.xpath(".//button[text()='Zones']"))).click();
    // Zones offer the tree first; go through the table so the switch is seen both ways.
    await find("[data-testid=zone-tree]");
    await chooseView("Table");
    await waitFor("the zones' table", async () => (await all("tr[data-id]")).length > 0);
    expect(await all("[data-testid=zone-tree]")).toHaveLength(0);
    await chooseView("Tree");
    await find("[data-testid=zone-tree]");
    await waitFor("the top-level zones", async () => (await cardTitles()).length > 0);
    expect(await textOf(".zone-tree__trail")).toBe("ALL ZONES");
    expect(await textOf(".zone-tree__cards")).not.toContain("Loading…");
  });

  it("enters a region: the trail names it and its zones show", async () => {
    const card = await find(".zone-tree [data-zone-id]");
    region = {
      id: String(await card.getAttribute("data-zone-id")),
      title: (await cardTitles())[0] ?? "",
    };
    const top = await cardTitles();
    await card.click();
    await waitFor("the trail naming the region", async () =>
      (await textOf(".zone-tree__trail")).includes(region.title),
    );
    await waitFor("the region's level", async () => {
      const titles = await cardTitles();
      const loading = (await textOf(".zone-tree__cards")).includes("Loading…");
      return !loading && JSON.stringify(titles) !== JSON.stringify(top);
    });
    // The last trail entry is the current zone and cannot be clicked.
    const last = await find(`[data-zone-crumb="${region.id}"]`);
    expect(await last.getAttribute("disabled")).not.toBeNull();
  });

  it("adds a zone under the region, which the tree shows once saved", async () => {
    await (await find("[data-zone-add]")).click();
    const pane = ".tile-dock[data-side=left][data-document-id]";
    await waitFor("the new zone in the left dock", async () => (await all(`${pane} [data-field=zone_title] input`)).length > 0);
    const id = String(await (await find(pane)).getAttribute("data-document-id"));
    const stored = await journey.stack.server.post("api/crudFetch", { document_id: id, entity: "zone" }, journey.token);
    expect(stored.zone_parent).toMatchObject({ _id: region.id });
    added = `Zone ${Date.now() % 100000}`;
    await (await find(`${pane} [data-field=zone_title] input`)).sendKeys(added);
    await (await find(`${pane} .sw-save, ${pane} button[data-save-state]`)).click();
    await waitFor("the added zone among the region's cards", async () => (await cardTitles()).includes(added));
    await waitFor("the added zone's card marked as the left dock's", async () =>
      (await textOf(".zone-tree .tile-card--active .zone-tree__title")) === added,
    );
  });

  it("reloads the level when another user renames one of its zones", async () => {
    const other = generateSeed({ demoEmail: DEMO_USER.email }).users[1];
    if (!other) throw new Error("the seed has a second user");
    const auth = await journey.stack.server.post("api/auth", { email: other.email, password: DEMO_USER.password });
    const token = String(auth.accessToken);
    const target = String(await (await find(".zone-tree [data-zone-id]")).getAttribute("data-zone-id"));
    const renamed = `Renamed ${Date.now() % 100000}`;
    const answer = await journey.stack.server.post(
      "api/crudEdit",
      { entity: "zone", document: { _id: target, zone_title: renamed } },
      token,
    );
    expect(answer.document).toBeDefined();
    await waitFor("the renamed zone in the tree", async () => (await cardTitles()).includes(renamed));
    expect(await textOf(".zone-tree__trail")).toContain(region.title);
  });

  it("goes back to the top from ALL ZONES", async () => {
    await (await find('[data-zone-crumb="all"]')).click();
    await waitFor("the top level again", async () => (await cardTitles()).includes(region.title));
    expect(await textOf(".zone-tree__trail")).toBe("ALL ZONES");
  });
});
