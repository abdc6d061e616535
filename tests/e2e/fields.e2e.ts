import { existsSync, readFileSync, rmSync } from "node:fs";
import { afterAll, describe, expect, it } from "vitest";
import { By, Key } from "selenium-webdriver";

import { fakeBrowser, signedInJourney } from "./harness";

// The field editors on seeded records: a company's services (a multiple
// select, by keyboard) and website, a staff member's toggle, an item's unit
// price (a money field, with text that is not yet a number), each saved and
// seen again when the record reopens; a location whose photos hold an address
// the app never loads shows a box in its place and keeps the other photo.
describe("the field editors", () => {
  const browser = fakeBrowser();
  const opened = () => (existsSync(browser.log) ? readFileSync(browser.log, "utf8").trim().split("\n") : []);

  const journey = signedInJourney({ env: browser.env });
  afterAll(async () => {
    rmSync(browser.dir, { recursive: true, force: true });
  });
  const { find, waitFor } = journey;

  const dock = ".tile-dock[data-side=left]";
  const all = (css: string) => journey.driver.findElements(By.css(css));
  const texts = async (css: string) => Promise.all((await all(css)).map((element) => element.getText()));
  const stored = (entity: string, id: string) =>
    journey.stack.server.post("api/crudFetch", { document_id: id, entity }, journey.token);
  const saveState = () =>
    journey.driver.executeScript<string | null>(
      `return document.querySelector(arguments[0])?.getAttribute("data-unsaved") ?? null`,
      `${dock} .sw-save`,
    );
  const inputValue = (css: string) =>
    journey.driver.executeScript<string | null>(`return document.querySelector(arguments[0])?.value ?? null`, css);

  /** Chooses a lookup of the menu and waits for its rows. */
  async function chooseLookup(title: string) {
    const button = await find(".os-menu__button");
    await journey.driver.actions().move({ x: 600, y: 400 }).move({ origin: button }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(`.//button[text()='${title}']`))).click();
    await waitFor(`the ${title} lookup`, async () => (await (await find(".os-menu__button")).getText()) === title);
    await waitFor(`${title} rows`, async () => (await all("tr[data-id]")).length > 0);
  }
  /** Opens a row's record in the left dock and waits for its field. */
  async function openRow(id: string, field: string) {
    await (await find(`tr[data-id='${id}'] td:nth-child(2)`)).click();
    await find(`${dock} [data-field=${field}]`);
  }
  async function closeDock() {
    await (await find(`${dock} [aria-label=Close]`)).click();
    await waitFor("an empty dock", async () => (await all(`${dock} .sw-body`)).length === 0);
  }
  async function save() {
    await waitFor("unsaved changes", async () => (await saveState()) === "true");
    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await saveState()) === "false");
  }
  const firstRowId = async () => (await (await find("tr[data-id]")).getAttribute("data-id")) ?? "";

  let companyId = "";
  let services: string[] = [];

  it("edits a company's services from the keyboard and its website, and saves them", async () => {
    await chooseLookup("Companies");
    companyId = await firstRowId();
    const before = await stored("company", companyId);
    const had = Array.isArray(before.company_services) ? (before.company_services as string[]) : [];
    await openRow(companyId, "company_services");

    const trigger = await find(`${dock} [data-field=company_services] .sf__trigger`);
    await trigger.click();
    const labels = await texts(".sf__popover .os-popover-option .sf__option-label");
    expect(labels.length).toBeGreaterThan(1);
    // Escape closes the list and leaves the focus on the trigger.
    await trigger.sendKeys(Key.ESCAPE);
    await waitFor("the list closed", async () => (await all(".sf__popover .os-popover-option")).length === 0);
    expect(await journey.driver.executeScript("return document.activeElement?.classList.contains('sf__trigger')")).toBe(true);

    // Enter opens, the arrows move, Enter picks (the list stays open for more), Escape closes.
    await trigger.sendKeys(Key.ENTER);
    await find(".sf__popover .os-popover-option");
    await trigger.sendKeys(Key.ARROW_DOWN, Key.ENTER);
    await trigger.sendKeys(Key.ARROW_DOWN, Key.ENTER);
    expect((await all(".sf__popover .os-popover-option")).length).toBe(labels.length);
    await trigger.sendKeys(Key.ESCAPE);
    const picked = await texts(`${dock} [data-field=company_services] .sf__tag`);
    expect(picked).not.toEqual([]);

    const website = await find(`${dock} [data-field=company_website] input`);
    expect(await website.getAttribute("placeholder")).toBe("https://");
    await journey.driver.executeScript("arguments[0].select()", website);
    await website.sendKeys(Key.BACK_SPACE, "fields.example.org");
    await find(`${dock} [data-field=company_website] [title='Open in browser']`);
    await save();

    const after = await stored("company", companyId);
    services = after.company_services as string[];
    expect(services).not.toEqual(had);
    expect(services).toHaveLength(picked.length);
    expect(after.company_website).toBe("fields.example.org");
  });

  it("shows the saved services and website when the company opens again", async () => {
    const tags = await texts(`${dock} [data-field=company_services] .sf__tag`);
    await closeDock();
    await openRow(companyId, "company_services");
    await waitFor("the saved tags", async () => {
      const shown = await texts(`${dock} [data-field=company_services] .sf__tag`);
      return JSON.stringify(shown) === JSON.stringify(tags);
    });
    expect(await inputValue(`${dock} [data-field=company_website] input`)).toBe("fields.example.org");
    expect(await saveState()).toBe("false");
    // The address without a scheme opens in the system browser with https:// in front.
    await (await find(`${dock} [data-field=company_website] [title='Open in browser']`)).click();
    await waitFor("the browser opened", async () => opened().includes("https://fields.example.org"));
    await closeDock();
  });

  it("switches a staff member's toggle, saves it and shows it again", async () => {
    await chooseLookup("Staff");
    const staffId = await firstRowId();
    const was = (await stored("staff", staffId)).staff_active === true;
    await openRow(staffId, "staff_active");
    const toggle = await find(`${dock} [data-field=staff_active] .wt-toggle`);
    expect(await toggle.getAttribute("data-win-action")).toBe("true");
    await toggle.click();
    await save();
    expect((await stored("staff", staffId)).staff_active).toBe(!was);
    await closeDock();
    await openRow(staffId, "staff_active");
    const isOn = async () =>
      ((await (await find(`${dock} [data-field=staff_active] .wt-toggle`)).getAttribute("class")) ?? "").includes(
        "wt-toggle--on",
      );
    await waitFor("the saved toggle", async () => (await isOn()) === !was);
    await closeDock();
  });

  it("takes a number only once it is one, shows the stored value again on leaving, and saves it", async () => {
    await chooseLookup("Items");
    const itemId = await firstRowId();
    await openRow(itemId, "item_unit_price");
    const price = await find(`${dock} [data-field=item_unit_price] input`);
    const storedPrice = String((await stored("item", itemId)).item_unit_price);
    const invalid = async () => ((await price.getAttribute("class")) ?? "").includes("sw-input--invalid");

    // A text that is not yet a number ("12.5e") shows as typed, marked, and changes nothing.
    await price.sendKeys(Key.END, "e");
    expect(await inputValue(`${dock} [data-field=item_unit_price] input`)).toBe(`${storedPrice}e`);
    expect(await invalid()).toBe(true);
    expect(await saveState()).toBe("false");
    await (await find(`${dock} [data-field=item_memo] input`)).click();
    await waitFor("the stored price again", async () => (await inputValue(`${dock} [data-field=item_unit_price] input`)) === storedPrice);
    expect(await invalid()).toBe(false);

    await journey.driver.executeScript("arguments[0].select()", price);
    await price.sendKeys(Key.BACK_SPACE, "12.5");
    await save();
    expect((await stored("item", itemId)).item_unit_price).toBe(12.5);
    await closeDock();
    await openRow(itemId, "item_unit_price");
    await waitFor("the saved price", async () => (await inputValue(`${dock} [data-field=item_unit_price] input`)) === "12.5");
    await closeDock();
  });

  it("shows a box in place of an image address it does not load, and the other photo", async () => {
    await chooseLookup("Locations");
    const locationId = await firstRowId();
    const current = await stored("location", locationId);
    delete current.box_config;
    const photos = ["javascript:alert(1)", "images/site-1.svg"];
    await journey.stack.server.post("api/crudEdit", { document: { ...current, location_photos: photos } }, journey.token);

    await openRow(locationId, "location_photos");
    await waitFor("both photos", async () => (await all(`${dock} [data-field=location_photos] .sw-images > *`)).length === 2);
    const shown = await all(`${dock} [data-field=location_photos] .sw-images > *`);
    expect(await shown[0]?.getTagName()).toBe("div");
    expect(await shown[0]?.getText()).toBe("unsupported image address");
    expect(await shown[1]?.getTagName()).toBe("img");
    expect(await shown[1]?.getAttribute("src")).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/images\/site-1\.svg$/);
    expect(await shown[1]?.getAttribute("alt")).toBe("Photo 2");
  });
});
