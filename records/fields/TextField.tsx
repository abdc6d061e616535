// A one-line text field; read-only, a box with the value or "—".

import { FieldShell, fieldKey, isLocked, plainText } from "./FieldShell.tsx";
import type { FieldEditorProps } from "./types.ts";

export function TextField(props: FieldEditorProps) {
  const { section, value, onChange } = props;
  const locked = isLocked(props);
  return (
    <FieldShell section={section}>
      <input
        className={locked ? "sw-input sw-readonly" : "sw-input"}
        type="text"
        aria-label={section.section_label}
        value={plainText(value)}
        placeholder={locked ? "—" : undefined}
        readOnly={locked}
        onChange={(event) => {
          onChange(fieldKey(section), event.target.value);
        }}
      />
    </FieldShell>
  );
}
