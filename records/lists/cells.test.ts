import { describe, expect, it } from "vitest";
import {
  cellSpanClass,
  durationText,
  fixedCellText,
  hasRunningEntry,
  isRowDraggable,
  readOnlyCellText,
  tableCell,
} from "./cells.ts";

const ZONE = "America/Chicago";

describe("read-only card cells", () => {
  it.each([
    ["the value", { section_key: "a" }, { a: "x" }, "x"],
    [
      "the fallback when the value is null",
      { section_key: "a", section_fallback_key: "b" },
      { a: null, b: "y" },
      "y",
    ],
    ["nothing", { section_key: "a", section_fallback_key: "b" }, {}, "—"],
    ["money", { section_type: "money_fragment", section_key: "a" }, { a: 1234.5 }, "$1,234.50"],
    [
      "an object by its display key",
      { section_key: "a", section_display_key: "code" },
      { a: { code: "Z9", item_memo: "m" } },
      "Z9",
    ],
    [
      "an object by its usual name",
      { section_key: "a" },
      { a: { company_name: "Acme", document_title: "t" } },
      "Acme",
    ],
    ["an object without a name", { section_key: "a" }, { a: { other: 1 } }, "—"],
    ["a number", { section_key: "a" }, { a: 0 }, "0"],
    ["a refused path", { section_key: "__proto__.x" }, {}, "—"],
  ])("shows %s", (_name, cell, row, text) => {
    expect(readOnlyCellText(cell, row, ZONE)).toBe(text);
  });
});

describe("card cell spans", () => {
  it.each([
    [undefined, 4, null],
    [2, 4, "lc__cell--span2"],
    [3, 4, "lc__cell--span3"],
    [4, 4, "lc__cell--full"],
    [9, 4, "lc__cell--full"],
    [2, 2, "lc__cell--full"],
    [3, 2, "lc__cell--full"],
    [1, 2, null],
  ])("a span of %s in %i columns takes %s", (span, columns, name) => {
    expect(cellSpanClass(span, columns)).toBe(name);
  });
});

describe("whether a card can be dragged", () => {
  it.each([
    [true, { _id: "1" }, false, true],
    [true, { _id: "1", temp: true }, false, false],
    [true, { _id: "1" }, true, false],
    [{ key: "units", truthy: true }, { units: 3 }, false, true],
    [{ key: "units", truthy: true }, { units: 0 }, false, false],
    [undefined, { _id: "1" }, false, false],
  ])("%j over %j (read-only %s): %s", (rule, row, readOnly, draggable) => {
    expect(isRowDraggable(rule, row, readOnly)).toBe(draggable);
  });
});

describe("time entries", () => {
  const now = Date.parse("2026-03-02T15:00:00Z");
  it.each([
    [{ time_in_date: "2026-03-02T14:58:55Z" }, "0:01:05"],
    [{ time_in_date: "2026-03-02T03:00:00Z", time_out_date: "2026-03-02T14:30:09Z" }, "11:30:09"],
    [{ time_in_date: "2026-03-02T16:00:00Z" }, "0:00:00"],
    [{ time_out_date: "2026-03-02T14:30:09Z" }, "—"],
    [{ time_in_date: "soon" }, "—"],
  ])("%j lasts %s", (row, text) => {
    expect(durationText(row, now)).toBe(text);
  });

  it.each([
    [[{ time_in_date: "x" }], true],
    [[{ time_in_date: "x", time_out_date: "y" }], false],
    [[{}, { time_out_date: "y" }], false],
  ])("%j runs: %s", (rows, running) => {
    expect(hasRunningEntry(rows)).toBe(running);
  });
});

describe("list table cells", () => {
  const context = {
    now: new Date(2026, 2, 2, 15, 0).getTime(),
    entityName: (entity: string) => (entity === "company" ? "Company" : undefined),
  };
  it.each([
    [{ section_key: "e", section_type: "entity_map" }, { e: "company" }, "Company"],
    [{ section_key: "e", section_type: "entity_map" }, { e: "widget" }, "widget"],
    [{ section_key: "e", section_type: "entity_map" }, {}, "—"],
    [{ section_key: "d", section_type: "date_short" }, { d: "2026-01-05" }, "Jan 5"],
    [{ section_key: "d", section_type: "date_short" }, {}, "—"],
    [{ section_key: "t" }, { t: "plain" }, "plain"],
    [{ section_key: "t" }, { t: "" }, "—"],
  ])("%j over %j shows %s", (column, row, text) => {
    expect(tableCell(column, row, context)).toEqual({ kind: "text", text });
  });

  it("shows a date and time as its day with the clock time beside it", () => {
    const cell = tableCell(
      { section_key: "d", section_type: "datetime" },
      { d: new Date(2026, 2, 1, 9, 30).toISOString() },
      context,
    );
    expect(cell).toMatchObject({ kind: "datetime", day: "Yesterday" });
  });
});

describe("fixed table cells", () => {
  const now = new Date(2026, 2, 10, 12, 0).getTime();
  const record = {
    total: 1500,
    ordered: new Date(2026, 2, 3, 9).toISOString(),
    today: new Date(2026, 2, 10, 8).toISOString(),
    due: null,
  };
  it.each([
    ["a given value", { value: "Order" }, "Order"],
    ["money", { key: "total", type: "money" }, "$1,500.00"],
    ["missing money", { key: "none", type: "money" }, "—"],
    ["a date", { key: "ordered", type: "date" }, "Mar 3"],
    ["an empty date", { key: "due", type: "date" }, "—"],
    ["an age", { key: "ordered", type: "age" }, "7d"],
    ["an age of today", { key: "today", type: "age" }, "Today"],
    [
      "a falsy value shown only when truthy",
      { key: "due", type: "date", show_if: { truthy: true } },
      "",
    ],
    ["no specification", undefined, ""],
    ["text", { key: "total" }, "1500"],
  ])("shows %s", (_name, spec, text) => {
    expect(fixedCellText(spec, record, now)).toBe(text);
  });
});
