// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import type { PostFetch } from "../../client/request/request.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { ConfigProvider, createConfigStore } from "../../records/index.ts";
import { testToolContext } from "../windows/testing.ts";
import { createTaskSaves, type TaskSaves } from "./taskSaves.ts";
import { TaskSavesProvider } from "./TaskSavesProvider.tsx";
import { TasksButton } from "./TasksButton.tsx";
import { blankTask } from "./tasks.ts";
import { TasksTool } from "./TasksTool.tsx";

const SAVED = {
  _id: "t1",
  reminder_title: "Order 7",
  reminder_due_date: "2030-03-04T17:00:00.000Z",
  reminder_assigned_staff: { _id: "s1", user_full_name: "Ann Lee", user_code: "AL" },
  reminder_details: "call back",
};

const settle = () =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

function typeInto(input: HTMLInputElement, text: string) {
  // React follows the value through the element's own setter.
  // eslint-disable-next-line @typescript-eslint/unbound-method
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  setter?.call(input, text);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

function server(hits: unknown[]) {
  return vi.fn<PostFetch>((path) => Promise.resolve(path === "api/remindersFetch" ? { hits } : {}));
}

function render(postFetch: PostFetch, saves: TaskSaves | null = null) {
  const { container, root } = mountRoot();
  const config = createConfigStore({ postFetch, log: vi.fn() });
  const tool = <TasksTool context={testToolContext({ postFetch })} />;
  const tree = (content: ReactNode) => (
    <ConfigProvider store={config}>
      {saves === null ? content : <TaskSavesProvider store={saves}>{content}</TaskSavesProvider>}
    </ConfigProvider>
  );
  act(() => {
    root.render(tree(tool));
  });
  const click = (selector: string, index = 0) => {
    const element = container.querySelectorAll<HTMLElement>(selector)[index];
    if (!element) throw new Error(`no ${selector}`);
    act(() => {
      element.click();
    });
  };
  const close = () => {
    act(() => {
      root.render(tree(null));
    });
  };
  return { container, click, close };
}

const buttonByText = (container: HTMLElement, text: string) =>
  [...container.querySelectorAll("button")].find((button) => button.textContent === text);

describe("the tasks tool", () => {
  it("opens a record without tasks on a dashed card; removing every card says so, and nothing is sent", async () => {
    const postFetch = server([]);
    const { container, click, close } = render(postFetch);
    expect(container.textContent).toContain("Loading…");
    await settle();
    const cards = () => [...container.querySelectorAll(".tasks-card")];
    expect(cards()).toHaveLength(1);
    expect(cards()[0]?.classList.contains("tasks-card--new")).toBe(true);
    expect(container.querySelector(".dp__trigger")?.textContent).toBe("Due Date");
    expect(container.querySelector("input[placeholder=Assigned]")).not.toBeNull();
    expect(container.querySelector("input[placeholder=Notes]")).not.toBeNull();

    act(() => {
      buttonByText(container, "ADD TASK")?.click();
    });
    expect(cards()).toHaveLength(2);
    click("button[aria-label='Remove task']");
    click("button[aria-label='Remove task']");
    expect(cards()).toHaveLength(0);
    expect(container.textContent).toContain('No reminders. Click "new" to add one.');
    close();
    await settle();
    expect(postFetch.mock.calls.map(([path]) => path)).toEqual(["api/remindersFetch"]);
  });

  it("keeps a saved task's notes when its date is cleared, and sends the change on closing", async () => {
    const postFetch = server([SAVED]);
    const { container, click, close } = render(postFetch);
    await settle();
    const card = container.querySelector(".tasks-card");
    expect(card?.classList.contains("tasks-card--new")).toBe(false);
    expect(container.querySelector<HTMLInputElement>("input[placeholder=Assigned]")?.value).toBe(
      "Ann Lee",
    );
    click(".dp__clear");
    expect(container.querySelector(".dp__trigger")?.textContent).toBe("Due Date");
    expect(container.querySelector<HTMLInputElement>("input[placeholder=Notes]")?.value).toBe(
      "call back",
    );
    act(() => {
      const notes = container.querySelector<HTMLInputElement>("input[placeholder=Notes]");
      if (notes) typeInto(notes, "call back on Monday");
    });
    expect(postFetch).toHaveBeenCalledTimes(1);
    close();
    await settle();
    expect(postFetch).toHaveBeenLastCalledWith("api/remindersEdit", {
      reminders: [
        {
          ...SAVED,
          reminder_due_date: null,
          reminder_details: "call back on Monday",
          inactive: false,
        },
      ],
      reminder_document_id: "o1",
      reminder_entity: "order",
    });
  });

  it("reopens with the list a failed save kept, the error line and Retry", async () => {
    const postFetch = server([SAVED]);
    const saves = createTaskSaves({
      postFetch: () => Promise.reject(new Error("No staff member with id s9")),
      showToast: vi.fn(),
    });
    await saves.send({
      documentId: "o1",
      entity: "order",
      title: "Order 7",
      tasks: [{ ...blankTask("new-1"), reminder_details: "ring the driver" }],
    });
    const { container } = render(postFetch, saves);
    await settle();
    expect(container.querySelector("[role=alert]")?.textContent).toBe(
      "Not saved: No staff member with id s9Retry",
    );
    expect(container.querySelector<HTMLInputElement>("input[placeholder=Notes]")?.value).toBe(
      "ring the driver",
    );
    expect(postFetch).not.toHaveBeenCalled();
  });
});

describe("the tasks button", () => {
  it.each([
    [false, "2020-01-01T00:00:00.000Z", "os-bg--red", "AL: -"],
    [true, "2020-01-01T00:00:00.000Z", "tasks-button--open", "AL: -"],
    [false, null, "os-btn--muted", "add task"],
  ])("open %s, due %s: %s", (active, date, className, text) => {
    const { container, root } = mountRoot();
    act(() => {
      root.render(
        <TasksButton
          reminderCtx={{ date, assignedUser: SAVED.reminder_assigned_staff, notes: null }}
          active={active}
          onToggle={vi.fn()}
        />,
      );
    });
    const button = container.querySelector("button[data-tool-button=reminder]");
    expect(button?.classList.contains(className)).toBe(true);
    expect(button?.textContent.startsWith(text)).toBe(true);
  });
});
