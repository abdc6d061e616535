// A multi-line text field of `section_rows` lines (4 when absent).

import { FieldShell, fieldKey, isLocked, plainText } from "./FieldShell.tsx";
import type { FieldEditorProps } from "./types.ts";

export const DEFAULT_ROWS = 4;

export function TextAreaField(props: FieldEditorProps) {
  const { section, value, onChange } = props;
  const locked = isLocked(props);
  const rows =
    typeof section.section_rows === "number" && section.section_rows > 0
      ? section.section_rows
      : DEFAULT_ROWS;
  return (
    <FieldShell section={section}>
      <textarea
        className={locked ? "sw-textarea sw-readonly" : "sw-textarea"}
        aria-label={section.section_label}
        rows={rows}
        value={plainText(value)}
        readOnly={locked}
        onChange={(event) => {
          onChange(fieldKey(section), event.target.value);
        }}
      />
    </FieldShell>
  );
}
