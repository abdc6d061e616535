// The frame every field editor draws in: the section's label above its
// control (`os-label`), and the field's key for the view and its tests.

import type { ReactNode } from "react";
import type { Section } from "../decode/schema.ts";
import type { FieldEditorProps } from "./types.ts";

/** The key the editor reports changes under; empty when the section names none. */
export function fieldKey(section: Section): string {
  return typeof section.section_key === "string" ? section.section_key : "";
}

/** A field accepts no change when the view or the section is read-only, or it has no key. */
export function isLocked({ section, readOnly }: Pick<FieldEditorProps, "section" | "readOnly">) {
  return readOnly || section.section_readonly === true || fieldKey(section) === "";
}

export function FieldShell({
  section,
  children,
  labelExtra,
  withLabel = true,
}: {
  section: Section;
  children: ReactNode;
  /** Drawn in the label row after the label (a label button). */
  labelExtra?: ReactNode;
  withLabel?: boolean;
}) {
  const label = typeof section.section_label === "string" ? section.section_label : "";
  const showLabel = withLabel && (label !== "" || labelExtra !== undefined);
  return (
    <div className="sw-field" data-field={fieldKey(section)}>
      {showLabel && (
        <div className="sw-field__label-row">
          {label !== "" && <span className="os-label">{label}</span>}
          {labelExtra}
        </div>
      )}
      {children}
    </div>
  );
}

/** A value as the read-only box shows it. */
export function plainText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return JSON.stringify(value);
}
