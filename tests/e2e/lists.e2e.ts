import { describe, expect, it } from "vitest";
import { By, type WebElement } from "selenium-webdriver";

import { signedInJourney } from "./harness";

type Row = Record<string, unknown>;
interface Hit {
  id: string;
  document_title: string;
  document_number: string;
}

// The rows of a standing order: a line added from stock with the item
// selector (first, dashed, no drag handle), one added with "ADD LINE", a
// quantity and a description edited, a card removed and restored, two
// related records added and one of them removed; saved, and the same when
// the order opens again.
describe("the list sections of an order", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  let orderId = "";
  // The order's pane, docked or floating.
  let dock = "";
  let lines = "";
  let related = "";
  let before: Row = {};
  let item: Hit = { id: "", document_title: "", document_number: "" };
  let company: Hit = { id: "", document_title: "", document_number: "" };
  let contact: Hit = { id: "", document_title: "", document_number: "" };
  const description = "Trailer padlocks, keyed alike";

  const post = (path: string, body: unknown) => journey.stack.server.post(path, body, journey.token);
  const fetchOrder = async () => (await post("api/crudFetch", { document_id: orderId, entity: "order" })) as Row;
  const all = (css: string) => journey.driver.findElements(By.css(css));
  const cards = () => all(`${lines} .lc`);
  const saveState = async () => {
    try {
      return await (await find(`${dock} .sw-save`)).getAttribute("data-unsaved");
    } catch {
      return null;
    }
  };
  const valueOf = (element: WebElement) => element.getAttribute("value");
  const classesOf = async (element: WebElement | undefined) =>
    ((await element?.getAttribute("class")) ?? "").split(" ");
  const within = async (element: WebElement | undefined, css: string) => (element ? element.findElements(By.css(css)) : []);

  // Types a query into a list's item selector and picks the hit titled `title`.
  const pick = async (section: string, title: string, query = title) => {
    const input = await find(`${section} .lc-select__search input`);
    await waitFor("the selector ready", async () => (await input.isEnabled()) === true);
    await input.sendKeys(query);
    await waitFor(`a hit for ${title}`, async () => {
      for (const hit of await all(".ac__dropdown li")) {
        if ((await hit.getText()).includes(title)) {
          await hit.click();
          return true;
        }
      }
      return false;
    });
  };

  const showTab = async (label: string) => {
    for (const tab of await all(`${dock} .sw-tabs button`)) {
      if ((await tab.getAttribute("textContent")) === label) {
        await journey.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", tab);
        await tab.click();
      }
    }
    await waitFor(`the ${label} tab`, async () => (await (await find(`${dock} .sw-tabs .is-active`)).getAttribute("textContent")) === label);
  };

  // Opens the order from the top bar's search.
  const openOrder = async (number: string) => {
    const input = await find(".super-srch-input");
    await input.click();
    await input.sendKeys(number);
    await waitFor("the order's hit", async () => {
      for (const hit of await all(".super-srch-results .srch-result")) {
        if ((await hit.getText()).includes(number)) {
          await hit.click();
          return true;
        }
      }
      return false;
    });
    await find(`${lines} .lc`);
  };

  it("opens the smallest standing order with its lines as cards", async () => {
    const found = (await post("api/searchMaster", { q: "Natchez Trace Builders", entity: "order" })).hits as Hit[];
    const orders = await Promise.all(
      found.map(async (hit) => (await post("api/crudFetch", { document_id: hit.id, entity: "order" })) as Row),
    );
    const standing = orders.filter((order) => (order.order_lines as Row[]).length >= 100);
    const smallest = standing.reduce((a, b) =>
      ((a.order_lines as Row[]).length <= (b.order_lines as Row[]).length ? a : b),
    );
    orderId = String(smallest._id);
    before = smallest;
    dock = `:is(.tile-dock[data-document-id='${orderId}'], .win[data-window-id='${orderId}'])`;
    lines = `${dock} .lc-section[data-list=order_lines]`;
    related = `${dock} .lc-section[data-list=order_related]`;
    const items = (await post("api/searchMaster", { q: "*", entity: "item" })).hits as Hit[];
    item = items[0] ?? item;
    const relatedIds = new Set((before.order_related as Row[]).map((row) => row.related_id));
    const companies = (await post("api/searchMaster", { q: "*", entity: "company" })).hits as Hit[];
    company = companies.find((hit) => !relatedIds.has(hit.id)) ?? company;
    const contacts = (await post("api/searchMaster", { q: "*", entity: "contact" })).hits as Hit[];
    contact = contacts.find((hit) => !relatedIds.has(hit.id)) ?? contact;

    await openOrder(String(before.document_number));
    expect(await (await find(`${dock} .sw-tabs .is-active`)).getText()).toBe("Lines");
    expect(await cards()).toHaveLength((before.order_lines as Row[]).length);
    const first = (await cards())[0];
    expect(await within(first, ".lc__handle")).toHaveLength(1);
  });

  it("adds a line from stock first, dashed and without a drag handle", async () => {
    const count = (await cards()).length;
    await pick(lines, item.document_title);
    await waitFor("the new line", async () => (await cards()).length === count + 1);
    const first = (await cards())[0];
    expect(await classesOf(first)).toContain("lc--temp");
    expect(await within(first, ".lc__handle")).toHaveLength(0);
    expect(await within(first, ".lc__plus")).toHaveLength(1);
    const [memo] = await within(first, "input[aria-label=Description]");
    expect(memo && (await valueOf(memo))).toBe(item.document_title);
    expect(await saveState()).toBe("true");
  });

  it("adds a line with ADD LINE last and edits a quantity and a description", async () => {
    const count = (await cards()).length;
    const add = await journey.driver.findElement(By.xpath(`//div[@data-list='order_lines']//button[contains(., 'ADD LINE')]`));
    await add.click();
    await waitFor("the pushed line", async () => (await cards()).length === count + 1);
    const last = (await cards()).at(-1);
    expect(await classesOf(last)).not.toContain("lc--temp");
    const [memo] = await within(last, "input[aria-label=Description]");
    await memo?.sendKeys(description);

    const second = (await cards())[1];
    const [quantity] = await within(second, "input[aria-label=Qty]");
    await journey.driver.executeScript("arguments[0].select()", quantity);
    await quantity?.sendKeys("7");
    await waitFor("the amount follows", async () => {
      const card = (await cards())[1];
      const [amount] = await within(card, ".lc__box--compute");
      const [unitPrice] = await within(card, "input[aria-label='Unit price']");
      const price = Number(unitPrice ? await valueOf(unitPrice) : NaN);
      const expected = `$${(7 * price).toLocaleString("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
      return (await amount?.getAttribute("textContent")) === expected;
    });
  });

  it("removes a card, hiding its body, and restores it", async () => {
    const card = (await cards())[3];
    const [remove] = await within(card, ".lc__remove");
    await remove?.click();
    await waitFor("the card removed", async () => (await classesOf((await cards())[3])).includes("lc--removed"));
    expect(await within((await cards())[3], ".lc__body")).toHaveLength(0);
    const [restore] = await within((await cards())[3], ".lc__remove");
    await restore?.click();
    await waitFor("the card restored", async () => !(await classesOf((await cards())[3])).includes("lc--removed"));
    expect(await within((await cards())[3], ".lc__body")).toHaveLength(1);
  });

  it("adds a company and a contact as related records and removes one of them", async () => {
    await showTab("Related");
    const rows = () => all(`${related} .lc-table tr`);
    const count = (before.order_related as Row[]).length;
    await waitFor("the related table", async () => (await rows()).length === count);
    const entity = await find(`${related} .lc-select__entity`);
    await entity.findElement(By.css("option[value=company]")).click();
    await pick(related, company.document_title, company.document_number);
    await waitFor("the company row", async () => (await rows()).length === count + 1);
    await entity.findElement(By.css("option[value=contact]")).click();
    await pick(related, contact.document_title, contact.document_number);
    await waitFor("the contact row", async () => (await rows()).length === count + 2);
    // The contact came first, the company second: remove the company.
    expect(await (await rows())[1]?.getText()).toContain(company.document_title);
    await (await find(`${related} .lc-table tr:nth-child(2) .lc-table__remove button`)).click();
    await waitFor("one new row left", async () => (await rows()).length === count + 1);
    expect(await (await rows())[0]?.getText()).toContain(contact.document_title);
  });

  it("saves the rows as they are shown", async () => {
    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await saveState()) === "false");
    const stored = await fetchOrder();
    const saved = stored.order_lines as Row[];
    const old = before.order_lines as Row[];
    expect(saved).toHaveLength(old.length + 2);
    expect(saved[0]).toMatchObject({ line_item_id: item.id, line_description: item.document_title, line_quantity: 1 });
    expect(saved.at(-1)).toMatchObject({ line_description: description, line_unit: "each" });
    expect(saved[1]).toMatchObject({ _id: old[0]?._id, line_quantity: 7 });
    expect(saved[3]).toMatchObject({ _id: old[2]?._id, inactive: false });
    for (const row of saved) {
      expect(typeof row._id).toBe("string");
      expect(row).not.toHaveProperty("_tempId");
      expect(row).not.toHaveProperty("temp");
    }
    expect(new Set(saved.map((row) => row._id)).size).toBe(saved.length);
    const relatedRows = stored.order_related as Row[];
    expect(relatedRows.map((row) => row.related_id)).toEqual([
      contact.id,
      ...(before.order_related as Row[]).map((row) => row.related_id),
    ]);
  });

  it("shows exactly that when the order opens again", async () => {
    await (await find(`${dock} [aria-label=Close]`)).click();
    await waitFor("the order closed", async () => (await all(`${dock} .sw-body`)).length === 0);
    await openOrder(String(before.document_number));
    const stored = await fetchOrder();
    const saved = stored.order_lines as Row[];
    await waitFor("every line", async () => (await cards()).length === saved.length);
    const shown = await cards();
    expect(await classesOf(shown[0])).not.toContain("lc--temp");
    expect(await within(shown[0], ".lc__handle")).toHaveLength(1);
    const memo = async (card: WebElement | undefined) => {
      const [input] = await within(card, "input[aria-label=Description]");
      return input ? valueOf(input) : null;
    };
    expect(await memo(shown[0])).toBe(item.document_title);
    expect(await memo(shown.at(-1))).toBe(description);
    const [quantity] = await within(shown[1], "input[aria-label=Qty]");
    expect(quantity && (await valueOf(quantity))).toBe("7");
    await showTab("Related");
    await waitFor("the related rows", async () => (await all(`${related} .lc-table tr`)).length === (stored.order_related as Row[]).length);
    expect(await (await all(`${related} .lc-table tr`))[0]?.getText()).toContain(contact.document_title);
    expect(await saveState()).toBe("false");
  });
});
