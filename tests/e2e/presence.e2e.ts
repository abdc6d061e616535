import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { By } from "selenium-webdriver";

import { type App, DEMO_USER, type DemoServer, type Display, made, signedInApp, startDemoServer, startDisplay } from "./harness";

// Two users with the same order open: the second sees the first's initials in
// the pane's header, and "editing" in their tooltip once the first changes a
// field. Each app runs on a display (and keyring) of its own against one
// server, so their sign-ins never meet in one token store.
describe("who else has a record open", () => {
  let server: DemoServer;
  let displays: Display[] = [];
  let demo: App | undefined;
  let other: App | undefined;

  beforeAll(async () => {
    let first: Display, second: Display;
    [server, first, second] = await Promise.all([startDemoServer(), startDisplay(), startDisplay()]);
    displays = [first, second];
    const stack = (display: Display) => ({ display, server, close: async () => undefined });
    demo = await signedInApp(stack(first));
    other = await signedInApp(stack(second), {
      user: { email: "wyatt.campbell@vantle.test", password: DEMO_USER.password },
    });
  });
  afterAll(async () => {
    await demo?.close();
    await other?.close();
    await server?.close();
    for (const display of displays) await display.close();
  });

  const wait = (app: App | undefined, what: string, check: () => Promise<boolean>) =>
    made(app).driver.wait(check, 20000, what);
  const notes = "[data-field=order_notes] textarea";

  /** Opens the lookup's first order in the dock; answers its id once its fields show. */
  async function openFirstOrder(app: App | undefined): Promise<string> {
    const row = await made(app).find("tr[data-id]", 20000);
    const id = (await row.getAttribute("data-id")) ?? "";
    await (await made(app).find(`tr[data-id='${id}'] td:nth-child(2)`)).click();
    await made(app).find(`[data-document-id='${id}'] ${notes}`, 20000);
    return id;
  }

  /** The presence tags of the pane showing `id`: their texts and the tooltip. */
  const presence = (app: App | undefined, id: string) =>
    made(app).driver.executeScript<{ tags: string[]; title: string | null }>(
      `const box = document.querySelector(arguments[0]);
       return {
         tags: box ? [...box.querySelectorAll(".win__presence-tag")].map((tag) => tag.textContent) : [],
         title: box ? box.getAttribute("title") : null,
       };`,
      `[data-document-id='${id}'] .win__presence`,
    );

  it("shows the other user's initials, then that they are editing", async () => {
    const id = await openFirstOrder(demo);
    expect(await openFirstOrder(other)).toBe(id);

    await wait(other, "the demo user's initials", async () => (await presence(other, id)).tags.join() === "DU");
    expect((await presence(other, id)).title).toBe("Demo User");
    await wait(demo, "the other user's initials", async () => (await presence(demo, id)).tags.join() === "WC");

    await (await made(demo).find(`[data-document-id='${id}'] ${notes}`)).sendKeys(" Looked at on site");
    await wait(other, "the demo user editing", async () => (await presence(other, id)).title === "Demo User (editing)");
    const tags = await made(other).driver.findElements(By.css(`[data-document-id='${id}'] .win__presence-tag`));
    expect(await tags[0]?.getAttribute("data-editing")).toBe("true");
  });
});
