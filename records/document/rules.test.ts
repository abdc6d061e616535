import { describe, expect, it } from "vitest";
import {
  columnCount,
  isSectionShown,
  passesShowIf,
  sectionStatus,
  slotSpan,
  slotStatusClass,
  tabState,
  readOnlySection,
} from "./rules.ts";

describe("display rules", () => {
  it.each([
    ["no rule", undefined, { a: 1 }, true],
    ["a rule without a test", { key: "a" }, { a: 1 }, true],
    ["in, value listed", { key: "a", in: [1, 2] }, { a: 2 }, true],
    ["in, value not listed", { key: "a", in: [1, 2] }, { a: 3 }, false],
    ["not_in, value listed", { key: "a", not_in: [1] }, { a: 1 }, false],
    ["not_in, value missing", { key: "a", not_in: [1] }, {}, true],
    ["truthy, set", { key: "a", truthy: true }, { a: "x" }, true],
    ["truthy, empty text", { key: "a", truthy: true }, { a: "" }, false],
    ["falsy, zero", { key: "a", falsy: true }, { a: 0 }, true],
    ["falsy, set", { key: "a", falsy: true }, { a: 1 }, false],
    ["eq, equal", { key: "a", eq: "open" }, { a: "open" }, true],
    ["eq, different", { key: "a", eq: "open" }, { a: "closed" }, false],
    ["eq null, missing value", { key: "a", eq: null }, {}, true],
    ["eq null, set value", { key: "a", eq: null }, { a: 0 }, false],
    ["in wins over eq", { key: "a", in: [1], eq: 2 }, { a: 1 }, true],
    ["not_in wins over truthy", { key: "a", not_in: [1], truthy: true }, { a: 1 }, false],
    ["truthy wins over falsy", { key: "a", truthy: true, falsy: true }, { a: 1 }, true],
    ["an inherited member reads as missing", { key: "constructor", truthy: true }, {}, false],
    ["a refused name reads as missing", { key: "__proto__", falsy: true }, {}, true],
  ])("%s", (_name, rule, record, shown) => {
    expect(passesShowIf(rule, record)).toBe(shown);
  });
});

describe("the active tab", () => {
  const bar = {
    section_type: "section_tabs",
    section_tabs: [
      { tab_label: "One", tab_value: "one" },
      { tab_label: "Two", tab_value: "two", show_if: { key: "kind", eq: "b" } },
      { tab_label: "Three", tab_value: "three" },
    ],
    section_default_tab: "three",
  };

  it.each([
    ["the stored visible tab", bar, { meta__active_tab: "one" }, "one"],
    ["the default when the stored tab is hidden", bar, { meta__active_tab: "two" }, "three"],
    ["the stored tab once its rule passes", bar, { meta__active_tab: "two", kind: "b" }, "two"],
    ["the default when nothing is stored", bar, {}, "three"],
    [
      "the first visible tab without a default",
      { ...bar, section_default_tab: null },
      { meta__active_tab: "gone" },
      "one",
    ],
    ["null without visible tabs", { section_type: "section_tabs", section_tabs: [] }, {}, null],
    [
      "a stored value under the section's own key",
      { ...bar, section_key: "stage" },
      { stage: "one", meta__active_tab: "three" },
      "one",
    ],
  ])("is %s", (_name, section, record, active) => {
    expect(tabState(section, record).active).toBe(active);
  });

  it("lists only the visible tabs and stores under meta__active_tab by default", () => {
    const state = tabState(bar, {});
    expect(state.key).toBe("meta__active_tab");
    expect(state.tabs.map((tab) => tab.label)).toEqual(["One", "Three"]);
  });

  it.each([
    ["with its list key under that tab", { section_list_key: "orders" }, "orders", true],
    ["with its list key under another tab", { section_list_key: "orders" }, "notes", false],
    ["without a list key when no tab is active", {}, null, true],
    ["without a list key under a tab", {}, "orders", false],
  ])("a tab_fragment %s shows: %s", (_name, extra, active, shown) => {
    expect(isSectionShown({ section_type: "tab_fragment", ...extra }, {}, active)).toBe(shown);
  });

  it("skips section types it does not know", () => {
    expect(isSectionShown({ section_type: "chart_fragment" }, {}, null)).toBe(false);
  });
});

describe("slot status classes", () => {
  it.each([
    ["its own key", { name: "added", "name.first": "changed" }, "added"],
    [
      "changed below before added and removed",
      { "lines[1]": "added", "name.a": "removed", "name.b": "changed" },
      "changed",
    ],
    ["added below before removed", { "name.a": "removed", "name.b": "added" }, "added"],
    ["removed below", { "name.a": "removed" }, "removed"],
    ["nothing for a prefix that is not a path", { names: "changed" }, null],
    ["nothing without entries", {}, null],
  ])("take %s", (_name, differences, status) => {
    expect(sectionStatus("name", differences)).toBe(status);
  });

  it.each([
    ["text_fragment", "sw-slot--changed"],
    ["section_break", "sw-slot--changed"],
    ["card_fragment", null],
    ["tab_fragment", null],
    ["section_tabs", null],
  ])("a %s slot gets %s", (type, expected) => {
    expect(slotStatusClass({ section_type: type, section_key: "name" }, { name: "changed" })).toBe(
      expected,
    );
  });
});

describe("columns", () => {
  it.each([
    [470, 2],
    [479, 2],
    [480, 4],
    [900, 4],
    [0, 4],
  ])("a body %d px wide has %d columns", (width, columns) => {
    expect(columnCount(width)).toBe(columns);
  });

  it.each([
    [{ section_span: 4 }, 470, 2],
    [{}, 470, 2],
    [{}, 900, 4],
    [{ section_span: 1 }, 470, 1],
    [{ section_span: 3 }, 900, 3],
    [{ section_span: 9 }, 900, 4],
  ])("a section %j in a %d px body spans %d", (section, width, span) => {
    expect(slotSpan(section, columnCount(width))).toBe(span);
  });
});

describe("read-only sections", () => {
  it("marks the section and every part of its card schema read-only", () => {
    const section = {
      section_type: "card_fragment",
      section_key: "site",
      section_card_schema: {
        card_sections: [{ section_key: "name", section_type: "text_fragment" }],
        card_header_left: [{ card_header_label: "Open", section_key: "a" }],
        card_header_right: [{ card_header_label: "Edit", section_readonly: false }],
        list_inner_tables: [
          {
            section_list_key: "lines",
            section_table_schema: { section_table_columns: [{ section_key: "qty" }] },
          },
        ],
        card_hide_remove: false,
      },
    };
    const marked = readOnlySection(section);
    expect(marked).toEqual({
      section_type: "card_fragment",
      section_key: "site",
      section_readonly: true,
      section_card_schema: {
        card_sections: [
          { section_key: "name", section_type: "text_fragment", section_readonly: true },
        ],
        card_header_left: [{ card_header_label: "Open", section_key: "a", section_readonly: true }],
        card_header_right: [{ card_header_label: "Edit", section_readonly: true }],
        list_inner_tables: [
          {
            section_list_key: "lines",
            section_readonly: true,
            section_table_schema: {
              section_table_columns: [{ section_key: "qty", section_readonly: true }],
            },
          },
        ],
        card_hide_remove: false,
      },
    });
    expect(section.section_card_schema.card_sections[0]).not.toHaveProperty("section_readonly");
  });

  it("marks a section without a card schema alone", () => {
    expect(readOnlySection({ section_key: "a", section_card_schema: "odd" })).toEqual({
      section_key: "a",
      section_card_schema: "odd",
      section_readonly: true,
    });
  });
});
