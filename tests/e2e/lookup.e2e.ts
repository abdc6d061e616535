import { describe, expect, it } from "vitest";
import { By, Key } from "selenium-webdriver";

import { signedInJourney } from "./harness";

// The lookup view in the real web view against the demo server: choosing a
// lookup from the menu, paging by button and by typed page, a filter with a
// sort and clearing it, and a row refreshed by another client's save.
describe("the lookup view", () => {

  const journey = signedInJourney();
  const { find, waitFor } = journey;

  const all = (css: string) => journey.driver.findElements(By.css(css));
  const pageBox = () => find(".lk-pager__input");
  // The pager is redrawn while a page loads; a box read mid-load counts as not there yet.
  const pageValue = async () => {
    try {
      return await (await pageBox()).getAttribute("value");
    } catch {
      return null;
    }
  };
  // Replaces the page box's text (the box holds at most a few digits) and presses Enter.
  const typePage = async (text: string) =>
    (await pageBox()).sendKeys(Key.END, ...Array<string>(4).fill(Key.BACK_SPACE), text, Key.ENTER);
  const rowIds = async () => Promise.all((await all("tr[data-id]")).map((row) => row.getAttribute("data-id")));
  const filterDark = async () => ((await (await find(".lk-filter-btn")).getAttribute("class")) ?? "").includes("os-bg--dark");

  it("shows the first lookup's rows", async () => {
    await find("[data-testid=lookup-view]");
    await waitFor("25 order rows", async () => (await rowIds()).length === 25);
    expect(await (await find(".lk-pager__pages")).getText()).toBe("101");
  });

  it("chooses the contacts lookup from the menu", async () => {
    const button = await find(".os-menu__button");
    await journey.driver.actions().move({ x: 600, y: 400 }).move({ origin: button }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(".//button[text()='Contacts']"))).click();
    await waitFor("the contacts' columns", async () =>
      (await (await find(".os-data-table thead")).getText()).includes("Next contact"),
    );
    await waitFor("25 contact rows", async () => (await rowIds()).length === 25);
    expect(Number(await (await find(".lk-pager__pages")).getText())).toBeGreaterThanOrEqual(5);
    expect(await pageValue()).toBe("1");
  });

  it("pages forward, and to a typed page", async () => {
    const first = await rowIds();
    await (await find(".lk-pager__forward")).click();
    await waitFor("page 2", async () => (await pageValue()) === "2");
    await waitFor("other rows", async () => (await rowIds())[0] !== first[0]);

    await typePage("5");
    await waitFor("page 5", async () => (await pageValue()) === "5");
    await waitFor("page 5's rows", async () => {
      const ids = await rowIds();
      return ids.length > 0 && !first.includes(ids[0] ?? "");
    });

    await typePage("abc");
    await waitFor("the current page back in the box", async () => (await pageValue()) === "5");
  });

  it("applies a filter with a sort, which darkens the filter button, and clears it", async () => {
    expect(await filterDark()).toBe(false);
    await (await find(".lk-filter-btn")).click();
    const panel = await find(".lk-filter__panel");
    await (await panel.findElement(By.css("#lk-filter-contact_email"))).sendKeys(".example");
    await (await panel.findElement(By.xpath(".//div[contains(@class,'sort-option')][span[text()='Last name']]"))).click();
    const direction = await panel.findElement(By.css(".sort-option__dir"));
    expect(await direction.getText()).toContain("DESC");
    await direction.click();
    expect(await direction.getText()).toContain("ASC");
    await (await panel.findElement(By.css(".lk-filter__apply"))).click();

    await waitFor("a dark filter button", filterDark);
    await waitFor("the first page", async () => (await pageValue()) === "1");
    const names = await Promise.all(
      (await all("tr[data-id] td:nth-child(3)")).map(async (cell) => (await cell.getText()).split(" ").pop() ?? ""),
    );
    expect(names.length).toBe(25);
    expect([...names].sort()).toEqual(names);

    await (await find(".lk-filter-btn")).click();
    await (await find(".lk-filter__clear")).click();
    await waitFor("a plain filter button", async () => !(await filterDark()));
  });

  it("refreshes a row when another client saves its record", async () => {
    await waitFor("rows", async () => (await rowIds()).length > 0);
    const id = (await rowIds())[3] as string;
    const record = await journey.stack.server.post("api/crudFetch", { document_id: id, entity: "contact" }, journey.token);
    expect(record._id).toBe(id);
    const saved = await journey.stack.server.post("api/crudEdit", { document: { _id: id, contact_first_name: "Zephyrine" } }, journey.token);
    expect(saved.document).toMatchObject({ contact_first_name: "Zephyrine" });
    const rowText = () =>
      journey.driver.executeScript<string>(`return document.querySelector("tr[data-id='" + arguments[0] + "']")?.textContent ?? ""`, id);
    await waitFor("the renamed row", async () => (await rowText()).includes(`Zephyrine ${String(record.contact_last_name)}`));
  });
});
