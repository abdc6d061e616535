// One cell of a card: a read-only box, a computed amount, a field editor
// bound to the row, or the value as text.

import { readPath } from "../../client/decode/fieldPath.ts";
import type { Section } from "../decode/schema.ts";
import { FieldEditor } from "../fields/FieldEditor.tsx";
import { readOnlyCellText } from "./cells.ts";
import { computeText, NO_VALUE } from "./money.ts";
import type { Row } from "./rows.ts";
import { useListServices } from "./services.tsx";

/** The kinds a card draws with the field editors. */
const EDITED_KINDS: ReadonlySet<string> = new Set([
  "text_fragment",
  "textarea_fragment",
  "select_fragment",
  "number_fragment",
  "money_fragment",
  "date_fragment",
  "toggle_fragment",
  "autocomplete_fragment",
]);

export interface CardCellProps {
  cell: Section | null;
  row: Row;
  /** The whole card is read-only (a read-only view, or a single card). */
  readOnly: boolean;
  /** Writes a value at a dotted path of the row. */
  onChange: (path: string, value: unknown) => void;
}

function Label({ text }: { text: unknown }) {
  return typeof text === "string" && text !== "" ? (
    <span className="os-label lc__label">{text}</span>
  ) : null;
}

export function CardCell({ cell, row, readOnly, onChange }: CardCellProps) {
  const { timeZone, globalSelects } = useListServices();
  if (cell === null) return <span className="lc__text">{NO_VALUE}</span>;
  const kind = cell.section_type ?? "";
  if (kind === "compute") {
    return (
      <>
        <Label text={cell.section_label} />
        <div className="lc__box lc__box--compute">{computeText(row, cell.section_compute)}</div>
      </>
    );
  }
  if (cell.section_readonly === true || (readOnly && EDITED_KINDS.has(kind))) {
    return (
      <>
        <Label text={cell.section_label} />
        <div className="lc__box sw-readonly">{readOnlyCellText(cell, row, timeZone)}</div>
      </>
    );
  }
  const key = cell.section_key ?? "";
  if (EDITED_KINDS.has(kind)) {
    return (
      <FieldEditor
        section={cell}
        value={key === "" ? undefined : readPath(row, key)}
        onChange={onChange}
        record={row}
        readOnly={false}
        globalSelects={globalSelects}
      />
    );
  }
  const value = key === "" ? undefined : readPath(row, key);
  return (
    <>
      <Label text={cell.section_label} />
      <span className="lc__text">
        {typeof value === "string" || typeof value === "number" || typeof value === "boolean"
          ? String(value)
          : NO_VALUE}
      </span>
    </>
  );
}
