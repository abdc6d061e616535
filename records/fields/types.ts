// What every field editor takes: the layout section, the value at its key,
// the record around it (for parent keys and templates), whether the whole
// document is read-only, and the session's shared option lists.

import type { SelectOption } from "../config/types.ts";
import type { Section } from "../decode/schema.ts";
import type { DocRecord } from "../workspace/types.ts";

export interface FieldEditorProps {
  section: Section;
  value: unknown;
  onChange: (name: string, value: unknown) => void;
  record: DocRecord;
  readOnly: boolean;
  globalSelects: Record<string, SelectOption[]>;
}
