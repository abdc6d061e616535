import { describe, expect, it } from "vitest";
import { connectionNote, counterButtons, menuTitle, toggleList, type CounterList } from "./bars.ts";

const sections = [
  {
    menu_section: "Sales",
    menu_section_entities: [{ menu_entity: "order", menu_title: "Orders" }],
  },
  {
    menu_section: "Places",
    menu_section_entities: [{ menu_entity: "location", menu_title: "Locations" }],
  },
];

describe("menuTitle", () => {
  it.each([
    ["location", "Locations"],
    ["invoice", "invoice"],
    ["", ""],
    [undefined, ""],
  ])("shows %j as %j", (entity, title) => {
    expect(menuTitle(sections, entity)).toBe(title);
  });
});

describe("counterButtons", () => {
  it("shows each counter only while above 0, in the order links, flags, reminders", () => {
    expect(counterButtons({ linkCount: 0, flagCount: null, reminderCount: 0 })).toEqual([]);
    expect(
      counterButtons({ linkCount: 3, flagCount: 12, reminderCount: 1 }).map((b) => [
        b.label,
        b.tone,
      ]),
    ).toEqual([
      ["S-3", "blue"],
      ["F-12", "orange"],
      ["R-1", "red"],
    ]);
    expect(
      counterButtons({ linkCount: 0, flagCount: 2, reminderCount: 0 }).map((b) => b.list),
    ).toEqual(["flags"]);
  });
});

describe("toggleList", () => {
  it.each<[CounterList | null, CounterList, CounterList | null]>([
    [null, "links", "links"],
    ["links", "links", null],
    ["links", "flags", "flags"],
    ["reminders", "flags", "flags"],
  ])("with %s open, a click on %s leaves %s open", (open, clicked, next) => {
    expect(toggleList(open, clicked)).toBe(next);
  });
});

describe("connectionNote", () => {
  it.each([
    ["connecting", null],
    ["connected", null],
    ["reconnecting", "offline, reconnecting…"],
    ["disconnected", "offline, reconnecting…"],
  ] as const)("while %s shows %j", (status, note) => {
    expect(connectionNote(status)).toBe(note);
  });
});
