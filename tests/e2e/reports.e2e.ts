// Reports on the real executable against the demo server: the order register
// from the orders lookup's menu runs its long table over several pages with
// the header row on each and every row drawn; its export through the real
// save panel has one PDF page per report page, taken from that window only
// while a second report window is open; an order's sheet from its header menu
// keeps ticks that were saved, asks before closing with unsaved ones (Cancel
// keeps the window and its tick, Confirm closes it and saves nothing), and a
// cancelled save panel writes nothing and says nothing.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, describe, expect, it } from "vitest";

import { answerSavePanel, findWindow, signedInJourney, sleep } from "./harness";

const WINDOW = "[data-testid=floating-window]";
const REGISTER = `${WINDOW}[data-window-id='report-order_register-']`;
const SUMMARY = `${WINDOW}[data-window-id='report-sales_summary-']`;
const DOCK = ".tile-dock[data-side=left]";

describe("reports", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  const all = (css: string) => journey.driver.findElements(By.css(css));
  const script = <T>(code: string, ...args: unknown[]) => journey.driver.executeScript<T>(code, ...args);
  const folder = mkdtempSync(join(tmpdir(), "vantle-reports-"));
  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  async function chooseLookup(title: string) {
    const button = await find(".os-menu__button");
    await journey.driver.actions().move({ x: 600, y: 400 }).move({ origin: button }).perform();
    const panel = await find(".os-menu__panel");
    await (await panel.findElement(By.xpath(`.//button[text()='${title}']`))).click();
    await waitFor(`the ${title} lookup`, async () => (await (await find(".os-menu__button")).getText()) === title);
    await waitFor(`${title} rows`, async () => (await all("tr[data-id]")).length > 0);
  }
  async function openFromLookupMenu(label: string) {
    await (await find("button[aria-label='Lookup menu']")).click();
    const panel = await find(".lk-menu__panel");
    await (await panel.findElement(By.xpath(`.//button[text()='${label}']`))).click();
  }
  const pageCount = (win: string) =>
    script<number>("return document.querySelectorAll(arguments[0] + ' .report-page').length", win);
  const exportName = async (reportName: string, documentId: string | null) => {
    const answer = await journey.stack.server.post(
      "api/reportFetch",
      { report_name: reportName, document_id: documentId },
      journey.token,
    );
    return String((answer.report as { report_export_name: string }).report_export_name);
  };
  const click = async (css: string) => {
    const element = await find(css);
    await script("arguments[0].scrollIntoView({ block: 'center' })", element);
    await element.click();
  };

  let registerPages = 0;

  it("opens the order register from the lookup menu and runs its table over pages, a header row on each", async () => {
    await chooseLookup("Orders");
    await openFromLookupMenu("Order register");
    await find(`${REGISTER} .report-page`);
    await waitFor("the register's pages", async () => (await pageCount(REGISTER)) >= 20);
    registerPages = await pageCount(REGISTER);
    const layout = await script<{ slices: number; headers: number; rows: string[]; overflowing: number }>(
      `const pages = [...document.querySelectorAll(arguments[0] + ' .report-page')];
       const slices = pages.flatMap((p) => [...p.querySelectorAll('[data-block-id=lines]')]);
       return {
         slices: slices.length,
         headers: slices.filter((s) => s.querySelector('thead th')).length,
         rows: slices.flatMap((s) => [...s.querySelectorAll('tbody tr')].map((r) => r.cells[0].textContent)),
         overflowing: pages.filter((p) => {
           const c = p.querySelector('.report-page__content');
           return c.scrollHeight > c.clientHeight + 1;
         }).length,
       };`,
      REGISTER,
    );
    expect(layout.slices).toBeGreaterThan(3);
    expect(layout.headers).toBe(layout.slices);
    // Every line is drawn once, in order of its number, and no page cuts anything off.
    const register = await journey.stack.server.post(
      "api/reportFetch",
      { report_name: "order_register", document_id: null },
      journey.token,
    );
    const lines = (register.report as { sections: { id?: string; rows?: { number: string }[] }[] }).sections.find(
      (s) => s.id === "lines",
    )?.rows;
    expect(layout.rows).toHaveLength(lines?.length ?? -1);
    expect(layout.rows).toEqual([...layout.rows].sort());
    expect(layout.overflowing).toBe(0);
  });

  it("exports the register's own pages through the save panel while a second report is open", async () => {
    await openFromLookupMenu("Sales summary");
    await find(`${SUMMARY} .report-page`);
    const name = `${await exportName("order_register", null)}.pdf`;
    await click(`${REGISTER} button[data-report-export]`);
    await waitFor("Exporting…", async () => (await (await find(`${REGISTER} button[data-report-export]`)).getText()) === "Exporting…");
    // Every page is rendered before the panel shows.
    await journey.driver.wait(() => findWindow(journey.stack.display, `Export ${name}`) !== null, 120000, "the save panel");
    await answerSavePanel(journey.stack.display, `Export ${name}`, { folder });
    const file = join(folder, name.replace(/[/\\:*?"<>|]/g, "-"));
    await journey.driver.wait(async () => existsSync(file) && (await (await find(`${REGISTER} button[data-report-export]`)).getText()) === "Export", 120000, "the written PDF");
    const info = execFileSync("pdfinfo", [file]).toString();
    expect(Number(/^Pages:\s+(\d+)/m.exec(info)?.[1])).toBe(registerPages);
    expect(await all(".os-toast--error")).toHaveLength(0);
  }, 300000);

  async function openOrderSheet(orderId: string) {
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${DOCK}[data-document-id='${orderId}'] .sw-section-slot`);
    await click(`${DOCK} button[data-header-menu]`);
    const entry = await find(".win__menu [data-menu-type=menu_report]");
    expect(await entry.getText()).toBe("Order sheet");
    await entry.click();
  }
  const tickTexts = (sheet: string) =>
    script<string[]>(
      "return [...document.querySelectorAll(arguments[0] + ' .report-page .report-shop-table__tick')].map((c) => c.textContent)",
      sheet,
    );

  it("ticks an order sheet's cells, saves them, and finds them ticked when opened again", async () => {
    for (const win of [REGISTER, SUMMARY]) await click(`${win} button.os-btn-hover-close[aria-label=Close]`);
    const orderId = String(await (await find("tr[data-id]")).getAttribute("data-id"));
    await openOrderSheet(orderId);
    const sheet = `${WINDOW}[data-window-id='report-order_sheet-${orderId}']`;
    await find(`${sheet} .report-page .report-shop-table__tick`);
    expect(await find(`${sheet} .report-qr img[alt='QR Code']`)).toBeTruthy();
    const ticks = await all(`${sheet} .report-page .report-shop-table__tick`);
    expect(ticks.length).toBeGreaterThanOrEqual(3);
    await ticks[0]?.click();
    await ticks[1]?.click();
    await find(`${sheet} button[data-save-state=unsaved]`);
    expect((await tickTexts(sheet)).slice(0, 2)).toEqual(["X", "X"]);
    await click(`${sheet} button[data-save-state=unsaved]`);
    await find(`${sheet} button[data-save-state=saved]`);
    await click(`${sheet} button.os-btn-hover-close[aria-label=Close]`);
    await waitFor("the sheet closed", async () => (await all(sheet)).length === 0);

    await openOrderSheet(orderId);
    await find(`${sheet} .report-page .report-shop-table__tick`);
    await waitFor("the saved ticks", async () => (await tickTexts(sheet)).slice(0, 3).join(",") === "X,X,");

    // An unsaved tick makes closing ask; cancelling keeps the window.
    await (await all(`${sheet} .report-page .report-shop-table__tick`))[2]?.click();
    await click(`${sheet} button.os-btn-hover-close[aria-label=Close]`);
    const question = await find(`${sheet} .win__toast`);
    expect(await question.getText()).toContain("Close without saving?");
    await (await question.findElement(By.xpath(".//button[text()='Cancel']"))).click();
    expect(await all(sheet)).toHaveLength(1);
  }, 120000);

  it("keeps an unsaved tick on Cancel, and on Confirm closes without saving it; the title shows whole", async () => {
    const sheet = `${WINDOW}[data-kind=report]`;
    const windowId = String(await (await find(sheet)).getAttribute("data-window-id"));
    const orderId = windowId.replace("report-order_sheet-", "");
    const own = `${WINDOW}[data-window-id='${windowId}']`;
    const ticks = async () => (await tickTexts(own)).slice(0, 3).join(",");
    // The window the last journey left: two saved ticks and one unsaved, kept by Cancel.
    expect(await ticks()).toBe("X,X,X");
    await find(`${own} button[data-save-state=unsaved]`);
    const stored = async () => {
      const answer = await journey.stack.server.post(
        "api/reportFetch",
        { report_name: "order_sheet", document_id: orderId },
        journey.token,
      );
      return answer.reportDoc;
    };
    const before = JSON.stringify(await stored());

    // Cancel once more keeps the window, its tick and its unsaved state.
    await click(`${own} button.os-btn-hover-close[aria-label=Close]`);
    const asked = await find(`${own} .win__toast`);
    expect(await asked.getText()).toContain("Close without saving?");
    await (await asked.findElement(By.xpath(".//button[text()='Cancel']"))).click();
    await waitFor("the question gone", async () => (await all(`${own} .win__toast`)).length === 0);
    expect(await ticks()).toBe("X,X,X");
    expect(await all(`${own} button[data-save-state=unsaved]`)).toHaveLength(1);

    // Confirm closes it without saving.
    await click(`${own} button.os-btn-hover-close[aria-label=Close]`);
    const question = await find(`${own} .win__toast`);
    await (await question.findElement(By.xpath(".//button[text()='Confirm']"))).click();
    await waitFor("the sheet closed", async () => (await all(own)).length === 0);
    await sleep(500);
    expect(JSON.stringify(await stored())).toBe(before);

    // Opened again, it shows the saved ticks only; it stays open for the next journey.
    await openOrderSheet(orderId);
    await find(`${own} .report-page .report-shop-table__tick`);
    await waitFor("the saved ticks", async () => (await ticks()) === "X,X,");
    await find(`${own} button[data-save-state=saved]`);
    // Beside the Export and save buttons the title shows whole while the header has room.
    const header = await script<{ full: number; shown: number; free: number }>(
      `const title = document.querySelector(arguments[0] + ' button.win__title');
       const spacer = document.querySelector(arguments[0] + ' .win__spacer');
       return { full: title.scrollWidth, shown: title.clientWidth, free: spacer.getBoundingClientRect().width };`,
      own,
    );
    expect(header.free).toBeGreaterThan(header.full);
    expect(header.shown).toBeGreaterThanOrEqual(header.full);
  }, 120000);

  it("writes nothing and shows nothing when the save panel is cancelled", async () => {
    const sheet = `${WINDOW}[data-kind=report]`;
    const orderId = String(await (await find(sheet)).getAttribute("data-window-id")).replace("report-order_sheet-", "");
    const name = `${await exportName("order_sheet", orderId)}.pdf`;
    const before = readdirSync(folder);
    await click(`${sheet} button[data-report-export]`);
    await journey.driver.wait(() => findWindow(journey.stack.display, `Export ${name}`) !== null, 60000, "the save panel");
    await answerSavePanel(journey.stack.display, `Export ${name}`, null);
    await waitFor("Export again", async () => (await (await find(`${sheet} button[data-report-export]`)).getText()) === "Export");
    await sleep(500);
    expect(readdirSync(folder)).toEqual(before);
    expect(await all(".os-toast")).toHaveLength(0);
  }, 120000);
});
