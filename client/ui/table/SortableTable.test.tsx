// @vitest-environment happy-dom

import { act } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SortableTable, type SortableColumn } from "./SortableTable.tsx";
import { mountRoot } from "../../testing/reactRoot.ts";

interface Row {
  _id: string;
  name?: string;
  size?: number;
  note?: string;
}

let container: HTMLDivElement;
let root: Root;
beforeEach(() => {
  ({ container, root } = mountRoot());
});

const columns: SortableColumn<Row>[] = [
  { key: "lock", type: "icon_lock" },
  { key: "name", label: "Name", sortable: true },
  { key: "size", label: "Size", sortable: true, align: "right" },
  { key: "note", fullSpan: true },
];

function draw(rows: Row[], extra: Partial<Parameters<typeof SortableTable<Row>>[0]> = {}) {
  act(() => {
    root.render(<SortableTable columns={columns} rows={rows} rowKey="_id" {...extra} />);
  });
}
function press(element: HTMLElement | null | undefined) {
  act(() => {
    element?.click();
  });
}
const bodyText = () => [...container.querySelectorAll("tbody tr")].map((tr) => tr.textContent);

describe("SortableTable", () => {
  const rows: Row[] = [
    { _id: "a", name: "Beta", size: 10 },
    { _id: "b", name: "alpha", size: 9, note: "see note" },
    { _id: "c", note: "only a note" },
  ];

  it("cycles a column's sort through asc, desc and back to the given order", () => {
    draw(rows.slice(0, 2));
    const size = container.querySelectorAll("th")[2];
    expect(bodyText()).toEqual(["Beta10", "alpha9", "see note"]);
    press(size);
    expect(bodyText()).toEqual(["alpha9", "see note", "Beta10"]);
    expect(size?.textContent).toContain("↑");
    press(size);
    expect(bodyText()).toEqual(["Beta10", "alpha9", "see note"]);
    expect(size?.textContent).toContain("↓");
    press(size);
    expect(size?.textContent).toContain("–");
  });

  it("draws a row with only full-span content as one spanning row", () => {
    draw(rows);
    const span = container.querySelectorAll(".ui-table-span-row");
    expect([...span].map((tr) => tr.textContent)).toEqual(["see note", "only a note"]);
  });

  it("shows a lock for locked rows and passes row clicks", () => {
    const onRowClick = vi.fn();
    draw(rows.slice(0, 2), { lockedDocs: { b: {} }, onRowClick });
    const [first, second] = container.querySelectorAll<HTMLElement>(
      "tbody tr.ui-table__row--clickable",
    );
    expect(first?.querySelector(".lk-icon--lock")).toBeNull();
    expect(second?.querySelector(".lk-icon--lock")).not.toBeNull();
    press(second);
    expect(onRowClick).toHaveBeenCalledWith(rows[1]);
  });

  it("shows tags for values with a colour, and empty without rows", () => {
    const tagged: SortableColumn<{ _id: string; state: unknown }>[] = [{ key: "state" }];
    act(() => {
      root.render(
        <SortableTable
          columns={tagged}
          rows={[{ _id: "x", state: { tag_color: "green", label: "ok" } }]}
          hideHeader
        />,
      );
    });
    expect(container.querySelector(".os-tag.os-bg--green")?.textContent).toBe("ok");
    expect(container.querySelector("thead")).toBeNull();
    draw([]);
    expect(bodyText()).toEqual(["empty"]);
  });
});
