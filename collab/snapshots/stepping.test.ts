import { describe, expect, it } from "vitest";
import {
  readSnapshotPayload,
  snapshotTags,
  stepRequest,
  steppedWindow,
  stepTarget,
  type SnapshotPayload,
} from "./stepping.ts";

const payload = (fields: Record<string, unknown>): SnapshotPayload =>
  readSnapshotPayload({
    data: { _id: 42, document_title: "Order 42" },
    entity: "order",
    ...fields,
  });

describe("stepping through a record's snapshots", () => {
  it.each([
    [
      "the newest snapshot: newer is the current state",
      { snapshotId: "s9", olderSnapshotId: "s8", snapshotDate: "2026-01-01T10:00:00Z" },
      { kind: "snapshot", id: "s8" },
      { kind: "current" },
    ],
    [
      "a middle one",
      {
        snapshotId: "s5",
        olderSnapshotId: "s4",
        newerSnapshotId: "s6",
        snapshotDate: "2026-01-01T10:00:00Z",
      },
      { kind: "snapshot", id: "s4" },
      { kind: "snapshot", id: "s6" },
    ],
    [
      "the oldest one: no older",
      { snapshotId: "s1", newerSnapshotId: "s2", snapshotDate: "2026-01-01T10:00:00Z" },
      null,
      { kind: "snapshot", id: "s2" },
    ],
    [
      "the current state opened live: no newer",
      { snapshotId: "live-42", olderSnapshotId: "s9" },
      { kind: "snapshot", id: "s9" },
      null,
    ],
    [
      "the current state reached by a step: no newer",
      { snapshotId: null, olderSnapshotId: "s9" },
      { kind: "snapshot", id: "s9" },
      null,
    ],
    [
      "ids given as numbers",
      { snapshotId: 5, olderSnapshotId: 4, newerSnapshotId: 6 },
      { kind: "snapshot", id: "4" },
      { kind: "snapshot", id: "6" },
    ],
  ])("from %s", (_name, fields, older, newer) => {
    const shown = payload(fields);
    expect(stepTarget(shown, "older")).toEqual(older);
    expect(stepTarget(shown, "newer")).toEqual(newer);
  });

  it("asks for a stored snapshot by id and for the current state by record and entity", () => {
    const shown = payload({ snapshotId: "s9" });
    expect(stepRequest(shown, { kind: "snapshot", id: "s8" })).toEqual({ snapshot_id: "s8" });
    expect(stepRequest(shown, { kind: "current" })).toEqual({ document_id: "42", entity: "order" });
  });

  it("replaces title and payload from the answer", () => {
    const previous = payload({ snapshotId: "s9", olderSnapshotId: "s8" });
    const answer = {
      data: { _id: 42, document_title: "Order 42 now" },
      diff: { status: "changed" },
      box_config: { workspaceSchema: {} },
      entity: "order",
      older_id: 9,
      newer_id: null,
    };
    expect(steppedWindow(answer, { kind: "current" }, previous)).toEqual({
      title: "SNAP :: Order 42 now",
      payload: {
        data: answer.data,
        diff: { status: "changed" },
        array_summaries: {},
        box_config: { workspaceSchema: {} },
        entity: "order",
        snapshotId: null,
        snapshotDate: null,
        createdBy: null,
        olderSnapshotId: "9",
        newerSnapshotId: null,
      },
    });
    expect(
      steppedWindow(
        { created_date: "2026-01-01T10:00:00Z" },
        { kind: "snapshot", id: "s8" },
        previous,
      ).payload,
    ).toMatchObject({ snapshotId: "s8", entity: "order", snapshotDate: "2026-01-01T10:00:00Z" });
    expect(() => steppedWindow("nonsense", { kind: "current" }, previous)).toThrow();
  });

  it.each([
    [
      "a user's snapshot",
      { snapshotDate: "2026-01-05T09:30:00", createdBy: { user_full_name: "Ann Lee" } },
      "Ann Lee",
      /^Jan 5 \S/,
    ],
    [
      "a system snapshot",
      { snapshotDate: "2026-01-05T09:30:00", createdBy: null },
      "System",
      /^Jan 5 \S/,
    ],
    ["the current state", { snapshotDate: null }, "Since Last Save", /^current$/],
  ])("tags %s", (_name, fields, who, when) => {
    const [author, date] = snapshotTags(payload(fields));
    expect(author).toBe(who);
    expect(date).toMatch(when);
  });
});
