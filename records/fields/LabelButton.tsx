// The small button of a label row (`section_helper_button`): it sets another
// field of the record to a fixed value. The key of that value is spelled
// `section_button_vale`.

import { isRecord } from "../../client/decode/json.ts";
import type { Section } from "../decode/schema.ts";

export function LabelButton({
  section,
  onChange,
}: {
  section: Section;
  onChange: (name: string, value: unknown) => void;
}) {
  const button = section.section_helper_button;
  if (!isRecord(button)) return null;
  const key = button.section_button_key;
  if (typeof key !== "string" || key === "") return null;
  const label = typeof button.section_button_label === "string" ? button.section_button_label : "";
  return (
    <button
      type="button"
      className="os-btn os-btn--label"
      onClick={() => {
        onChange(key, button.section_button_vale);
      }}
    >
      {label}
    </button>
  );
}
