import { describe, expect, it } from "vitest";
import { decodeResources, type Segment } from "./decode.ts";
import {
  hasAllocatedColumn,
  listedRows,
  percentText,
  segmentHoverText,
  segmentPercent,
  segmentWidth,
  shownTone,
  storageCards,
} from "./storageCards.ts";

const GB = 1024 ** 3;

function segment(patch: Partial<Segment>): Segment {
  return {
    key: "k",
    label: undefined,
    percent: undefined,
    tone: "used",
    baseKey: undefined,
    ...patch,
  };
}

function resources(patch: { systemUsedBytes?: number } = {}) {
  return decodeResources({
    system_data: {
      host: {
        storage: {
          usedBytes: 60 * GB,
          totalBytes: 100 * GB,
          systemUsedBytes: patch.systemUsedBytes ?? 0,
          systemUsedPercent: 12,
          bar: [
            { key: "vantle", label: "vantle", percent: 30, tone: "used", baseKey: "vantle" },
            { key: "mail", label: "mail", percent: 5, tone: "used", baseKey: "mail" },
            { key: "unused", label: "Unused", percent: 40, tone: "unused", baseKey: "unused" },
          ],
        },
        memory: {
          usedBytes: 8 * GB,
          totalBytes: 16 * GB,
          systemUsedBytes: 2 * GB,
          systemUsedPercent: 12.5,
          bar: [],
        },
      },
      stack: {
        projectName: "vantle",
        storage: { bytes: 30 * GB, bar: [{ key: "db", percent: 70, tone: "used", baseKey: "db" }] },
        memory: { usageBytes: 3 * GB, allocatedBytes: 4 * GB, bar: [] },
        services: [
          { key: "db", service: "database", storageBytes: 21 * GB, memoryUsageBytes: GB },
          { key: "api", service: "api", storageBytes: 9 * GB, memoryAllocatedBytes: GB },
          { service: "Unallocated", storageBytes: GB, memoryUsageBytes: GB },
        ],
      },
      projects: [
        { projectName: "mail", storage: { bytes: 5 * GB }, memory: { usageBytes: GB } },
        { projectName: "idle", storage: { bytes: 0 }, memory: {} },
        {
          projectName: "vantle",
          storage: { bytes: 30 * GB },
          memory: { usageBytes: 3 * GB, allocatedBytes: 4 * GB },
        },
      ],
    },
  });
}

describe("storage cards", () => {
  it("lists projects with bytes, largest first, with their bar percentages", () => {
    const [hostStorage] = storageCards(resources());
    expect(hostStorage?.rows.map((row) => [row.label, row.used, row.percent])).toEqual([
      ["vantle", "30.00 GB", 30],
      ["mail", "5.00 GB", 5],
    ]);
  });

  it.each([
    [0, false],
    [3 * GB, true],
  ])("lists Host System with %s system bytes: %s", (systemUsedBytes, listed) => {
    const [hostStorage] = storageCards(resources({ systemUsedBytes }));
    const row = hostStorage?.rows.find((r) => r.label === "Host System");
    expect(row !== undefined).toBe(listed);
    if (row) expect(row.percent).toBe(12);
  });

  it("gives memory rows used and allocated sizes, Host System allocated —", () => {
    const [, hostMemory] = storageCards(resources());
    expect(hostMemory?.rows.map((row) => [row.label, row.used, row.allocated])).toEqual([
      ["vantle", "3.00 GB", "4.00 GB"],
      ["Host System", "2.00 GB", "—"],
      ["mail", "1.00 GB", "—"],
    ]);
    expect(hasAllocatedColumn(hostMemory?.rows ?? [])).toBe(true);
  });

  it("titles the stack cards by the project and keys service rows by their key", () => {
    const cards = storageCards(resources());
    const stackStorage = cards[2];
    expect(cards.map((card) => card.title)).toEqual([
      "HOST STORAGE",
      "HOST MEMORY",
      "VANTLE STORAGE",
      "VANTLE MEMORY",
    ]);
    expect(stackStorage?.rows.map((row) => [row.key, row.percent])).toEqual([
      ["db", 70],
      ["api", undefined],
      ["Unallocated", undefined],
    ]);
    expect(hasAllocatedColumn(stackStorage?.rows ?? [])).toBe(false);
  });

  it("leaves free-space rows out of the table but keeps every segment on the bar", () => {
    const cards = storageCards(resources());
    expect(listedRows(cards[2]?.rows ?? []).map((row) => row.label)).toEqual(["database", "api"]);
    expect(cards[0]?.segments.map((s) => s.label)).toEqual(["vantle", "mail", "Unused"]);
  });

  it("falls back for the totals: stack memory from allocated, then the host's", () => {
    const cards = storageCards(resources());
    expect(cards.map((card) => [card.usedBytes, card.totalBytes])).toEqual([
      [60 * GB, 100 * GB],
      [8 * GB, 16 * GB],
      [30 * GB, 30 * GB],
      [3 * GB, 4 * GB],
    ]);
  });

  it("reads 0 of 0 with no rows under STACK titles without resources", () => {
    const cards = storageCards(null);
    expect(cards.map((card) => card.title)).toEqual([
      "HOST STORAGE",
      "HOST MEMORY",
      "STACK STORAGE",
      "STACK MEMORY",
    ]);
    expect(cards.every((c) => c.usedBytes === 0 && c.totalBytes === 0 && c.rows.length === 0)).toBe(
      true,
    );
  });
});

describe("segments", () => {
  const bar = [
    segment({ baseKey: "a", tone: "allocated", percent: 9 }),
    segment({ baseKey: "a", tone: "used", percent: 4 }),
    segment({ baseKey: "b", tone: "used", percent: 7 }),
  ];

  it.each([
    ["a", 4],
    ["b", 7],
    ["c", undefined],
  ])("the used percentage of %s is %s", (key, expected) => {
    expect(segmentPercent(bar, key)).toBe(expected);
  });

  it.each([
    [segment({ label: "db", percent: 12.5 }), "db (12.5%)"],
    [segment({ label: "db" }), "db"],
    [segment({ percent: 3 }), undefined],
  ])("hover text of %o is %s", (s, expected) => {
    expect(segmentHoverText(s)).toBe(expected);
  });

  it.each([
    [segment({ percent: -3 }), 0],
    [segment({}), 0],
    [segment({ percent: 22 }), 22],
  ])("width of %o is %s", (s, expected) => {
    expect(segmentWidth(s)).toBe(expected);
  });

  it("draws other rows' segments unused while a row is pointed at", () => {
    expect(bar.map((s) => shownTone(s, "a"))).toEqual(["allocated", "used", "unused"]);
    expect(bar.map((s) => shownTone(s, null))).toEqual(["allocated", "used", "used"]);
  });

  it.each([
    [12, "12%"],
    [undefined, "—"],
  ])("percentage %s reads %s", (percent, expected) => {
    expect(percentText(percent)).toBe(expected);
  });
});
