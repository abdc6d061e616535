// A plain labelled control for one field section, bound to the value at the
// section's key. It stands in for the field editors until those are built
// and takes the same inputs, so they can replace it in one place.

import type { FieldEditorProps } from "../fields/types.ts";
import {
  dateFromInput,
  dateToInput,
  displayText,
  isToggleOn,
  numberFromInput,
  optionKey,
  selectOptions,
} from "./fieldValues.ts";

export function PlainFieldEditor({
  section,
  value,
  onChange,
  readOnly,
  globalSelects,
}: FieldEditorProps) {
  const key = section.section_key ?? "";
  const label = section.section_label ?? "";
  const locked = readOnly || section.section_readonly === true || key === "";
  const change = (next: unknown) => {
    onChange(key, next);
  };
  const type = section.section_type;

  let control;
  if (type === "text_fragment" || type === "url_fragment") {
    control = (
      <input
        className="sw-input"
        type={type === "url_fragment" ? "url" : "text"}
        value={typeof value === "string" ? value : displayText(value)}
        readOnly={locked}
        onChange={(event) => {
          change(event.target.value);
        }}
      />
    );
  } else if (type === "textarea_fragment") {
    control = (
      <textarea
        className="sw-input"
        rows={typeof section.section_rows === "number" ? section.section_rows : 4}
        value={typeof value === "string" ? value : displayText(value)}
        readOnly={locked}
        onChange={(event) => {
          change(event.target.value);
        }}
      />
    );
  } else if (type === "number_fragment" || type === "money_fragment") {
    control = (
      <input
        className="sw-input"
        type="number"
        step="any"
        value={typeof value === "number" ? String(value) : ""}
        readOnly={locked}
        onChange={(event) => {
          change(numberFromInput(event.target.value));
        }}
      />
    );
  } else if (type === "toggle_fragment") {
    control = (
      <input
        type="checkbox"
        checked={isToggleOn(value)}
        disabled={locked}
        onChange={(event) => {
          change(event.target.checked);
        }}
      />
    );
  } else if (type === "date_fragment") {
    const withTime = section.section_with_time === true;
    control = (
      <input
        className="sw-input"
        type={withTime ? "datetime-local" : "date"}
        value={dateToInput(value, withTime)}
        readOnly={locked}
        onChange={(event) => {
          change(dateFromInput(event.target.value, withTime));
        }}
      />
    );
  } else if (type === "select_fragment" && section.section_select_multi !== true) {
    const options = selectOptions(section, globalSelects);
    const current = optionKey(value);
    control = (
      <select
        className="sw-input"
        value={current}
        disabled={locked}
        onChange={(event) => {
          const picked = options.find(
            (option) => optionKey(option.select_value) === event.target.value,
          );
          change(picked ? picked.select_value : null);
        }}
      >
        <option value="">—</option>
        {current !== "" &&
          !options.some((option) => optionKey(option.select_value) === current) && (
            <option value={current}>{displayText(value)}</option>
          )}
        {options.map((option) => (
          <option key={optionKey(option.select_value)} value={optionKey(option.select_value)}>
            {option.select_label}
          </option>
        ))}
      </select>
    );
  } else {
    control = <div className="sw-value">{displayText(value)}</div>;
  }

  return (
    <label className="sw-field" data-field={key}>
      {label !== "" && <span className="os-label">{label}</span>}
      {control}
    </label>
  );
}
