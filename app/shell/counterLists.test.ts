import { describe, expect, it } from "vitest";
import { counterRows, linkCountOf } from "./counterLists.ts";

const names = { order: "Orders", company: "Companies" };
const now = new Date(2026, 5, 10, 9, 0);
const at = (day: number, hour: number) => new Date(2026, 5, day, hour, 30).toISOString();

describe("counterRows", () => {
  it.each([
    [
      "a link from a colleague",
      {
        _id: "l1",
        link_entity: "order",
        link_document_id: "o1",
        link_message: "please look",
        created_date: at(3, 10),
        created_by: { user_full_name: "Ada Park" },
      },
      { tag: "Ada Park :: Orders", side: "Jun 3", text: "please look", linkId: "l1" },
    ],
    [
      "a link without sharer or message, of an entity the map lacks",
      { _id: 7, link_entity: "widget", link_document_id: 12, link_message: "" },
      {
        tag: "Shared Link :: widget",
        side: "",
        text: "-",
        linkId: "7",
        documentId: "12",
      },
    ],
  ])("reads %s", (_name, row, expected) => {
    expect(counterRows("links", { hits: [row] }, names, now)).toEqual([
      expect.objectContaining(expected),
    ]);
  });

  it.each([
    ["today", at(10, 14), "Today"],
    ["tomorrow", at(11, 8), "Tomorrow"],
    ["an overdue day", at(9, 8), "Yesterday"],
  ])("tags a task due %s with its day label and clock time", (_name, due, day) => {
    const [row] = counterRows(
      "reminders",
      {
        hits: [
          {
            _id: "r1",
            reminder_due_date: due,
            reminder_entity: "company",
            reminder_document_id: "c1",
            reminder_details: "",
          },
        ],
      },
      names,
      now,
    );
    expect(row?.tag.startsWith(`${day} `)).toBe(true);
    expect(row).toMatchObject({ side: "Companies", text: "-", entity: "company", linkId: null });
  });

  it("gives an undated task no tag", () => {
    const [row] = counterRows(
      "reminders",
      {
        hits: [
          {
            _id: "r2",
            reminder_due_date: null,
            reminder_entity: "order",
            reminder_document_id: "o2",
            reminder_details: "call back",
          },
        ],
      },
      names,
      now,
    );
    expect(row).toMatchObject({ tag: "", text: "call back" });
  });

  it("reads a flag as its record's entity and message", () => {
    expect(
      counterRows(
        "flags",
        {
          hits: [
            {
              _id: "f1",
              flag_message: "Flagged by Ada",
              flag_document_entity: "order",
              flag_document_id: "o9",
            },
          ],
        },
        names,
        now,
      ),
    ).toEqual([
      expect.objectContaining({
        tag: "Orders",
        text: "Flagged by Ada",
        entity: "order",
        documentId: "o9",
      }),
    ]);
  });

  it.each([
    ["no answer", undefined],
    ["no hits", {}],
    ["hits that are no list", { hits: "x" }],
    ["rows that name no record", { hits: [{ _id: "f1", flag_message: "m" }, null, 3] }],
  ])("is empty for %s", (_name, answer) => {
    expect(counterRows("flags", answer, names, now)).toEqual([]);
  });
});

describe("linkCountOf", () => {
  it.each([
    [{ linkCount: 2 }, 2],
    [{ linkCount: 0 }, 0],
    [{}, null],
    [{ linkCount: "2" }, null],
    [null, null],
  ])("reads %j as %j", (answer, count) => {
    expect(linkCountOf(answer)).toBe(count);
  });
});
