// The one switch from a field section's `section_type` to its editor. The
// document view, list cards and the lookup's filter overlay all draw fields
// through it, so a kind looks and behaves the same everywhere.

import { PlainFieldEditor } from "../document/PlainFieldEditor.tsx";
import { AutocompleteField } from "./AutocompleteField.tsx";
import { DateField } from "./DateField.tsx";
import type { FieldEditorProps } from "./types.ts";

export function FieldEditor(props: FieldEditorProps) {
  switch (props.section.section_type) {
    case "date_fragment":
      return <DateField {...props} />;
    case "autocomplete_fragment":
      return <AutocompleteField {...props} />;
    default:
      return <PlainFieldEditor {...props} />;
  }
}
