import { describe, expect, it, vi } from "vitest";
import { createWorkspaceRegistry } from "../../records/index.ts";
import { restoreIntoLive } from "./liveRecord.ts";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function setup() {
  const registry = createWorkspaceRegistry({ defer: () => undefined });
  const postFetch = vi.fn((path: string) =>
    Promise.resolve(
      path === "api/crudFetch" ? { _id: "o1", status: "Confirmed", note: "n", box_config: {} } : {},
    ),
  );
  // A pane that shows the record holds its workspace, as the frame does.
  const openBox = vi.fn((entity: string, id: string | number) => {
    registry.acquire(entity, id, postFetch);
  });
  return { registry, postFetch, openBox };
}

describe("restoring into the live record", () => {
  it("patches an open record's workspace as an unsaved edit", async () => {
    const { registry, postFetch, openBox } = setup();
    registry.acquire("order", "o1", postFetch);
    await flush();
    const done = await restoreIntoLive({ registry, openBox }, "order", "o1", () => ({
      status: "Draft",
    }));
    expect(done).toBe(true);
    expect(openBox).not.toHaveBeenCalled();
    const state = registry.workspaceOf("o1")?.getSnapshot();
    expect(state?.data).toMatchObject({ status: "Draft", note: "n" });
    expect(state?.hasUnsavedChanges).toBe(true);
    expect(postFetch.mock.calls.map(([path]) => path)).toEqual(["api/crudFetch"]);
  });

  it("opens a record no pane shows and patches it once it has loaded", async () => {
    const { registry, openBox } = setup();
    const makePatch = vi.fn((live: Record<string, unknown>) => ({
      status: `was ${String(live.status)}`,
    }));
    const done = await restoreIntoLive({ registry, openBox }, "order", "o1", makePatch);
    expect(done).toBe(true);
    expect(openBox).toHaveBeenCalledWith("order", "o1");
    expect(registry.get("o1")?.getData()).toMatchObject({ status: "was Confirmed" });
  });

  it("gives up when the opened record never loads", async () => {
    const registry = createWorkspaceRegistry({ defer: () => undefined });
    let giveUp: () => void = () => undefined;
    const done = restoreIntoLive(
      {
        registry,
        openBox: vi.fn(),
        setTimeout: (callback) => {
          giveUp = callback;
        },
      },
      "order",
      "o1",
      () => ({ status: "Draft" }),
    );
    giveUp();
    expect(await done).toBe(false);
  });
});
