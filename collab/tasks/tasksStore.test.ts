import { describe, expect, it, vi } from "vitest";
import type { PostFetch } from "../../client/request/request.ts";
import { createTaskSaves, type TaskSaves } from "./taskSaves.ts";
import { createTasksStore } from "./tasksStore.ts";

/** Lets every answer already given run its course. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const DUE = "2026-12-01T15:00:00.000Z";
const HIT = {
  _id: "t1",
  reminder_title: "Order 7",
  reminder_due_date: DUE,
  reminder_assigned_staff: null,
  reminder_details: "call back",
};

/** A server with the record's tasks; api/remindersEdit answers or refuses as told. */
function server(hits: unknown[], refuse: string | null = null) {
  const postFetch = vi.fn<PostFetch>((path) => {
    if (path === "api/remindersFetch") return Promise.resolve({ hits });
    if (refuse !== null) return Promise.reject(new Error(refuse));
    return Promise.resolve({ hits: [] });
  });
  return postFetch;
}

function open(postFetch: PostFetch, saves?: TaskSaves) {
  const shared = saves ?? createTaskSaves({ postFetch, showToast: vi.fn() });
  const store = createTasksStore({ documentId: "o1", entity: "order", postFetch, saves: shared });
  store.setTitle("Order 7");
  store.start();
  return { store, saves: shared };
}

const edits = (postFetch: ReturnType<typeof server>) =>
  postFetch.mock.calls.filter(([path]) => path === "api/remindersEdit");

describe("the tasks tool's store", () => {
  it("opens a record without tasks on one blank card and sends nothing when closed untouched", async () => {
    const postFetch = server([]);
    const { store } = open(postFetch);
    expect(store.getState().loading).toBe(true);
    await vi.waitFor(() => {
      expect(store.getState().loading).toBe(false);
    });
    expect(store.getState().tasks).toEqual([
      expect.objectContaining({ _id: null, reminder_due_date: null, reminder_details: "" }),
    ]);
    expect(postFetch).toHaveBeenCalledWith("api/remindersFetch", { reminder_document_id: "o1" });
    store.close();
    await settle();
    expect(edits(postFetch)).toEqual([]);
  });

  it("sends nothing while open, then the changed list once when closed", async () => {
    const postFetch = server([HIT]);
    const { store } = open(postFetch);
    await vi.waitFor(() => {
      expect(store.getState().tasks).toHaveLength(1);
    });
    store.setDate("t1", null);
    store.add();
    const added = store.getState().tasks[1]?.key ?? "";
    store.setDetails(added, "ring the driver");
    expect(edits(postFetch)).toEqual([]);
    store.close();
    store.close();
    await vi.waitFor(() => {
      expect(edits(postFetch)).toHaveLength(1);
    });
    expect(edits(postFetch)[0]?.[1]).toEqual({
      reminders: [
        expect.objectContaining({
          _id: "t1",
          reminder_due_date: null,
          reminder_details: "call back",
        }),
        expect.objectContaining({ reminder_details: "ring the driver", reminder_due_date: null }),
      ],
      reminder_document_id: "o1",
      reminder_entity: "order",
    });
  });

  it("reopens with the kept list and its error after a failed save, and Retry sends it", async () => {
    const failing = server([HIT], "No staff member with id s9");
    const first = open(failing);
    await vi.waitFor(() => {
      expect(first.store.getState().tasks).toHaveLength(1);
    });
    first.store.setDetails("t1", "call back today");
    first.store.close();

    // Opened again while the save is still under way: it waits for the outcome.
    const again = createTasksStore({
      documentId: "o1",
      entity: "order",
      postFetch: failing,
      saves: first.saves,
    });
    again.start();
    await vi.waitFor(() => {
      expect(again.getState().loading).toBe(false);
    });
    expect(again.getState().error).toBe("No staff member with id s9");
    expect(again.getState().tasks[0]?.reminder_details).toBe("call back today");
    expect(failing.mock.calls.filter(([path]) => path === "api/remindersFetch")).toHaveLength(1);

    // Retry against a server that now takes it: the server's list replaces the kept one.
    failing.mockImplementation((path) =>
      Promise.resolve(
        path === "api/remindersFetch" ? { hits: [{ ...HIT, reminder_details: "saved" }] } : {},
      ),
    );
    await again.retry();
    expect(again.getState()).toMatchObject({ error: null, loading: false, retrying: false });
    expect(again.getState().tasks[0]?.reminder_details).toBe("saved");
    expect(first.saves.kept("o1")).toBeNull();
    // Retried and nothing changed since: closing sends nothing more.
    const sent = edits(failing).length;
    again.close();
    await settle();
    expect(edits(failing)).toHaveLength(sent);
  });

  it("sends the kept list again when the tool closes, even untouched", async () => {
    const postFetch = server([HIT], "offline");
    const { store, saves } = open(postFetch);
    await vi.waitFor(() => {
      expect(store.getState().tasks).toHaveLength(1);
    });
    store.remove("t1");
    store.close();
    await vi.waitFor(() => {
      expect(saves.kept("o1")).not.toBeNull();
    });
    store.start();
    await vi.waitFor(() => {
      expect(store.getState().error).toBe("offline");
    });
    expect(store.getState().tasks).toEqual([
      expect.objectContaining({ _id: "t1", inactive: true }),
    ]);
    store.close();
    await vi.waitFor(() => {
      expect(edits(postFetch)).toHaveLength(2);
    });
  });

  it("drops an answer that comes after the tool closed", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const postFetch = vi.fn<PostFetch>(
      () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    );
    const { store } = open(postFetch);
    await vi.waitFor(() => {
      expect(postFetch).toHaveBeenCalled();
    });
    store.close();
    answer({ hits: [HIT] });
    await settle();
    expect(store.getState().tasks).toEqual([]);
  });

  it("shows one blank card for a record without an id and sends nothing for it", async () => {
    const postFetch = server([]);
    const saves = createTaskSaves({ postFetch, showToast: vi.fn() });
    const store = createTasksStore({ documentId: null, entity: "order", postFetch, saves });
    store.start();
    await vi.waitFor(() => {
      expect(store.getState().tasks).toHaveLength(1);
    });
    store.setDetails(store.getState().tasks[0]?.key ?? "", "nowhere to go");
    store.close();
    await settle();
    expect(postFetch).not.toHaveBeenCalled();
  });
});
