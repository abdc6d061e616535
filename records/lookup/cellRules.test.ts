import { describe, expect, it } from "vitest";
import type { ColumnDef, HitDoc } from "../config/types.ts";
import {
  cellContent,
  clockTime,
  columnClass,
  columnKind,
  columnLabel,
  dayLabel,
  groupNumber,
  isNarrowPane,
  ordinal,
  urgencyOf,
  type CellContext,
} from "./cellRules.ts";
import { dayToIso } from "../fields/dates.ts";
import { restoreTimeZoneAfterEach } from "../../client/testing/timeZone.ts";

// Tuesday 15 December 2026, 10:00 local time.
const NOW = new Date(2026, 11, 15, 10, 0);
const at = (days: number, hours = 10, minutes = 0) => new Date(2026, 11, 15 + days, hours, minutes);

/** A cell context; a pane width stands for the narrowness it gives. */
type ContextChange = Partial<Omit<CellContext, "narrow">> & { paneWidth?: number | null };
const context = ({ paneWidth = 800, ...change }: ContextChange = {}): CellContext => ({
  locked: false,
  flagged: undefined,
  narrow: isNarrowPane(paneWidth),
  now: NOW.getTime(),
  ...change,
});
const row = (fields: Record<string, unknown> = {}): HitDoc => ({ _id: "r1", ...fields });

describe("columnKind and columnLabel", () => {
  it.each([
    [{}, "text"],
    [{ tile_table_type: "money" }, "money"],
    [{ table_column_type: "date", tile_table_type: "money" }, "date"],
    [{ table_column_type: "hologram" }, "text"],
  ])("reads the kind of %j as %s", (column, kind) => {
    expect(columnKind(column)).toBe(kind);
  });

  it.each([
    [{ table_column_label: "A", tile_table_label: "B" }, "B"],
    [{ table_column_label: "A" }, "A"],
    [{}, ""],
  ])("labels %j as %j", (column, label) => {
    expect(columnLabel(column)).toBe(label);
  });
});

describe("cellContent", () => {
  const text = (value: string) => ({ kind: "text", text: value });
  it.each<[string, ColumnDef, Record<string, unknown>, ContextChange, unknown]>([
    ["a plain value", { table_column_key: "name" }, { name: "Acme" }, {}, text("Acme")],
    ["a missing value", { table_column_key: "name" }, {}, {}, text("—")],
    ["a null value", { table_column_key: "name" }, { name: null }, {}, text("—")],
    ["an empty text", { table_column_key: "name" }, { name: "" }, {}, text("—")],
    ["no key at all", { table_column_label: "X" }, { name: "Acme" }, {}, text("—")],
    ["zero", { table_column_key: "n" }, { n: 0 }, {}, text("0")],
    [
      "a $ path",
      { table_column_key: "$addr.city" },
      { addr: { city: "Franklin" } },
      {},
      text("Franklin"),
    ],
    ["a $ path through nothing", { table_column_key: "$addr.city" }, {}, {}, text("—")],
    [
      "an object's field",
      { tile_table_key: "company", tile_table_object_key: "document_title" },
      { company: { _id: "c", document_title: "Acme" } },
      {},
      text("Acme"),
    ],
    [
      "an object without the field",
      { tile_table_key: "company", tile_table_object_key: "document_title" },
      { company: { _id: "c" } },
      {},
      text("—"),
    ],
    [
      "money with grouping",
      { table_column_key: "t", table_column_type: "money" },
      { t: 1234567.5 },
      {},
      text("1,234,567.5"),
    ],
    [
      "a number with three decimals at most",
      { table_column_key: "t", tile_table_type: "number" },
      { t: 3.14159 },
      {},
      text("3.142"),
    ],
    [
      "a numeric text",
      { table_column_key: "t", tile_table_type: "number" },
      { t: "2500" },
      {},
      text("2,500"),
    ],
    [
      "a short date",
      { table_column_key: "d", table_column_type: "date_short" },
      { d: at(-20).toISOString() },
      {},
      text("Nov 25"),
    ],
    [
      "a date",
      { table_column_key: "d", table_column_type: "date" },
      { d: at(20).toISOString() },
      {},
      text("Jan 4"),
    ],
    [
      "a date that is not one",
      { table_column_key: "d", table_column_type: "date" },
      { d: "soon" },
      {},
      text("soon"),
    ],
    [
      "a status tag",
      {
        table_column_key: "s",
        table_column_type: "status_tag",
        tile_table_tag_colors: { open: "os-bg--green" },
      },
      { s: "open" },
      {},
      { kind: "tag", text: "open", className: "os-bg--green" },
    ],
    [
      "a status tag without a colour",
      { table_column_key: "s", table_column_type: "status_tag" },
      { s: "odd" },
      {},
      { kind: "tag", text: "odd", className: "" },
    ],
    [
      "a lock on a locked row",
      { table_column_type: "icon_lock" },
      {},
      { locked: true },
      { kind: "lock" },
    ],
    ["no lock on a free row", { table_column_type: "icon_lock" }, {}, {}, { kind: "blank" }],
    [
      "a flag from the flagged set",
      { table_column_type: "icon_flag", tile_table_key: "f" },
      {},
      { flagged: true },
      { kind: "flag" },
    ],
    [
      "a flag the set cleared",
      { table_column_type: "icon_flag", tile_table_key: "f" },
      { f: true },
      { flagged: false },
      { kind: "blank" },
    ],
    [
      "a flag from the row when the set has none",
      { table_column_type: "icon_flag", tile_table_key: "f" },
      { f: true },
      {},
      { kind: "flag" },
    ],
    [
      "no flag",
      { table_column_type: "icon_flag", tile_table_key: "f" },
      { f: false },
      {},
      { kind: "blank" },
    ],
    [
      "an empty next contact",
      { table_column_key: "n", table_column_type: "next_contact" },
      {},
      {},
      text("—"),
    ],
    [
      "an empty narrow next contact",
      { table_column_key: "n", table_column_type: "next_contact" },
      {},
      { paneWidth: 400 },
      { kind: "blank" },
    ],
  ])("shows %s", (_, column, fields, change, expected) => {
    expect(cellContent(column, row(fields), context(change))).toEqual(expected);
  });

  const contact = { table_column_key: "n", table_column_type: "next_contact" };
  it.each<[string, Date, number | null, unknown]>([
    [
      "10 minutes ahead as a yellow tag",
      at(0, 10, 10),
      800,
      { kind: "tag", text: `Today ${clockTime(at(0, 10, 10))}`, className: "os-bg--yellow" },
    ],
    [
      "an hour past as a red tag",
      at(0, 9),
      800,
      { kind: "tag", text: `Today ${clockTime(at(0, 9))}`, className: "os-bg--red" },
    ],
    [
      "tomorrow as a plain tag",
      at(1, 9),
      null,
      { kind: "tag", text: `Tomorrow ${clockTime(at(1, 9))}`, className: "" },
    ],
    [
      "12 days ahead with the ordinal",
      at(12, 8),
      800,
      { kind: "tag", text: `Dec 27th ${clockTime(at(12, 8))}`, className: "" },
    ],
    [
      "10 minutes ahead in a narrow pane as a soon dot",
      at(0, 10, 10),
      400,
      { kind: "dot", className: "is-clock--soon" },
    ],
    [
      "past in a narrow pane as an overdue dot",
      at(-1),
      449,
      { kind: "dot", className: "is-clock--overdue" },
    ],
    [
      "later in a narrow pane as a faded dot",
      at(3),
      100,
      { kind: "dot", className: "is-clock--faded" },
    ],
  ])("shows a next contact %s", (_, when, paneWidth, expected) => {
    expect(cellContent(contact, row({ n: when.toISOString() }), context({ paneWidth }))).toEqual(
      expected,
    );
  });
});

