import { describe, expect, it, vi } from "vitest";
import {
  buildCommands,
  commandForKey,
  filterCommands,
  isSearchKey,
  type CommandActions,
  type KeyPress,
} from "./commands.ts";

const MENU = [
  {
    menu_section: "Work",
    menu_section_entities: [
      { menu_entity: "order", menu_title: "Orders" },
      { menu_entity: "company", menu_title: "Companies" },
    ],
  },
  {
    menu_section: "Field",
    menu_section_entities: [
      { menu_entity: "zone", menu_title: "Zones" },
      { menu_entity: "order", menu_title: "Orders" },
    ],
  },
];
const ENTITY_MAP = { order: "Orders", company: "Companies" };

function actions(): CommandActions {
  return {
    openLookup: vi.fn(),
    newRecord: vi.fn(),
    toggleTheme: vi.fn(),
    cycleFontSize: vi.fn(),
    cycleDockCapacity: vi.fn(),
    openSettings: vi.fn(),
    signOut: vi.fn(),
  };
}

describe("buildCommands", () => {
  it("opens every lookup of the menu, creates each offered entity once, then the fixed commands", () => {
    const commands = buildCommands(MENU, ENTITY_MAP, actions());
    expect(commands.map((c) => [c.title, c.shortcut])).toEqual([
      ["Open Orders (Work)", undefined],
      ["Open Companies", undefined],
      ["Open Zones", undefined],
      ["Open Orders (Field)", undefined],
      ["New record in Orders", undefined],
      ["New record in Companies", undefined],
      ["New record in Zones", undefined],
      ["Switch theme", undefined],
      ["Change font size", undefined],
      ["Change dock columns", undefined],
      ["Open settings", "Ctrl+,"],
      ["Sign out", undefined],
    ]);
  });

  it.each<[string, keyof CommandActions, unknown[]]>([
    ["Open Orders (Field)", "openLookup", ["Field", "order"]],
    ["Open Zones", "openLookup", ["Field", "zone"]],
    ["New record in Companies", "newRecord", ["company"]],
    ["Switch theme", "toggleTheme", []],
    ["Change font size", "cycleFontSize", []],
    ["Change dock columns", "cycleDockCapacity", []],
    ["Open settings", "openSettings", []],
    ["Sign out", "signOut", []],
  ])("runs %s through the shell's %s", (title, action, args) => {
    const given = actions();
    const command = buildCommands(MENU, ENTITY_MAP, given).find((c) => c.title === title);
    command?.run();
    expect(given[action]).toHaveBeenCalledWith(...args);
    const others = Object.entries(given).filter(([name]) => name !== action);
    for (const [, other] of others) expect(other).not.toHaveBeenCalled();
  });
});

describe("filterCommands", () => {
  const commands = buildCommands(MENU, ENTITY_MAP, actions());
  it.each([
    ["", 12, "Open Orders (Work)"],
    ["orders", 3, "Open Orders (Work)"],
    ["ORD", 3, "Open Orders (Work)"],
    ["rders", 0, undefined],
    ["new comp", 1, "New record in Companies"],
    ["dark", 1, "Switch theme"],
    ["log out", 1, "Sign out"],
    ["col", 1, "Change dock columns"],
    ["set", 1, "Open settings"],
    ["zzz", 0, undefined],
  ])("'%s' keeps %i commands, %s first", (text, count, first) => {
    const found = filterCommands(commands, text);
    expect(found).toHaveLength(count);
    expect(found[0]?.title).toBe(first);
  });

  it("puts commands whose title has a word starting with the text before those found by other words", () => {
    expect(filterCommands(commands, "c").map((c) => c.title)).toEqual([
      "Open Companies",
      "New record in Companies",
      "Change font size",
      "Change dock columns",
      "New record in Orders",
      "New record in Zones",
    ]);
  });
});

const press = (over: Partial<KeyPress>): KeyPress => ({
  key: "",
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  target: { tagName: "BODY" },
  ...over,
});

describe("the shell's keys", () => {
  it.each<[string, Partial<KeyPress>, boolean]>([
    ["Ctrl+K", { key: "k", ctrlKey: true }, true],
    [
      "Ctrl+K in a text field",
      { key: "k", ctrlKey: true, target: { tagName: "INPUT", type: "text" } },
      true,
    ],
    ["Cmd+K", { key: "K", metaKey: true }, true],
    ["Ctrl+Alt+K", { key: "k", ctrlKey: true, altKey: true }, false],
    ["plain K", { key: "k" }, false],
    ["/ on the page", { key: "/" }, true],
    ["/ on a button", { key: "/", target: { tagName: "BUTTON" } }, true],
    ["/ on a checkbox", { key: "/", target: { tagName: "INPUT", type: "checkbox" } }, true],
    ["/ without a focused element", { key: "/", target: null }, true],
    ["/ in a text input", { key: "/", target: { tagName: "INPUT", type: "text" } }, false],
    ["/ in an input of no type", { key: "/", target: { tagName: "input" } }, false],
    ["/ in a text area", { key: "/", target: { tagName: "TEXTAREA" } }, false],
    ["/ in edited text", { key: "/", target: { tagName: "DIV", isContentEditable: true } }, false],
    ["Ctrl+/", { key: "/", ctrlKey: true }, false],
  ])("%s focuses the search: %s", (_, over, expected) => {
    expect(isSearchKey(press(over))).toBe(expected);
  });

  it.each<[string, Partial<KeyPress>, string | undefined]>([
    ["Ctrl+,", { key: ",", ctrlKey: true }, "settings"],
    [",", { key: "," }, undefined],
    ["Ctrl+Alt+,", { key: ",", ctrlKey: true, altKey: true }, undefined],
  ])("%s runs %s", (_, over, id) => {
    const commands = buildCommands(MENU, ENTITY_MAP, actions());
    expect(commandForKey(commands, press(over))?.id).toBe(id);
  });
});
