// A read-only stand-in for the list sections (tables, cards and the lists
// under tabs): the rows by title, or the value as JSON when it is not a list
// of records.

import { displayText } from "./fieldValues.ts";
import { valueAtPath, type Section } from "./rules.ts";
import type { DocRecord } from "../workspace/types.ts";

export function ListSection({ section, record }: { section: Section; record: DocRecord }) {
  const key =
    section.section_type === "tab_fragment" ? section.section_list_key : section.section_key;
  const value = typeof key === "string" ? valueAtPath(record, key) : undefined;
  const label = typeof section.section_label === "string" ? section.section_label : "";
  let content;
  if (Array.isArray(value)) {
    content =
      value.length === 0 ? (
        <div className="sw-list-empty">No entries</div>
      ) : (
        <ul className="sw-list">
          {(value as unknown[]).map((row, index) => (
            <li key={index}>{displayText(row)}</li>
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
