import { describe, expect, it } from "vitest";
import { longAge, shortAge } from "./ages.ts";
import { notePreview, readLastNote, readNotePage, type Note } from "./notes.ts";

const NOW = Date.parse("2026-03-10T12:00:00Z");
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const MIN = 60 * 1000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe("the footer's note preview", () => {
  const note = (text: string, authorCode: string | null): Note => ({
    id: "n",
    text,
    createdDate: ago(5 * MIN),
    authorName: authorCode === null ? null : "Demo User",
    authorCode,
  });

  it.each([
    ["exactly 15 characters", "123456789012345", "DU", "DU 5m: 123456789012345"],
    ["16 characters", "1234567890123456", "DU", "DU 5m: 123456789012345…"],
    ["no author", "hello", null, "? 5m: hello"],
    ["markup, as typed", "<b>bold</b> & more", "AB", "AB 5m: <b>bold</b> & m…"],
  ])("with %s", (_name, text, code, expected) => {
    expect(notePreview(note(text, code), NOW)).toBe(expected);
  });
});

describe("the age texts", () => {
  it.each([
    [0, "Now", "now"],
    [59 * 1000, "Now", "now"],
    [MIN, "1 min", "1m"],
    [59 * MIN, "59 mins", "59m"],
    [90 * MIN, "1.5 hours", "1h"],
    [36 * HOUR, "1.5 days", "1d"],
  ])("%i ms ago reads %s and %s", (since, long, short) => {
    expect(longAge(ago(since), NOW)).toBe(long);
    expect(shortAge(ago(since), NOW)).toBe(short);
  });

  it.each([null, "", "not a date", {}])("give empty text for %j", (value) => {
    expect(longAge(value, NOW)).toBe("");
    expect(shortAge(value, NOW)).toBe("");
  });

  it("gives no short age for a moment ahead", () => {
    expect(shortAge(new Date(NOW + DAY).toISOString(), NOW)).toBe("");
  });
});

describe("the notes answers", () => {
  it("fall back to the asked page, one page and no notes", () => {
    expect(readNotePage({}, 3)).toEqual({ notes: [], page: 3, pages: 1 });
    expect(readNotePage(null, 0)).toEqual({ notes: [], page: 0, pages: 1 });
  });

  it("read a note without an author as authorless", () => {
    expect(readLastNote({ dialogue_doc: { _id: 7, dialogue_html: "x" } })).toEqual({
      id: "7",
      text: "x",
      createdDate: null,
      authorName: null,
      authorCode: null,
    });
    expect(readLastNote({ dialogue_doc: null })).toBeNull();
  });
});
