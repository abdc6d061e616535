import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, Key, type WebDriver, type WebElement } from "selenium-webdriver";

import { type App, DEMO_USER, launchApp, type Stack, startStack } from "./harness";

// Dates in an order and in the orders' filter, with the app started in two
// machine zones far apart: a date-only due date and an ordered date with its
// time are picked, saved and read back the same; a date range filter keeps
// the whole of both days and shows them when the overlay opens again.

/** The wall clock of an instant in a zone: its day ("YYYY-MM-DD") and "HH:MM". */
function wallClock(iso: string, zone: string): { day: string; time: string } {
  const parts = Object.fromEntries(
    new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
    })
      .formatToParts(new Date(iso))
      .map((part) => [part.type, part.value]),
  );
  return { day: `${parts.year}-${parts.month}-${parts.day}`, time: `${parts.hour}:${parts.minute}` };
}

const MONTHS = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];

describe("dates in an order and the orders' filter", () => {
  // Each zone gets its own display and demo server: one app at a time per session.
  describe.each(["Pacific/Auckland", "America/Los_Angeles"])("with the app under TZ=%s", (tz) => {
    let stack: Stack;
    let app: App;
    let driver: WebDriver;
    let token: string;
    let orderId = "";
    let dueText = "";
    let orderedText = "";
    let orderedDay = "";

    beforeAll(async () => {
      stack = await startStack();
      app = await launchApp({
        display: stack.display,
        env: { VANTLE_LOCAL_CLIENT_API: stack.server.url, VANTLE_INITIAL_ENV: "local", TZ: tz },
      });
      await (await app.find("input[name=email]", 30000)).sendKeys(DEMO_USER.email);
      await (await app.find("input[name=password]")).sendKeys(DEMO_USER.password);
      await (await app.find("button.auth-btn")).click();
      await app.find("[data-testid=signed-in]", 15000);
      driver = app.driver;
      token = await stack.server.signIn();
    });
    afterAll(async () => {
      await app?.close();
      await stack?.close();
    });

    const find = (css: string) => app.find(css, 15000);
    const waitFor = (what: string, check: () => Promise<boolean>) => driver.wait(check, 15000, what);
    const dock = ".tile-dock[data-side=left]";
    // The element's text as the page holds it (the driver reads a button's text as empty).
    const text = async (css: string) => (await (await find(css)).getAttribute("textContent")) ?? "";
    const saveState = async () => {
      try {
        return await (await find(`${dock} .sw-save`)).getAttribute("data-unsaved");
      } catch {
        return null;
      }
    };
    const openOrder = async () => {
      await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
      await find(`${dock} [data-field=order_due_date] .dp__trigger`);
    };
    /** The shown month's day cell (not an outside day) with that number, in the open pop-over. */
    const dayButton = async (date: number): Promise<WebElement> => {
      await find(".dp__popover .dp__day");
      const cells = await driver.findElements(By.css(".dp__popover .dp__day:not(.dp__day--outside)"));
      for (const cell of cells) {
        if ((await cell.getText()) === String(date)) return cell.findElement(By.css("button"));
      }
      throw new Error(`no day ${date} in the shown month`);
    };
    const caption = () => text(".dp__popover .dp__caption");
    /** Steps the open calendar to the month of a "YYYY-MM-DD" day. */
    const showMonth = async (day: string) => {
      const want = `${MONTHS[Number(day.slice(5, 7)) - 1]} ${day.slice(0, 4)}`;
      for (let step = 0; step < 36 && !(await caption()).includes(want); step += 1) {
        const [name, year] = (await caption()).split(" ");
        const shown = Number(year) * 12 + MONTHS.indexOf(name ?? "");
        const wanted = Number(day.slice(0, 4)) * 12 + Number(day.slice(5, 7)) - 1;
        await (await find(wanted < shown ? ".dp__nav-btn--prev" : ".dp__nav-btn--next")).click();
      }
      expect(await caption()).toContain(want);
    };
    const choose = async (css: string, value: string) => {
      await (await find(`.dp__popover ${css} option[value='${value}']`)).click();
    };

    it("runs the page in the machine zone it was started with", async () => {
      expect(await driver.executeScript("return Intl.DateTimeFormat().resolvedOptions().timeZone")).toBe(tz);
    });

    it("sets the due date and the ordered date and time in the picker, and saves them", async () => {
      const row = await find("tr[data-id]");
      orderId = (await row.getAttribute("data-id")) ?? "";
      await openOrder();

      // The due date: a date-only pick closes the pop-over.
      await (await find(`${dock} [data-field=order_due_date] .dp__trigger`)).click();
      await find(".dp__popover");
      const dueSelected = await driver.findElements(By.css(".dp__popover .dp__day--sel"));
      const dueDate = dueSelected.length > 0 && (await dueSelected[0]!.getText()) === "12" ? 13 : 12;
      await (await dayButton(dueDate)).click();
      await waitFor("the due date's pop-over closed", async () =>
        (await driver.findElements(By.css(".dp__popover"))).length === 0,
      );
      dueText = await text(`${dock} [data-field=order_due_date] .dp__trigger`);
      expect(dueText).toMatch(new RegExp(`^\\d{2}/${dueDate}/\\d{4}$`));

      // The ordered date with its time, in the time row's zone (Central time by default).
      await (await find(`${dock} [data-field=order_date] .dp__trigger`)).click();
      await find(".dp__popover .dp__time");
      expect(await text(".dp__popover .dp__zone")).toBe("CT");
      const orderedSelected = await driver.findElements(By.css(".dp__popover .dp__day--sel"));
      const orderedDate = orderedSelected.length > 0 && (await orderedSelected[0]!.getText()) === "10" ? 11 : 10;
      await (await dayButton(orderedDate)).click();
      await choose(".dp__hour", "11");
      await choose(".dp__minute", "45");
      if ((await text(".dp__popover .dp__ampm")) === "AM") await (await find(".dp__popover .dp__ampm")).click();
      await waitFor("11:45 PM in the time row", async () => (await text(".dp__popover .dp__ampm")) === "PM");
      await (await find(".dp__popover .dp__ampm")).sendKeys(Key.ESCAPE);
      await waitFor("the ordered date's pop-over closed", async () =>
        (await driver.findElements(By.css(".dp__popover"))).length === 0,
      );
      orderedText = await text(`${dock} [data-field=order_date] .dp__trigger`);
      expect(orderedText).toMatch(new RegExp(`^\\d+/${orderedDate}  11:45 PM CT$`));

      await waitFor("the dates marked unsaved", async () => (await saveState()) === "true");
      await (await find(`${dock} .sw-save`)).click();
      await waitFor("the saved state", async () => (await saveState()) === "false");

      const stored = await stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, token);
      // The due date is 12:00 in the machine's zone on the picked day.
      const due = wallClock(String(stored.order_due_date), tz);
      expect(due.time).toBe("12:00");
      expect(`${due.day.slice(5, 7)}/${due.day.slice(8, 10)}/${due.day.slice(0, 4)}`).toBe(dueText);
      // The ordered time is 11:45 PM Central time on the picked day.
      const ordered = wallClock(String(stored.order_date), "America/Chicago");
      expect(ordered.time).toBe("23:45");
      expect(`${Number(ordered.day.slice(5, 7))}/${Number(ordered.day.slice(8, 10))}`).toBe(
        orderedText.split("  ")[0],
      );
      orderedDay = wallClock(String(stored.order_date), tz).day;
    });

    it("shows the same values when the order opens again", async () => {
      await (await find(`${dock} [aria-label=Close]`)).click();
      await waitFor("an empty dock", async () => (await driver.findElements(By.css(`${dock} .sw-body`))).length === 0);
      await openOrder();
      expect(await text(`${dock} [data-field=order_due_date] .dp__trigger`)).toBe(dueText);
      expect(await text(`${dock} [data-field=order_date] .dp__trigger`)).toBe(orderedText);
    });

    it("picks a day from the keyboard and gives the focus back on Escape", async () => {
      const due = `${dock} [data-field=order_due_date] .dp__trigger`;
      const popoverGone = async () => (await driver.findElements(By.css(".dp__popover"))).length === 0;
      const dayAfter = (shown: string, days: number) => {
        const [month, date, year] = shown.split("/").map(Number);
        const next = new Date(Date.UTC(year ?? 0, (month ?? 1) - 1, (date ?? 1) + days));
        const pad = (n: number) => String(n).padStart(2, "0");
        return `${pad(next.getUTCMonth() + 1)}/${pad(next.getUTCDate())}/${next.getUTCFullYear()}`;
      };
      const keys = (...typed: string[]) => driver.actions().sendKeys(...typed).perform();

      // Enter opens with the focus on the marked day; an arrow moves it, Enter picks.
      await (await find(due)).sendKeys(Key.ENTER);
      await find(".dp__popover .dp__day--sel");
      await keys(Key.ARROW_DOWN);
      await keys(Key.ENTER);
      await waitFor("the pop-over closed after the pick", popoverGone);
      expect(await text(due)).toBe(dayAfter(dueText, 7));
      await waitFor("the change marked unsaved", async () => (await saveState()) === "true");

      // Space opens too; Escape closes and the trigger has the focus again.
      await keys(" ");
      await find(".dp__popover");
      await keys(Key.ESCAPE);
      await waitFor("the pop-over closed on Escape", popoverGone);
      const focused = await driver.executeScript<boolean>(
        "return document.activeElement === document.querySelector(arguments[0])",
        due,
      );
      expect(focused).toBe(true);

      // Back to the saved day: nothing is left unsaved.
      await keys(Key.ENTER);
      await find(".dp__popover .dp__day--sel");
      await keys(Key.ARROW_UP);
      await keys(Key.ENTER);
      await waitFor("the pop-over closed", popoverGone);
      expect(await text(due)).toBe(dueText);
      await waitFor("nothing unsaved", async () => (await saveState()) === "false");
      await (await find(`${dock} [aria-label=Close]`)).click();
      await waitFor("an empty dock", async () => (await driver.findElements(By.css(`${dock} .sw-body`))).length === 0);
    });

    it("filters orders by a date range and shows both days when the overlay opens again", async () => {
      // The range is the local day the order was placed on, in this machine's zone.
      const slashed = `${orderedDay.slice(5, 7)}/${orderedDay.slice(8, 10)}/${orderedDay.slice(0, 4)}`;
      const pickRangeEnd = async (end: "from" | "to") => {
        await (await find(`.lk-filter__panel [aria-label='Ordered ${end}']`)).click();
        await find(".dp__popover");
        await showMonth(orderedDay);
        await (await dayButton(Number(orderedDay.slice(8, 10)))).click();
        await waitFor("the pop-over closed", async () => (await driver.findElements(By.css(".dp__popover"))).length === 0);
        expect(await text(`.lk-filter__panel [aria-label='Ordered ${end}']`)).toBe(slashed);
      };

      await (await find(".lk-filter-btn")).click();
      await find(".lk-filter__panel");
      await pickRangeEnd("from");
      await pickRangeEnd("to");
      await (await find(".lk-filter__apply")).click();
      // The filtered page: the order is there and every row shows that day.
      const shortDay = `${MONTHS[Number(orderedDay.slice(5, 7)) - 1]?.slice(0, 3) ?? ""} ${Number(orderedDay.slice(8, 10))}`;
      await waitFor("only rows of that day", async () => {
        try {
          const rows = await driver.findElements(By.css("tr[data-id]"));
          const texts = await Promise.all(rows.map((row) => row.getAttribute("textContent")));
          const ids = await Promise.all(rows.map((row) => row.getAttribute("data-id")));
          return ids.includes(orderId) && texts.every((line) => (line ?? "").includes(shortDay));
        } catch {
          return false; // the rows were redrawn while read
        }
      });
      // Every row was placed on that local day.
      const ids = await Promise.all(
        (await driver.findElements(By.css("tr[data-id]"))).map((row) => row.getAttribute("data-id")),
      );
      for (const id of ids) {
        const order = await stack.server.post("api/crudFetch", { document_id: id, entity: "order" }, token);
        expect(wallClock(String(order.order_date), tz).day).toBe(orderedDay);
      }

      await (await find(".lk-filter-btn")).click();
      expect(await text(".lk-filter__panel [aria-label='Ordered from']")).toBe(slashed);
      expect(await text(".lk-filter__panel [aria-label='Ordered to']")).toBe(slashed);
      await (await find(".lk-filter__clear")).click();
      await waitFor("the overlay closed", async () => (await driver.findElements(By.css(".lk-filter__panel"))).length === 0);
    });
  });
});
