import { describe, expect, it } from "vitest";
import { droppedRow } from "./drop.ts";

describe("the row a drop adds", () => {
  const warehouse = { _id: "loc-3" };
  const order = { _id: "order-1" };

  it("copies the dragged row under a transfer rule as a new temp row", () => {
    const line = { _id: "line-1", line_sku: "A", line_item_id: "item-9" };
    const dropped = droppedRow({ kind: "transfer", listKey: "order_lines" }, line, order, order);
    expect(dropped.listKey).toBe("order_lines");
    expect(dropped.row).not.toHaveProperty("_id");
    expect(dropped.row).toMatchObject({ line_sku: "A", line_item_id: "item-9", temp: true });
    expect(typeof dropped.row._tempId).toBe("string");
  });

  it("builds a new temp row under a target rule, keeping the reference to the source", () => {
    const staff = { _id: "staff-4", document_title: "Ann Lee" };
    const dropped = droppedRow(
      {
        kind: "target",
        listKey: "order_crew",
        defaults: {
          crew_staff_id: "$_id",
          crew_name: "$document_title",
          crew_from: "$source._id",
          crew_order: "$target._id",
          _id: "$_id",
        },
      },
      staff,
      warehouse,
      order,
    );
    expect(dropped.listKey).toBe("order_crew");
    expect(dropped.row).toMatchObject({
      crew_staff_id: "staff-4",
      crew_name: "Ann Lee",
      crew_from: "loc-3",
      crew_order: "order-1",
      temp: true,
    });
    expect(dropped.row).not.toHaveProperty("_id");
    expect(typeof dropped.row._tempId).toBe("string");
  });
});
