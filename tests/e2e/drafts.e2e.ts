import { mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By, type WebDriver } from "selenium-webdriver";

import { generateSeed } from "../../server/src/seed/generate";
import { type App, DEMO_USER, launchLocalApp, signedInApp, type Stack, startStack, waitFor } from "./harness";

// A killed app gives its unsaved edits back: an edit is kept as a draft in
// the data folder (readable by the user only), the app is killed with
// SIGKILL, and the next start offers the draft; Restore brings the edit back
// unsaved and saving it reaches the server. Another user signing in on the
// same data folder is offered nothing.
describe("drafts of unsaved edits", () => {
  let stack: Stack;
  let dataDir: string;
  let app: App | undefined;
  let token: string;
  let orderId = "";
  let note = "";

  beforeAll(async () => {
    stack = await startStack();
    dataDir = mkdtempSync(join(tmpdir(), "vantle-drafts-"));
    token = await stack.server.signIn();
  });
  afterAll(async () => {
    await app?.close();
    await stack?.close();
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  const driver = (): WebDriver => {
    if (!app) throw new Error("no app");
    return app.driver;
  };
  const find = (css: string) => {
    if (!app) throw new Error("no app");
    return app.find(css, 20000);
  };
  const until = (what: string, check: () => Promise<boolean>, ms = 20000) => driver().wait(check, ms, what);
  // The record shows in the dock, or in a floating window when a start did not
  // keep the dock: the selectors take either.
  const saveState = async () => {
    const found = await driver().findElements(By.css(`.sw-save`));
    return found[0] ? found[0].getAttribute("data-unsaved") : null;
  };
  const notes = `[data-field=order_notes] textarea`;
  const notesValue = () =>
    driver().executeScript<string | null>(`return document.querySelector(arguments[0])?.value ?? null`, notes);

  /** The draft files under the data folder: [owner folder, file name] pairs. */
  const draftFiles = (): [string, string][] => {
    const root = join(dataDir, "drafts");
    try {
      return readdirSync(root).flatMap((owner) =>
        readdirSync(join(root, owner)).map((name): [string, string] => [owner, name]),
      );
    } catch {
      return [];
    }
  };

  it("keeps an edit through a kill and gives it back, unsaved, to be saved", async () => {
    app = await signedInApp(stack, { dataDir });
    const row = await find("tr[data-id]");
    orderId = (await row.getAttribute("data-id")) ?? "";
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    const before = await stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, token);
    const title = String(before.document_title ?? before.document_number);
    await find(notes);
    await until("the note loaded", async () => (await notesValue()) !== null);
    note = `${(await notesValue()) ?? ""} Kept through a crash`;
    await (await find(notes)).sendKeys(" Kept through a crash");
    await until("the note marked unsaved", async () => (await saveState()) === "true");

    // Written within about a second of the last key, readable by the user only.
    const typed = Date.now();
    await waitFor(() => draftFiles().some(([, name]) => name === `${orderId}.json`), 5000);
    expect(Date.now() - typed).toBeLessThan(2500);
    const [[owner]] = draftFiles();
    expect(statSync(join(dataDir, "drafts")).mode & 0o777).toBe(0o700);
    expect(statSync(join(dataDir, "drafts", owner!)).mode & 0o777).toBe(0o700);
    expect(statSync(join(dataDir, "drafts", owner!, `${orderId}.json`)).mode & 0o777).toBe(0o600);

    await app.kill();
    app = await launchLocalApp(stack, { dataDir });
    await find("[data-testid=signed-in]");
    const offer = await find(`.os-draft-offer[data-draft-id='${orderId}']`);
    const text = await offer.findElement(By.css(".os-draft-offer__text"));
    expect(await text.getText()).toBe(`Unsaved changes to ${title} were kept:`);
    expect(await offer.findElement(By.css(".os-draft-offer__restore")).getText()).toBe("Restore");
    expect(await offer.findElement(By.css(".os-draft-offer__discard")).getText()).toBe("Discard");
    await (await offer.findElement(By.css(".os-draft-offer__restore"))).click();

    await until("the kept note back", async () => (await notesValue()) === note);
    expect(await saveState()).toBe("true");
    await until("the offer gone", async () => (await driver().findElements(By.css(".os-draft-offer"))).length === 0);
    await (await find(`.sw-save`)).click();
    await until("the saved state", async () => (await saveState()) === "false");
    const stored = await stack.server.post("api/crudFetch", { document_id: orderId, entity: "order" }, token);
    expect(stored.order_notes).toBe(note);
    await waitFor(() => draftFiles().length === 0, 5000);
  });

  it("never offers one user's draft to another", async () => {
    if (!app) throw new Error("the first journey did not leave an app");
    await (await find(notes)).sendKeys(" Only for the demo user");
    await waitFor(() => draftFiles().length === 1, 5000);
    const server = stack.server.url.endsWith("/") ? stack.server.url : `${stack.server.url}/`;
    expect((await app.invoke("remove_access_token", { environment: "local", server })).ok).toBe(true);
    // A quit, not a kill: the token store writes the removal on its own
    // thread, and a kill could come before it. The draft is on disk already.
    await app.close();

    const other = generateSeed({ demoEmail: DEMO_USER.email }).users[1];
    if (!other) throw new Error("the seed has no second user");
    app = await signedInApp(stack, { dataDir, user: { email: other.email, password: DEMO_USER.password } });
    await find("tr[data-id]");
    // The offers come with the user configuration; give them time to show.
    await new Promise((done) => setTimeout(done, 3000));
    expect(await driver().findElements(By.css(".os-draft-offer"))).toHaveLength(0);
    expect(draftFiles().map(([, name]) => name)).toEqual([`${orderId}.json`]);
  });
});
