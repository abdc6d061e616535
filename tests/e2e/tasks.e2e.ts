import { describe, expect, it } from "vitest";
import { By, type WebElement } from "selenium-webdriver";

import { signedInJourney } from "./harness";

// The tasks of a record: a task given a due date, an assignee and notes in
// the drawer shows the assignee's code and the countdown on the footer's
// tasks button once the tool closes; clearing the date later keeps the task
// with its notes, and the button goes back to "add task".
describe("tasks tool", () => {
  const journey = signedInJourney();
  const { find, waitFor } = journey;
  let orderId = "";

  const DOCK = ".tile-pane.tile-dock[data-side=left]";
  const PANEL = `${DOCK} .win__drawer-panel[data-tool="reminder"]`;
  const BUTTON = `${DOCK} button[data-tool-button="reminder"]`;
  const NOTES = `Checked by e2e ${Date.now()}`;
  const all = (css: string) => journey.driver.findElements(By.css(css));
  const textOf = async (element: WebElement) =>
    String(await journey.driver.executeScript("return arguments[0].textContent", element));
  const valueOf = async (css: string) =>
    String(await journey.driver.executeScript("return arguments[0].value", await find(css)));
  // The drawer lies over the pane's scroller: clicks go through the page.
  const press = async (css: string) => {
    await journey.driver.executeScript("arguments[0].click()", await find(css));
  };
  const shown = (css: string) =>
    waitFor(`${css} faded in`, async () => {
      const found = await all(css);
      if (!found[0]) return false;
      const opacity = await journey.driver.executeScript<string>(
        "return getComputedStyle(arguments[0]).opacity",
        found[0],
      );
      return opacity === "1";
    });
  const post = (path: string, body: unknown) => journey.stack.server.post(path, body, journey.token);
  const tasksOf = async (id: string) => {
    const answer = await post("api/remindersFetch", { reminder_document_id: id });
    return (answer.hits as Record<string, unknown>[] | undefined) ?? [];
  };
  const button = async () => {
    const element = await find(BUTTON);
    return { text: await textOf(element), tone: await element.getAttribute("data-task-tone") };
  };
  const openTool = async () => {
    await press(BUTTON);
    await shown(PANEL);
  };
  const closeTool = async () => {
    await press(`${PANEL} .win__drawer-header`);
    await waitFor("the tasks tool closed", async () => (await all(PANEL)).length === 0);
  };

  it("gives a record without tasks a dated task and shows its countdown on the button", async () => {
    await find("tr[data-id]");
    for (const row of await all("tr[data-id]")) {
      const id = (await row.getAttribute("data-id")) ?? "";
      if ((await tasksOf(id)).length === 0) {
        orderId = id;
        break;
      }
    }
    expect(orderId).not.toBe("");
    await (await find(`tr[data-id='${orderId}'] td:nth-child(2)`)).click();
    await find(`${DOCK}[data-document-id='${orderId}'] .sw-section-slot`);
    await waitFor("the tasks button", async () => (await button()).text === "add task");
    expect((await button()).tone).toBe("none");

    await openTool();
    await find(`${PANEL} .tasks-card.tasks-card--new`);
    expect(await all(`${PANEL} .tasks-card`)).toHaveLength(1);
    await (await find(`${PANEL} input[placeholder=Notes]`)).sendKeys(NOTES);

    // The demo user takes the task: the staff search shows the full name.
    await (await find(`${PANEL} input[placeholder=Assigned]`)).sendKeys("Demo User");
    await waitFor("the demo user offered", async () => {
      for (const option of await all(".ac__dropdown .ac__option")) {
        if ((await textOf(option)).includes("Demo User")) {
          await journey.driver.executeScript("arguments[0].click()", option);
          return true;
        }
      }
      return false;
    });
    await waitFor("the demo user picked", async () => (await all(".ac__dropdown")).length === 0);
    expect(await valueOf(`${PANEL} input[placeholder=Assigned]`)).toBe("Demo User");

    // The 15th of next month, at the time row's starting time.
    await press(`${PANEL} .dp__trigger`);
    await find(".dp__popover .dp__day");
    await press(".dp__popover .dp__nav-btn--next");
    await waitFor("next month's days", async () => {
      for (const cell of await all(".dp__popover .dp__day:not(.dp__day--outside)")) {
        if ((await textOf(cell)) === "15") {
          await journey.driver.executeScript("arguments[0].querySelector('button').click()", cell);
          return true;
        }
      }
      return false;
    });
    await waitFor("the picked date", async () => (await textOf(await find(`${PANEL} .dp__trigger`))) !== "Due Date");
    await closeTool();

    await waitFor("the countdown on the tasks button", async () => /^DU: \d+d$/.test((await button()).text));
    expect((await button()).tone).toBe("set");
    const saved = await tasksOf(orderId);
    expect(saved).toHaveLength(1);
    expect(saved[0]?.reminder_details).toBe(NOTES);
    expect(saved[0]?.reminder_assigned_staff).toMatchObject({ user_full_name: "Demo User" });
    expect(typeof saved[0]?.reminder_due_date).toBe("string");
  });

  it("clears the date and keeps the task with its notes", async () => {
    await openTool();
    const card = `${PANEL} .tasks-card[data-task-id]`;
    await find(card);
    expect(await valueOf(`${card} input[placeholder=Notes]`)).toBe(NOTES);
    await press(`${card} .dp__clear`);
    await waitFor("the date cleared", async () => (await textOf(await find(`${card} .dp__trigger`))) === "Due Date");
    expect(await all(`${PANEL} .tasks-card`)).toHaveLength(1);
    await closeTool();

    await waitFor("the tasks button without a date", async () => (await button()).text === "add task");
    expect((await button()).tone).toBe("none");
    await waitFor("the server's task undated", async () => {
      const [task] = await tasksOf(orderId);
      return task !== undefined && task.reminder_due_date === null;
    });
    expect((await tasksOf(orderId))[0]?.reminder_details).toBe(NOTES);

    await openTool();
    await find(card);
    expect(await valueOf(`${card} input[placeholder=Notes]`)).toBe(NOTES);
    expect(await textOf(await find(`${card} .dp__trigger`))).toBe("Due Date");
    await closeTool();
  });
});
