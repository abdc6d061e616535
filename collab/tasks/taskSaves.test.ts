import { describe, expect, it, vi } from "vitest";
import { createTaskSaves } from "./taskSaves.ts";
import { blankTask, type Task } from "./tasks.ts";

const noted: Task = { ...blankTask("new-1"), reminder_details: "ring the driver" };
const save = (tasks: Task[] = [noted]) => ({
  documentId: "o1",
  entity: "order",
  title: "Order 7",
  tasks,
});

function refusing(message = "Task details hold at most 2000 characters") {
  return vi.fn(() => Promise.reject(new Error(message)));
}

describe("task saves", () => {
  it("sends the record's tasks to api/remindersEdit and keeps nothing", async () => {
    const postFetch = vi.fn(() => Promise.resolve({ hits: [] }));
    const saves = createTaskSaves({ postFetch, showToast: vi.fn() });
    await expect(saves.send(save())).resolves.toBe(true);
    expect(postFetch).toHaveBeenCalledWith("api/remindersEdit", {
      reminders: [expect.objectContaining({ reminder_details: "ring the driver" })],
      reminder_document_id: "o1",
      reminder_entity: "order",
    });
    expect(saves.kept("o1")).toBeNull();
  });

  it("sends nothing for a list with nothing to send", async () => {
    const postFetch = vi.fn(() => Promise.resolve({}));
    const saves = createTaskSaves({ postFetch, showToast: vi.fn() });
    await expect(saves.send(save([blankTask("new-1")]))).resolves.toBe(true);
    expect(postFetch).not.toHaveBeenCalled();
  });

  it("keeps the unsent list after a failed save and names the record in the toast", async () => {
    const showToast = vi.fn();
    const saves = createTaskSaves({ postFetch: refusing(), showToast });
    const listener = vi.fn();
    saves.subscribe(listener);
    await expect(saves.send(save())).resolves.toBe(false);
    expect(saves.kept("o1")).toEqual({
      ...save(),
      error: "Task details hold at most 2000 characters",
    });
    expect(saves.kept("o2")).toBeNull();
    expect(showToast).toHaveBeenCalledWith(
      "Tasks of Order 7 not saved: Task details hold at most 2000 characters",
      "error",
    );
    expect(listener).toHaveBeenCalled();
  });

  it("keeps the newest failure, and drops the kept list once a later send succeeds", async () => {
    const postFetch = vi
      .fn()
      .mockRejectedValueOnce(new Error("first"))
      .mockRejectedValueOnce(new Error("second"))
      .mockResolvedValueOnce({});
    const saves = createTaskSaves({ postFetch, showToast: vi.fn() });
    await saves.send(save());
    await saves.send(save());
    expect(saves.kept("o1")?.error).toBe("second");
    await expect(saves.send(save())).resolves.toBe(true);
    expect(saves.kept("o1")).toBeNull();
  });

  it("runs one record's sends in order and tells when they have settled", async () => {
    const answers: (() => void)[] = [];
    const postFetch = vi.fn(
      () =>
        new Promise((resolve) => {
          answers.push(() => {
            resolve({});
          });
        }),
    );
    const saves = createTaskSaves({ postFetch, showToast: vi.fn() });
    void saves.send(save());
    void saves.send(save());
    let settled = false;
    void saves.settled("o1").then(() => {
      settled = true;
    });
    await Promise.resolve();
    expect(postFetch).toHaveBeenCalledTimes(1);
    answers[0]?.();
    await vi.waitFor(() => {
      expect(postFetch).toHaveBeenCalledTimes(2);
    });
    expect(settled).toBe(false);
    answers[1]?.();
    await vi.waitFor(() => {
      expect(settled).toBe(true);
    });
  });
});
