import { describe, expect, it } from "vitest";
import { By, Key, type WebElement } from "selenium-webdriver";

import { signedInJourney } from "./harness";

type Ref = { _id: string; document_title: string };

// Autocomplete fields in the real web view against the demo server: in an
// order the user picks a company, then a billing contact that the search
// limits to that company's billing contacts; the saved choices come back when
// the order opens again. The orders lookup filters by a company picked the
// same way, and the overlay shows it again when it reopens.
describe("autocomplete fields", () => {
  let orderId = "";
  let company: Ref;
  let contact: Ref;

  const journey = signedInJourney();
  const { find, waitFor } = journey;

  const dock = ".tile-dock[data-side=left]";
  const fetchRecord = (entity: string, id: string) =>
    journey.stack.server.post("api/crudFetch", { document_id: id, entity }, journey.token);
  const inputValue = (css: string) =>
    journey.driver.executeScript<string | null>(`return document.querySelector(arguments[0])?.value ?? null`, css);
  const saveState = async () => {
    try {
      return await (await find(`${dock} .sw-save`)).getAttribute("data-unsaved");
    } catch {
      return null;
    }
  };

  /** Types `text` over the box's whole text, as a user who selected it all. */
  const typeOver = async (input: WebElement, text: string) => {
    await input.click();
    await journey.driver.executeScript("arguments[0].select()", input);
    await input.sendKeys(text);
  };
  /**
   * Replaces the box's text with `text` and presses the first option whose
   * title holds `title`. (The demo server's entity-scoped search can answer a
   * record with another record's texts; the record stored is checked by id.)
   */
  const choose = async (input: WebElement, text: string, title: string) => {
    await typeOver(input, text);
    const option = await journey.driver.wait(
      async () => {
        for (const candidate of await journey.driver.findElements(By.css(".ac__dropdown .ac__option"))) {
          try {
            if ((await candidate.findElement(By.css(".ac__title")).getText()).includes(title)) return candidate;
          } catch {
            // the list was redrawn under us: look again
          }
        }
        return null;
      },
      15000,
      `an option for ${title}`,
    );
    if (!option) throw new Error(`no option for ${title}`);
    await option.click();
    await waitFor("the list closed", async () => (await journey.driver.findElements(By.css(".ac__dropdown"))).length === 0);
  };

  it("chooses a company, then a billing contact of that company, and saves them", async () => {
    const row = await find("tr[data-id]");
    orderId = (await row.getAttribute("data-id")) ?? "";
    const order = await fetchRecord("order", orderId);
    const current = (order.order_company as Ref | undefined)?._id;
    // A billing contact of another company than the order's.
    const billing = await journey.stack.server.post("api/searchMaster", { q: "*", entity: "contact", tags: ["billing"] }, journey.token);
    let found: { contact: Ref; company: Ref } | null = null;
    for (const hit of billing.hits as Ref[]) {
      const record = await fetchRecord("contact", hit._id);
      const owner = record.contact_company as Ref | undefined;
      if (owner && owner._id !== current && owner.document_title !== "") {
        found = { contact: { _id: hit._id, document_title: String(record.document_title) }, company: owner };
        break;
      }
    }
    if (!found) throw new Error("the seed has no billing contact of another company");
    ({ contact, company } = found);

    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    const companyBox = await find(`${dock} [data-field=order_company] input`);
    await choose(companyBox, company.document_title, company.document_title);
    await waitFor("the company in its box", async () => (await companyBox.getAttribute("value")) === company.document_title);
    expect(await saveState()).toBe("true");

    // Emptied, the box lists the chosen company's billing contacts.
    const contactBox = await find(`${dock} [data-field=order_billing_contact] input`);
    expect(await contactBox.isEnabled()).toBe(true);
    await typeOver(contactBox, Key.BACK_SPACE);
    const scoped = await journey.stack.server.post(
      "api/searchMaster",
      { q: "*", entity: "contact", parentId: company._id, tags: ["billing"] },
      journey.token,
    );
    const expected = (scoped.hits as Ref[]).map((hit) => hit.document_title);
    expect(expected).toContain(contact.document_title);
    await waitFor("the company's billing contacts", async () => {
      try {
        const titles = await journey.driver.findElements(By.css(".ac__dropdown .ac__title"));
        const shown = await Promise.all(titles.map((title) => title.getText()));
        return JSON.stringify(shown) === JSON.stringify(expected);
      } catch {
        return false;
      }
    });
    await choose(contactBox, contact.document_title, contact.document_title);
    await waitFor("the contact in its box", async () => (await contactBox.getAttribute("value")) === contact.document_title);

    await (await find(`${dock} .sw-save`)).click();
    await waitFor("the saved state", async () => (await saveState()) === "false");
    const stored = await fetchRecord("order", orderId);
    expect((stored.order_company as Ref)._id).toBe(company._id);
    expect((stored.order_billing_contact as Ref)._id).toBe(contact._id);
  });

  it("shows the saved company and contact when the order opens again", async () => {
    await (await find(`${dock} [aria-label=Close]`)).click();
    await waitFor("an empty dock", async () => (await journey.driver.findElements(By.css(`${dock} .sw-body`))).length === 0);
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${dock} [data-field=order_billing_contact] input`);
    await waitFor(
      "the saved company and contact",
      async () =>
        (await inputValue(`${dock} [data-field=order_company] input`)) === company.document_title &&
        (await inputValue(`${dock} [data-field=order_billing_contact] input`)) === contact.document_title,
    );
    expect(await saveState()).toBe("false");
  });

  it("filters orders by a company and shows it when the overlay reopens", async () => {
    await (await find(".lk-filter-btn")).click();
    const box = await find("#lk-filter-order_company");
    await choose(box, company.document_title, company.document_title);
    await (await find(".lk-filter__apply")).click();
    await waitFor("only the company's orders", async () => {
      const rows = await journey.driver.executeScript<[string | null, string][]>(
        `return [...document.querySelectorAll("tr[data-id]")].map((row) => [row.getAttribute("data-id"), row.textContent])`,
      );
      return (
        rows.some(([id]) => id === orderId) && rows.every(([, text]) => text.includes(company.document_title))
      );
    });
    await (await find(".lk-filter-btn")).click();
    await waitFor(
      "the applied company in the reopened overlay",
      async () => (await inputValue("#lk-filter-order_company")) === company.document_title,
    );
  });
});
