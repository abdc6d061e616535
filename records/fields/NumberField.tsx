// A number or money field. The box keeps what the user types while it is not
// yet a number ("-", "1e"), marked invalid and reporting nothing; an emptied
// box reports null; on leaving, the box shows the stored value again.

import { useState } from "react";
import { FieldShell, fieldKey, isLocked } from "./FieldShell.tsx";
import { numberText, readNumberText } from "./number.ts";
import type { FieldEditorProps } from "./types.ts";

export function NumberField(props: FieldEditorProps) {
  const { section, value, onChange } = props;
  const locked = isLocked(props);
  // The typed text while the box is being edited; null shows the stored value.
  const [typed, setTyped] = useState<string | null>(null);
  const invalid = typed !== null && readNumberText(typed).kind === "invalid";
  return (
    <FieldShell section={section}>
      <input
        className={[
          "sw-input",
          "sw-number",
          locked ? "sw-readonly" : "",
          invalid ? "sw-input--invalid" : "",
        ]
          .filter(Boolean)
          .join(" ")}
        type="text"
        inputMode="decimal"
        aria-label={section.section_label}
        aria-invalid={invalid || undefined}
        value={typed ?? numberText(value)}
        placeholder={locked ? "—" : undefined}
        readOnly={locked}
        onChange={(event) => {
          const text = event.target.value;
          setTyped(text);
          const read = readNumberText(text);
          if (read.kind === "empty") onChange(fieldKey(section), null);
          else if (read.kind === "number") onChange(fieldKey(section), read.value);
        }}
        onBlur={() => {
          setTyped(null);
        }}
      />
    </FieldShell>
  );
}
