import { describe, expect, it } from "vitest";
import { isColumnVisible, tableColumnsFor } from "./columns.ts";

describe("isColumnVisible", () => {
  it.each<[Record<string, unknown>, number | null, boolean]>([
    [{}, 100, true],
    [{ tile_table_hide_width: 600 }, null, true],
    [{ tile_table_hide_width: 600 }, 600, true],
    [{ tile_table_hide_width: 600 }, 599, false],
  ])("shows %j in a pane of %s px: %s", (column, width, visible) => {
    expect(isColumnVisible(column, width)).toBe(visible);
  });
});

describe("tableColumnsFor", () => {
  const columns = [
    { table_column_type: "icon_lock" },
    { table_column_key: "name", table_column_label: "Name", table_column_width: "220px" },
    { table_column_key: "city", table_column_label: "City", tile_table_hide_width: 700 },
    { table_column_key: "next", table_column_type: "next_contact" },
    { table_column_key: "n", table_column_width: 90 },
  ];

  it("drops hidden columns and keeps each one's position as its id", () => {
    expect(tableColumnsFor(columns, 650).map((c) => c.id)).toEqual(["0", "1", "3", "4"]);
    expect(tableColumnsFor(columns, 700).map((c) => c.id)).toEqual(["0", "1", "2", "3", "4"]);
  });

  it("gives plain columns their header and clip widths, classed columns neither", () => {
    const [lock, name, city, next, number] = tableColumnsFor(columns, null);
    expect(lock).toMatchObject({ className: "is-icon-col", headerWidth: null, cellMaxWidth: null });
    expect(name).toMatchObject({ className: "", headerWidth: "220px", cellMaxWidth: 220 });
    expect(city).toMatchObject({ headerWidth: "auto", cellMaxWidth: 200 });
    expect(next).toMatchObject({ className: "is-next-contact-col", headerWidth: null });
    expect(number).toMatchObject({ headerWidth: "90px", cellMaxWidth: 90 });
  });

  it("gives the same list for widths that lay the columns out alike", () => {
    expect(tableColumnsFor(columns, 800)).toBe(tableColumnsFor(columns, 1200));
    expect(tableColumnsFor(columns, 800)).not.toBe(tableColumnsFor(columns, 650));
    expect(tableColumnsFor(columns, 460)).not.toBe(tableColumnsFor(columns, 440));
  });

  it("turns a next-contact column into an icon column in a narrow pane", () => {
    expect(tableColumnsFor(columns, 400)[2]).toMatchObject({
      kind: "next_contact",
      className: "is-icon-col",
    });
  });
});
