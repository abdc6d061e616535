// The date field (`date_fragment`): a date picker bound to the value at the
// section's key, with time when `section_with_time` is true, in the
// session's default zone. Read-only, the same text the picker's trigger
// shows ("—" when empty, the raw text when it is no date).

import { useConfigSelector } from "../config/ConfigProvider.tsx";
import { DatePicker } from "./DatePicker.tsx";
import { readOnlyDateText } from "./dateText.ts";
import type { FieldEditorProps } from "./types.ts";
import { pickerZone } from "./zones.ts";

export function DateField({ section, value, onChange, readOnly }: FieldEditorProps) {
  const defaultTZ = useConfigSelector((state) => state.defaultTZ);
  const key = section.section_key ?? "";
  const label = section.section_label ?? "";
  const locked = readOnly || section.section_readonly === true || key === "";
  const withTime = section.section_with_time === true;
  const layout = typeof section.section_layout === "string" ? section.section_layout : undefined;

  return (
    <div className="sw-field" data-field={key}>
      {label !== "" && <span className="os-label">{label}</span>}
      {locked ? (
        <div className="sw-input sw-readonly">
          {readOnlyDateText(value, withTime, pickerZone(defaultTZ))}
        </div>
      ) : (
        <DatePicker
          value={typeof value === "string" && value !== "" ? value : null}
          onChange={(next) => {
            onChange(key, next);
          }}
          withTime={withTime}
          defaultZone={defaultTZ}
          layout={layout}
          label={label === "" ? undefined : label}
        />
      )}
    </div>
  );
}
