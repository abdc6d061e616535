// The bottom bar's counter lists: which request fills each list and what
// each row of its answer shows. The pop-over (CounterPopover.tsx) draws the
// rows; choosing one opens the record the row points at.

import { countOf, idText, isRecord, nonEmptyString, recordsOf } from "../../client/decode/json.ts";
import { clockTime, dayLabel, monthDay, toDate } from "../../records/lookup/cellRules.ts";
import type { CounterList } from "./bars.ts";

/** The request that answers each list's `hits`. */
export const COUNTER_LIST_PATHS: Record<CounterList, string> = {
  links: "api/linksFetch",
  flags: "api/flagsFetch",
  reminders: "api/remindersFetchAll",
};

/** One row of a counter list, ready to draw. */
export interface CounterRow {
  key: string;
  /** The tag at the row's start ("" for none). */
  tag: string;
  /** Text on the right of the first line ("" for none). */
  side: string;
  /** The second line. */
  text: string;
  /** The record the row opens. */
  entity: string;
  documentId: string;
  /** A link row's id, which `api/linkSeen` marks opened; null for other lists. */
  linkId: string | null;
  /** The answer's row as it came, handed to the opened window. */
  raw: Record<string, unknown>;
}

/** Display names of entities (the session's `entityMap`). */
export type EntityNames = Readonly<Record<string, string>>;

function entityName(names: EntityNames, entity: string): string {
  return Object.hasOwn(names, entity) ? (names[entity] ?? entity) : entity;
}

function dateText(value: unknown, format: (date: Date) => string): string {
  if (value === null || value === undefined || value === "") return "";
  const date = toDate(value);
  return date === null ? "" : format(date);
}

function nameOf(person: unknown): string | undefined {
  return isRecord(person) ? nonEmptyString(person.user_full_name) : undefined;
}

function linkRow(row: Record<string, unknown>, names: EntityNames): CounterRow | null {
  const entity = nonEmptyString(row.link_entity);
  const documentId = idText(row.link_document_id);
  const key = idText(row._id);
  if (entity === undefined || documentId === null || key === null) return null;
  return {
    key,
    tag: `${nameOf(row.created_by) ?? "Shared Link"} :: ${entityName(names, entity)}`,
    side: dateText(row.created_date, monthDay),
    text: nonEmptyString(row.link_message) ?? "-",
    entity,
    documentId,
    linkId: key,
    raw: row,
  };
}

function reminderRow(
  row: Record<string, unknown>,
  names: EntityNames,
  now: Date,
): CounterRow | null {
  const entity = nonEmptyString(row.reminder_entity);
  const documentId = idText(row.reminder_document_id);
  const key = idText(row._id);
  if (entity === undefined || documentId === null || key === null) return null;
  return {
    key,
    tag: dateText(row.reminder_due_date, (date) => `${dayLabel(date, now)} ${clockTime(date)}`),
    side: entityName(names, entity),
    text: nonEmptyString(row.reminder_details) ?? "-",
    entity,
    documentId,
    linkId: null,
    raw: row,
  };
}

function flagRow(row: Record<string, unknown>, names: EntityNames): CounterRow | null {
  const entity = nonEmptyString(row.flag_document_entity);
  const documentId = idText(row.flag_document_id);
  const key = idText(row._id);
  if (entity === undefined || documentId === null || key === null) return null;
  return {
    key,
    tag: entityName(names, entity),
    side: "",
    text: nonEmptyString(row.flag_message) ?? "",
    entity,
    documentId,
    linkId: null,
    raw: row,
  };
}

/**
 * The rows of a list's answer. A missing or malformed `hits` is an empty
 * list; a row that names no record to open is left out.
 */
export function counterRows(
  list: CounterList,
  answer: unknown,
  names: EntityNames,
  now: Date,
): CounterRow[] {
  const rows = isRecord(answer) ? recordsOf(answer.hits) : [];
  const read = (row: Record<string, unknown>): CounterRow | null => {
    switch (list) {
      case "links":
        return linkRow(row, names);
      case "reminders":
        return reminderRow(row, names, now);
      case "flags":
        return flagRow(row, names);
    }
  };
  return rows.map(read).filter((row): row is CounterRow => row !== null);
}

/** The new link count of an `api/linkSeen` answer, or null when it carries none. */
export function linkCountOf(answer: unknown): number | null {
  return isRecord(answer) ? countOf(answer.linkCount) : null;
}
