import { describe, expect, it } from "vitest";
import { dueCountdown, taskButtonView } from "./taskButton.ts";

const NOW = Date.parse("2026-12-01T12:00:00.000Z");
const MINUTE = 60 * 1000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const at = (offset: number) => new Date(NOW + offset).toISOString();
const ANN = { _id: "s1", user_full_name: "Ann Lee", user_code: "AL" };

describe("dueCountdown", () => {
  it.each([
    [0, "0m"],
    [59 * 1000, "0m"],
    [45 * MINUTE + 30 * 1000, "45m"],
    [HOUR, "1.0h"],
    [3 * HOUR + 35 * MINUTE, "3.5h"],
    [23 * HOUR + 59 * MINUTE, "23.9h"],
    [DAY, "1d"],
    [2 * DAY + 23 * HOUR, "2d"],
    [-5 * MINUTE, "-5m"],
    [-90 * MINUTE, "-1.5h"],
    [-3 * DAY, "-3d"],
  ])("%d ms ahead reads %s", (offset, text) => {
    expect(dueCountdown(at(offset), NOW)).toBe(text);
  });

  it.each([null, undefined, "", "soon", 12])("gives empty text for %j", (value) => {
    expect(dueCountdown(value, NOW)).toBe("");
  });
});

describe("the tasks button", () => {
  it.each([
    ["overdue", at(-2 * HOUR), ANN, false, "AL: -2.0h", "overdue"],
    ["due soon", at(10 * MINUTE), ANN, false, "AL: 10m", "soon"],
    ["set, 30 minutes ahead", at(30 * MINUTE), ANN, false, "AL: 30m", "set"],
    ["set, days ahead", at(3 * DAY), ANN, false, "AL: 3d", "set"],
    ["no assignee", at(3 * DAY), null, false, "3d", "set"],
    ["an assignee without a code", at(3 * DAY), { _id: "s2" }, false, "3d", "set"],
    ["none", null, null, false, "add task", "none"],
    ["undated with an assignee", null, ANN, false, "add task", "none"],
    ["open, overdue", at(-2 * HOUR), ANN, true, "AL: -2.0h", "open"],
    ["open, none", null, null, true, "add task", "open"],
  ])("%s", (_, date, assignedUser, open, text, tone) => {
    expect(taskButtonView({ date, assignedUser, notes: null }, NOW, open)).toEqual({ text, tone });
  });
});