describe("dayLabel", () => {
  it.each<[number, string]>([
    [0, "Today"],
    [1, "Tomorrow"],
    [-1, "Yesterday"],
    [2, "Thu"],
    [6, "Mon"],
    [7, "Dec 22nd"],
    [-2, "Dec 13th"],
    [6 - 14, "Dec 7th"],
    [16, "Dec 31st"],
    [17, "Jan 1st"],
    [18, "Jan 2nd"],
    [19, "Jan 3rd"],
    [27, "Jan 11th"],
    [28, "Jan 12th"],
    [29, "Jan 13th"],
    [37, "Jan 21st"],
    [38, "Jan 22nd"],
    [39, "Jan 23rd"],
  ])("labels %i days from today as %s", (days, label) => {
    expect(dayLabel(at(days, 23, 59), NOW)).toBe(label);
  });

  it("goes by calendar day, not by 24 hours", () => {
    const lateNow = new Date(2026, 11, 15, 23, 50);
    expect(dayLabel(new Date(2026, 11, 16, 0, 5), lateNow)).toBe("Tomorrow");
    expect(dayLabel(new Date(2026, 11, 15, 0, 1), lateNow)).toBe("Today");
  });
});

describe("ordinal, groupNumber and urgencyOf", () => {
  it.each([
    [1, "1st"],
    [2, "2nd"],
    [3, "3rd"],
    [4, "4th"],
    [11, "11th"],
    [12, "12th"],
    [13, "13th"],
    [21, "21st"],
    [22, "22nd"],
    [23, "23rd"],
    [30, "30th"],
    [31, "31st"],
  ])("writes day %i as %s", (day, text) => {
    expect(ordinal(day)).toBe(text);
  });

  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1,000"],
    [-12345.678, "-12,345.678"],
    [0.0004, "0"],
  ])("groups %d as %s", (value, text) => {
    expect(groupNumber(value)).toBe(text);
  });

  it.each([
    [-1, "overdue"],
    [0, "soon"],
    [29 * 60_000, "soon"],
    [30 * 60_000, "later"],
  ])("calls a moment %i ms ahead %s", (ahead, urgency) => {
    expect(urgencyOf(NOW.getTime() + ahead, NOW.getTime())).toBe(urgency);
  });
});

describe("columnClass", () => {
  it.each<[Parameters<typeof columnClass>[0], number | null, string]>([
    ["icon_lock", 800, "is-icon-col"],
    ["icon_flag", null, "is-icon-col"],
    ["next_contact", 449, "is-icon-col"],
    ["next_contact", 450, "is-next-contact-col"],
    ["next_contact", null, "is-next-contact-col"],
    ["money", 300, ""],
  ])("gives %s at pane width %s the class %j", (kind, width, className) => {
    expect(columnClass(kind, width)).toBe(className);
  });
});

describe("date cells in each machine zone", () => {
  restoreTimeZoneAfterEach();

  it.each(["America/Los_Angeles", "Pacific/Auckland", "UTC"])(
    "under TZ=%s show a date-only value's own day",
    (tz) => {
      process.env.TZ = tz;
      const column = { table_column_key: "d", table_column_type: "date_short" };
      for (const [value, shown] of [
        [dayToIso("2026-03-05"), "Mar 5"],
        [dayToIso("2026-03-08"), "Mar 8"],
        [dayToIso("2026-04-05"), "Apr 5"],
        [dayToIso("2024-02-29"), "Feb 29"],
        ["2026-12-31", "Dec 31"],
      ]) {
        expect(cellContent(column, row({ d: value }), context())).toEqual({
          kind: "text",
          text: shown,
        });
      }
    },
  );
});
