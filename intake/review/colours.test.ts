import { describe, expect, it } from "vitest";
import {
  colourOf,
  countText,
  CRITICALITY_COLOURS,
  decisionColour,
  DUPLICATE_RISK_COLOURS,
  percentText,
  STATUS_COLOURS,
} from "./colours.ts";

describe("review colours", () => {
  it.each([
    [STATUS_COLOURS, "Ready", "os-bg--green"],
    [STATUS_COLOURS, "Mapped", "os-bg--green"],
    [STATUS_COLOURS, "NeedsReview", "os-bg--yellow"],
    [STATUS_COLOURS, "Archived", "os-bg--red"],
    [STATUS_COLOURS, "Draft", "os-tag-alt"],
    [STATUS_COLOURS, undefined, "os-tag-alt"],
    [CRITICALITY_COLOURS, "Critical", "os-bg--red"],
    [CRITICALITY_COLOURS, "High", "os-bg--orange"],
    [CRITICALITY_COLOURS, "Medium", "os-bg--yellow"],
    [CRITICALITY_COLOURS, "Low", "os-bg--green"],
    [CRITICALITY_COLOURS, "Unknown", ""],
    [DUPLICATE_RISK_COLOURS, "None", "os-bg--green"],
    [DUPLICATE_RISK_COLOURS, "Low", "os-bg--green"],
    [DUPLICATE_RISK_COLOURS, "High", "os-bg--orange"],
    [DUPLICATE_RISK_COLOURS, "Critical", "os-bg--red"],
    [DUPLICATE_RISK_COLOURS, "toString", "os-tag-alt"],
  ])("colours %#: %j", (table, value, expected) => {
    expect(colourOf(table, value)).toBe(expected);
  });

  it.each([
    ["keep", "os-bg--green"],
    ["keep as reference", "os-bg--yellow"],
    ["keeper", "os-bg--yellow"],
    ["drop", "os-bg--red"],
    ["merge", "os-bg--blue"],
    ["split", "os-bg--orange"],
    ["rename", "os-bg--purple"],
    ["normalize", "os-bg--purple"],
    ["needs review", ""],
    ["Keep", ""],
    [undefined, ""],
  ])("colours the decision %j as %j", (decision, expected) => {
    expect(decisionColour(decision)).toBe(expected);
  });

  it.each([
    [0, "0"],
    [1234567, "1,234,567"],
    ["12", "—"],
    [undefined, "—"],
  ])("writes the count %j as %j", (value, text) => {
    expect(countText(value)).toBe(text);
  });

  it.each([
    [87, "87%"],
    [0, "0%"],
    [undefined, "—%"],
  ])("writes the percentage %j as %j", (value, text) => {
    expect(percentText(value)).toBe(text);
  });
});
