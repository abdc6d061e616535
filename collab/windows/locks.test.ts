import { describe, expect, it } from "vitest";
import { lockStateOf, toolMenuEntries, type LockState } from "./locks.ts";

const TOOLS = ["Snapshots", "Graph", "Flags", "Share"];

describe("a record's lock and the tools menu", () => {
  it.each<[string, unknown, LockState, string[]]>([
    ["nobody holds it", undefined, { held: "none" }, [...TOOLS, "Lock"]],
    [
      "I hold it",
      { user_id: "u1", user_full_name: "Demo User" },
      { held: "me" },
      [...TOOLS, "Unlock"],
    ],
    [
      "someone else holds it",
      { user_id: "u2", user_full_name: "Ada Byron" },
      { held: "other", holder: "Ada Byron" },
      TOOLS,
    ],
    ["an entry without a holder", {}, { held: "other", holder: "" }, TOOLS],
  ])("when %s", (_, entry, state, labels) => {
    const lock = lockStateOf(entry, "u1");
    expect(lock).toEqual(state);
    expect(toolMenuEntries(lock).map((item) => item.label)).toEqual(labels);
  });

  it("offers no lock on a record that cannot be changed, but lets me release one I hold", () => {
    expect(toolMenuEntries({ held: "none" }, false).map((item) => item.label)).toEqual(TOOLS);
    expect(toolMenuEntries({ held: "me" }, false).map((item) => item.label)).toEqual([
      ...TOOLS,
      "Unlock",
    ]);
  });

  it("never takes an entry for mine before the current user is known", () => {
    expect(lockStateOf({ user_id: "u1", user_full_name: "Demo User" }, null)).toEqual({
      held: "other",
      holder: "Demo User",
    });
  });
});
