import { describe, expect, it } from "vitest";
import { parseCategory } from "./categories.ts";

describe("stored category", () => {
  it.each([
    ["backups", "backups"],
    ["activity", "activity"],
    ["resources", "resources"],
    [null, "resources"],
    ["", "resources"],
    ["drives", "resources"],
  ])("%s opens %s", (stored, expected) => {
    expect(parseCategory(stored)).toBe(expected);
  });
});
