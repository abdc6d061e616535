// The notes answers (`api/dialogueFetch`, `api/postDialogue`,
// `api/dialogueFetchLast`) decoded into notes, and the footer's preview of a
// record's last note.

import { asRecord, idText, recordsOf, stringOf } from "../../client/decode/json.ts";
import { shortAge } from "./ages.ts";

export interface Note {
  id: string;
  /** The text as typed; shown as plain text, never as markup. */
  text: string;
  createdDate: string | null;
  /** The author's full name and initials; null when the note names none. */
  authorName: string | null;
  authorCode: string | null;
}

export interface NotePage {
  notes: Note[];
  page: number;
  pages: number;
}

function textOrNull(value: unknown): string | null {
  const text = stringOf(value);
  return text === undefined || text === "" ? null : text;
}

/** One note; null when it is no object. A note without an id gets its position's. */
export function readNote(value: unknown, position = 0): Note | null {
  const note = asRecord(value);
  if (note === null) return null;
  const author = asRecord(note.created_by);
  return {
    id: idText(note._id) ?? `note-${position}`,
    text: stringOf(note.dialogue_html) ?? "",
    createdDate: textOrNull(note.created_date),
    authorName: textOrNull(author?.user_full_name),
    authorCode: textOrNull(author?.user_code),
  };
}

function pagesOf(value: unknown): number {
  return typeof value === "number" && Number.isInteger(value) && value >= 1 ? value : 1;
}

/** A page of notes; `asked` is the page the request named (the default page). */
export function readNotePage(answer: unknown, asked: number): NotePage {
  const a = asRecord(answer);
  const page = a?.dialogue_page;
  return {
    notes: recordsOf(a?.dialogue_docs).flatMap((note, index) => readNote(note, index) ?? []),
    page: typeof page === "number" && Number.isInteger(page) && page >= 0 ? page : asked,
    pages: pagesOf(a?.dialogue_pages),
  };
}

/** The last note of `api/dialogueFetchLast`; null for none. */
export function readLastNote(answer: unknown): Note | null {
  return readNote(asRecord(answer)?.dialogue_doc);
}

/** Characters of the text the preview shows before "…". */
export const PREVIEW_LENGTH = 15;

/** The footer's preview: initials (or "?"), short age, a colon and the start of the text. */
export function notePreview(note: Note, now: number): string {
  const chars = Array.from(note.text);
  const start = chars.slice(0, PREVIEW_LENGTH).join("");
  const text = chars.length > PREVIEW_LENGTH ? `${start}…` : start;
  const age = shortAge(note.createdDate, now);
  const head = [note.authorCode ?? "?", age].filter((part) => part !== "").join(" ");
  return `${head}: ${text}`;
}
