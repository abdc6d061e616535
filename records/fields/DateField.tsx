// The date field: stands in with the plain editor until the date picker lands.

import { PlainFieldEditor } from "../document/PlainFieldEditor.tsx";
import type { FieldEditorProps } from "./types.ts";

export function DateField(props: FieldEditorProps) {
  return <PlainFieldEditor {...props} />;
}
