// A read-only stand-in for the list sections (tables, cards and the lists
// under tabs): one line per row made of the fields its table columns or card
// sections name (the row's title without either), or the value as JSON when
// it is not a list.

import { asRecord, nonEmptyString, recordsOf } from "../../client/decode/json.ts";
import type { Section } from "../decode/schema.ts";
import type { DocRecord } from "../workspace/types.ts";
import { displayText } from "./fieldValues.ts";
import { valueAtPath } from "./rules.ts";

/** The field keys a list section shows for each row: its table columns, else its card's sections. */
export function rowKeys(section: Section): string[] {
  const columns = asRecord(section.section_table_schema)?.section_table_columns;
  const cardSections = asRecord(section.section_card_schema)?.card_sections;
  return recordsOf(Array.isArray(columns) ? columns : cardSections).flatMap((part) => {
    const key = nonEmptyString(part.section_key);
    return key === undefined ? [] : [key];
  });
}

/** One row as a line of text: the named fields that hold something, else the row's title. */
export function rowText(row: unknown, keys: readonly string[]): string {
  const values = keys
    .map((key) => displayText(valueAtPath(row, key)))
    .filter((text) => text !== "");
  return values.length > 0 ? values.join(" · ") : displayText(row);
}

export function ListSection({ section, record }: { section: Section; record: DocRecord }) {
  const key =
    section.section_type === "tab_fragment" ? section.section_list_key : section.section_key;
  const value = typeof key === "string" ? valueAtPath(record, key) : undefined;
  const label = section.section_label ?? "";
  const keys = rowKeys(section);
  let content;
  if (Array.isArray(value)) {
    content =
      value.length === 0 ? (
        <div className="sw-list-empty">No entries</div>
      ) : (
        <ul className="sw-list">
          {(value as unknown[]).map((row, index) => (
            <li key={index}>{rowText(row, keys)}</li>
          ))}
        </ul>
      );
  } else if (value === undefined || value === null) {
    content = <div className="sw-list-empty">No entries</div>;
  } else {
    content = <pre className="sw-raw">{JSON.stringify(value, null, 2)}</pre>;
  }
  return (
    <div className="sw-list-section" data-list={typeof key === "string" ? key : ""}>
      {label !== "" && <span className="os-label">{label}</span>}
      {content}
    </div>
  );
}
