import { createHash, randomBytes } from "node:crypto";
import { closeSync, mkdtempSync, openSync, rmSync, writeFileSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";

import { signedInJourney } from "./harness";

const MiB = 1024 * 1024;

interface IntakeRow {
  _id: string;
  intake_name: string;
  intake_size: number;
  intake_status: string;
  intake_sha256?: string;
  intake_parts?: number;
}

// The modeling view of the administration mode on the real executable: the
// seeded loom walked level by level with its briefs, and data files chosen in
// the view's file input uploaded whole or in parts to the demo server.
describe("the modeling view", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  const dir = mkdtempSync(join(tmpdir(), "vantle-intake-"));

  const script = <T>(body: string, ...args: unknown[]) => journey.driver.executeScript<T>(body, ...args);
  const texts = (css: string) =>
    script<string[]>(`return Array.from(document.querySelectorAll(arguments[0]), (e) => e.textContent);`, css);
  const treeItems = () => texts("[data-testid=tree-item] .os-tag:first-child");
  const trail = () => texts("[data-testid=tree-trail] button");
  const intakeFiles = async () =>
    (await journey.stack.server.post("api/intakeFetch", {}, journey.token)).files as IntakeRow[];

  // The tree's level changes under a click; wait until it shows `title`, then click it.
  async function openItem(title: string) {
    await waitFor(`tree item ${title}`, async () => (await treeItems()).includes(title));
    await script(
      `const item = Array.from(document.querySelectorAll("[data-testid=tree-item]"))
         .find((e) => e.querySelector(".os-tag").textContent === arguments[0]);
       item.scrollIntoView({ block: "center" });`,
      title,
    );
    const items = await journey.driver.findElements(By.css("[data-testid=tree-item]"));
    for (const item of items) {
      if ((await item.findElement(By.css(".os-tag")).getAttribute("textContent")) === title) {
        await item.click();
        return;
      }
    }
    throw new Error(`no tree item ${title}`);
  }

  async function backToAllModels() {
    await (await find("[data-testid=tree-trail] button:first-child")).click();
    await waitFor("the top level", async () => (await treeItems()).includes("Legacy ERP"));
  }

  // Chooses files in the view's file input. Under automation the web view
  // answers a file input's chooser itself (no dialog shows): WebDriver hands
  // the input the paths, and the page gets the same disk-backed files.
  async function choose(...paths: string[]) {
    await (await find("[data-testid=intake-file-input]")).sendKeys(paths.join("\n"));
  }

  // Records every upload row's status and progress the tree shows, in order of change.
  const watchRows = () =>
    script(
      `window.__intakeSeen = [];
       const note = () => {
         for (const row of document.querySelectorAll("[data-testid=intake-row]")) {
           const name = row.querySelector(".intake-row__name").textContent;
           const progress = row.querySelector("[data-testid=intake-progress] span")?.textContent;
           const entry = name + ":" + row.dataset.status + (progress ? ":" + progress : "");
           if (window.__intakeSeen.at(-1) !== entry && !window.__intakeSeen.includes(entry)) window.__intakeSeen.push(entry);
         }
       };
       new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
       note();`,
    );
  const seenRows = () => script<string[]>("return window.__intakeSeen;");

  beforeAll(async () => {
    await script(`localStorage.setItem("os_app_mode", "admin"); localStorage.setItem("os_admin_route", "modeling");`);
    await journey.driver.navigate().refresh();
    await find("[data-testid=admin-view] [data-testid=modeling-view]");
    // Set once: a reload of the page would lose it.
    await script("window.__sameIntakePage = true;");
  });
  afterAll(() => {
    rmSync(dir, { recursive: true, force: true });
  });

  it("shows the seeded groups and the Intake item at the top level, without unclassified items", async () => {
    await waitFor("the top level", async () => (await treeItems()).includes("Legacy ERP"));
    const items = await treeItems();
    expect(items).toEqual(expect.arrayContaining(["Legacy ERP", "Field Service Exports", "Intake imports"]));
    expect(items.at(-1)).toBe("Intake");
    expect(items.filter((title) => /unclassified|unmatched/i.test(title))).toEqual([]);
    expect(await trail()).toEqual(["ALL MODELS"]);
  });

  it("opens a group, a source, a table and a field, with readiness tags and briefs", async () => {
    await openItem("Legacy ERP");
    await find("[data-testid=modeling-detail] [data-testid=group-brief]");
    await waitFor("the group's children", async () => (await treeItems()).includes("ERP Finance Ledger"));
    expect(await trail()).toEqual(["ALL MODELS", "Legacy ERP74%"]);
    expect(await script("return document.querySelector('[data-testid=tree-trail] button:last-child .os-tag').className")).toContain(
      "os-bg--yellow",
    );
    const tags = await script<Record<string, string>>(
      `return Object.fromEntries(Array.from(document.querySelectorAll("[data-testid=tree-item]"), (item) => {
         const tags = item.querySelectorAll(".os-tag");
         return [tags[0].textContent, tags[1] ? tags[1].textContent + " " + tags[1].className : ""];
       }));`,
    );
    expect(tags["ERP Finance Ledger"]).toBe("92% os-tag os-bg--green");

    await openItem("ERP Finance Ledger");
    await waitFor("the source's tables", async () => (await treeItems()).includes("GL_ACCOUNTS"));
    expect(await trail()).toEqual(["ALL MODELS", "Legacy ERP74%", "ERP Finance Ledger92%"]);

    await openItem("GL_ACCOUNTS");
    await find("[data-testid=modeling-detail] [data-testid=table-brief]");
    expect(await script("return Array.from(document.querySelectorAll('[data-testid=table-brief] [data-testid=brief-card]'), (c) => c.dataset.title)")).toEqual(
      ["Table Brief", "Field Decisions"],
    );
    await waitFor("the table's field cards", async () => (await texts("[data-testid=field-card]")).length === 12);
    expect(await texts("[data-testid=modeling-centre] .intake-view__title")).toEqual(["GL_ACCOUNTS"]);
    const figures = await texts("[data-testid=field-card] .intake-field__figure-label");
    expect(figures.slice(0, 4)).toEqual(["cov", "dup", "inv", "con"]);
    expect(figures).toHaveLength(48);
    // The tree stays on the source's level; the table is marked in it.
    expect(await texts(".intake-tree__item--active .os-tag:first-child")).toEqual(["GL_ACCOUNTS"]);

    const cards = await journey.driver.findElements(By.css("[data-testid=field-card]"));
    await journey.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", cards[1]);
    await cards[1]!.click();
    await find("[data-testid=modeling-detail] [data-testid=field-brief]");
    expect(await texts(".intake-field--selected .intake-field__name")).toEqual(["Acct name"]);
    expect(await texts("[data-testid=field-brief] [data-title='Field Brief'] .intake-brief__label")).toEqual(
      expect.arrayContaining(["Coverage", "Mapped", "Confidence", "Nulls"]),
    );
    expect(await texts("[data-testid=field-brief] [data-title=Target] p")).toEqual(["account.account_name"]);
    expect((await texts("[data-testid=table-brief]")).length).toBe(0);

    await backToAllModels();
    expect(await trail()).toEqual(["ALL MODELS"]);
    expect(await treeItems()).toEqual(expect.arrayContaining(["Legacy ERP", "Field Service Exports", "Intake"]));
  });

  it("uploads a chosen CSV file and shows its table under Intake imports once the server has processed it", async () => {
    const csv = join(dir, "crew-roster.csv");
    writeFileSync(csv, "Crew ID,Name,\"Home, Base\",Certified\n1,Ana,North,yes\n2,Ben,South,no\n");
    await watchRows();
    await choose(csv);
    // The tree moves to the intake level, where the queue row shows above the server's rows.
    await waitFor("the Intake level", async () => (await trail()).join("/") === "ALL MODELS/Intake");
    // Processing ends with the push that reloads the open level; the row then reads Ready.
    await waitFor("the row Ready", async () =>
      (await seenRows()).some((entry) => entry === "crew-roster.csv:Ready"),
    );
    const seen = await seenRows();
    const first = seen.findIndex((entry) => entry.startsWith("crew-roster.csv:"));
    expect(seen[first]).toMatch(/^crew-roster\.csv:(waiting|uploading)/);
    expect(seen.indexOf("crew-roster.csv:Processing")).toBeLessThan(seen.indexOf("crew-roster.csv:Ready"));
    const [row] = (await intakeFiles()).filter((file) => file.intake_name === "crew-roster.csv");
    expect(row).toMatchObject({ intake_status: "Ready", intake_parts: 1, intake_size: 67 });

    await backToAllModels();
    await openItem("Intake imports");
    await openItem("crew-roster");
    await waitFor("the import's fields", async () => (await texts("[data-testid=field-card]")).length === 4);
    expect(await texts("[data-testid=field-card] .intake-field__name")).toEqual(["Crew ID", "Name", "Home, Base", "Certified"]);
    expect(await script("return window.__sameIntakePage")).toBe(true);
  });

  it("adds a table to an open Intake imports level when another client's file has been processed", async () => {
    expect(await treeItems()).not.toContain("depot-stock");
    const form = new FormData();
    form.append("file", new Blob(["Depot,Item,Count\nA,bolts,10\n"], { type: "text/csv" }), "depot-stock.csv");
    const answer = await fetch(`${journey.stack.server.url}api/intakeUpload`, {
      method: "POST",
      headers: { Authorization: `Bearer ${journey.token}` },
      body: form,
    });
    expect(answer.status).toBe(200);
    await waitFor("the pushed table", async () => (await treeItems()).includes("depot-stock"));
    expect(await script("return window.__sameIntakePage")).toBe(true);
    await backToAllModels();
  });

  it("uploads a chosen 70 MiB file in parts that arrives whole", async () => {
    const size = 70 * MiB;
    const big = join(dir, "meter-readings.bin");
    const hash = createHash("sha256");
    const fd = openSync(big, "w");
    for (let written = 0; written < size; written += 10 * MiB) {
      const bytes = randomBytes(10 * MiB);
      writeSync(fd, bytes);
      hash.update(bytes);
    }
    closeSync(fd);
    const sha256 = hash.digest("hex");

    await watchRows();
    await choose(big);
    await waitFor("the upload's progress", async () =>
      (await seenRows()).some((entry) => /^meter-readings\.bin:uploading:\d+%$/.test(entry)),
    );
    await journey.driver.wait(
      async () => (await intakeFiles()).some((file) => file.intake_name === "meter-readings.bin" && file.intake_status === "Ready"),
      120000,
      "the 70 MiB file never became Ready",
    );
    const [row] = (await intakeFiles()).filter((file) => file.intake_name === "meter-readings.bin");
    expect(row).toMatchObject({ intake_size: size, intake_parts: 5, intake_sha256: sha256 });
    // Progress rose through the parts; the row ends as the server's, with its size.
    const progress = (await seenRows())
      .filter((entry) => entry.startsWith("meter-readings.bin:uploading:"))
      .map((entry) => Number(entry.split(":")[2]?.replace("%", "")));
    expect(progress.length).toBeGreaterThan(2);
    expect(progress.every((value, i) => i === 0 || value >= (progress[i - 1] ?? 0))).toBe(true);
    await waitFor("the server row", async () =>
      (await seenRows()).includes("meter-readings.bin:Ready"),
    );
    expect(await texts("[data-testid=intake-row] .intake-row__line span:nth-child(2)")).toContain("70.0 MB");
  });
});
