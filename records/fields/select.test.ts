import { describe, expect, it } from "vitest";
import {
  normalizeValue,
  optionKey,
  popoverPlacement,
  selectedValues,
  selectOptions,
  toggleOption,
  valueLabel,
} from "./select.ts";

const own = [{ select_value: "a", select_label: "Own A" }];
const shared = [{ select_value: "s", select_label: "Shared" }];
const listed = [{ select_value: "l", select_label: "Listed" }];

describe("select options", () => {
  it.each([
    [
      "its own options first",
      { section_select_options: own, section_global_select: "g", section_options: listed },
      own,
    ],
    ["the named shared list next", { section_global_select: "g", section_options: listed }, shared],
    [
      "an empty list for a missing shared list",
      { section_global_select: "nope", section_options: listed },
      [],
    ],
    ["no inherited member as a shared list", { section_global_select: "toString" }, []],
    ["section_options last", { section_options: listed }, listed],
    ["none without any", {}, []],
  ])("takes %s", (_name, section, expected) => {
    expect(selectOptions(section, { g: shared })).toEqual(expected);
  });
});

describe("select values", () => {
  it.each([
    ["a record counts as its id as text", { _id: 7, name: "x" }, "7"],
    ["a record with a text id", { _id: "c1" }, "c1"],
    ["a record with no id", { _id: null }, ""],
    ["a plain text stays", "a", "a"],
    ["a number stays", 3, 3],
    ["an object without an id stays", { x: 1 }, { x: 1 }],
  ])("%s", (_name, value, expected) => {
    expect(normalizeValue(value)).toEqual(expected);
  });

  it.each([
    ["multiple: a list, normalized", ["a", { _id: "b" }], true, ["a", "b"]],
    ["multiple: a single value becomes one entry", "a", true, ["a"]],
    ["multiple: null is empty", null, true, []],
    ["multiple: missing is empty", undefined, true, []],
    ["single: the normalized value", { _id: "b" }, false, ["b"]],
    ["single: empty text is none", "", false, []],
    ["single: null is none", null, false, []],
    ["single: 0 is a value", 0, false, [0]],
  ])("%s", (_name, value, multi, expected) => {
    expect(selectedValues(value, multi)).toEqual(expected);
  });

  const options = [
    { select_value: "a", select_label: "Alpha" },
    { select_value: 2, select_label: "Two" },
  ];

  it.each([
    ["a matching option's label", "a", "Alpha"],
    ["a record matching by id", { _id: "a" }, "Alpha"],
    ["a number matching its text", "2", "Two"],
    ["the raw value when none matches", "zz", "zz"],
  ])("labels with %s", (_name, value, label) => {
    expect(valueLabel(options, value)).toBe(label);
  });

  it("adds an option that was not selected and removes one that was", () => {
    const alpha = options[0] ?? { select_value: "", select_label: "" };
    const two = options[1] ?? { select_value: "", select_label: "" };
    expect(toggleOption(["x"], alpha)).toEqual(["x", "a"]);
    expect(toggleOption(["x", "a"], alpha)).toEqual(["x"]);
    expect(toggleOption(["2"], two)).toEqual([]);
    expect(optionKey({ _id: 2 })).toBe("2");
  });
});

describe("pop-over placement", () => {
  it.each([
    [undefined, "bottom-start"],
    ["bottom-left", "bottom-start"],
    ["bottom-right", "bottom-end"],
    ["top-left", "top-start"],
    ["top-right", "top-end"],
    ["sideways", "bottom-start"],
  ])("%s opens %s", (layout, placement) => {
    expect(popoverPlacement(layout)).toBe(placement);
  });
});
