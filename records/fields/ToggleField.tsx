// An on/off field: a button with a small track and the label inside. Its
// clicks are window actions (`data-win-action`), so a floating window does
// not take them as the start of a drag.

import { fieldKey, isLocked } from "./FieldShell.tsx";
import type { FieldEditorProps } from "./types.ts";

/** `true` and the text "true" both read as on. */
export function isToggleOn(value: unknown): boolean {
  return value === true || value === "true";
}

export function ToggleField(props: FieldEditorProps) {
  const { section, value, onChange } = props;
  const locked = isLocked(props);
  const on = isToggleOn(value);
  const label = typeof section.section_label === "string" ? section.section_label : "";
  return (
    <div className="sw-field" data-field={fieldKey(section)}>
      <button
        type="button"
        className={on ? "wt-toggle wt-toggle--on" : "wt-toggle"}
        data-win-action="true"
        role="switch"
        aria-checked={on}
        aria-disabled={locked || undefined}
        onClick={() => {
          if (!locked) onChange(fieldKey(section), !on);
        }}
      >
        <span className="wt-toggle__track" aria-hidden="true">
          <span className="wt-toggle__thumb" />
        </span>
        {label !== "" && <span className="wt-toggle__label">{label}</span>}
      </button>
    </div>
  );
}
