// The autocomplete field: stands in with the plain editor until the search box lands.

import { PlainFieldEditor } from "../document/PlainFieldEditor.tsx";
import type { FieldEditorProps } from "./types.ts";

export function AutocompleteField(props: FieldEditorProps) {
  return <PlainFieldEditor {...props} />;
}
