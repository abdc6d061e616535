import { describe, expect, it } from "vitest";
import {
  decodeBackups,
  decodeDrive,
  decodeResources,
  decodeSnapshots,
  decodeStaff,
  decodeSummary,
} from "./decode.ts";

describe("malformed answers", () => {
  it.each([null, "text", [], { system_data: 4 }, {}])("%o decodes to empty values", (answer) => {
    expect(decodeResources(answer).host.storage.bar).toEqual([]);
    expect(decodeResources(answer).projects).toEqual([]);
    expect(decodeSummary(answer).services).toBeUndefined();
    expect(decodeBackups(answer)).toEqual({
      docs: [],
      total: 0,
      showChart: false,
      chart: undefined,
    });
    expect(decodeSnapshots(answer).chart).toBeUndefined();
    expect(decodeStaff(answer)).toEqual([]);
    expect(decodeDrive(answer)).toBeUndefined();
  });
});

describe("segments", () => {
  it("keep any other tone as used and read a missing percentage as absent", () => {
    const bar = decodeResources({
      system_data: {
        host: {
          storage: {
            bar: [{ key: "a", tone: "bright", percent: "3" }, { tone: "allocated", percent: 2 }, 7],
          },
        },
      },
    }).host.storage.bar;
    expect(bar).toEqual([
      { key: "a", label: undefined, percent: undefined, tone: "used", baseKey: undefined },
      { key: "1", label: undefined, percent: 2, tone: "allocated", baseKey: undefined },
    ]);
  });
});

describe("lists", () => {
  it("read the snapshot creator, chart columns and labels", () => {
    const page = decodeSnapshots({
      snapshot_docs: [{ _id: 5, created_by: { user_full_name: "Ada" }, snapshot_size_bytes: 10 }],
      snapshot_total: 31,
      show_activity_chart: true,
      snapshot_chart: { columns: [{ cells: [1], month: "Jan" }, "x"], y_labels: ["9", 4, null] },
    });
    expect(page.docs[0]).toMatchObject({
      _id: "5",
      user_full_name: "Ada",
      snapshot_size_bytes: 10,
    });
    expect(page.total).toBe(31);
    expect(page.chart?.columns).toEqual([{ cells: [1], label: undefined, month: "Jan" }]);
    expect(page.chart?.yLabels).toEqual(["9", "4", ""]);
  });

  it("count only a literal true as online, shown chart or mounted", () => {
    expect(decodeStaff({ staff_activity: [{ _id: "u", is_online: "yes" }] })[0]?.is_online).toBe(
      false,
    );
    expect(decodeBackups({ show_backup_chart: 1, backup_chart: {} }).showChart).toBe(false);
    expect(decodeDrive({ drive_data: { mounted: "true" } })).toEqual({
      status: "",
      message: undefined,
      mounted: false,
      usage: undefined,
    });
  });

  it("read a drive's usage only when it is an object", () => {
    const usage = { usedBytes: 1, freeBytes: 2, totalBytes: 3, usePercent: "33%" };
    expect(decodeDrive({ drive_data: { status: "ready", mounted: true, usage } })?.usage).toEqual(
      usage,
    );
    expect(decodeDrive({ drive_data: { usage: [1] } })?.usage).toBeUndefined();
  });
});
