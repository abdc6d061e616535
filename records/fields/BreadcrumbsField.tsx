// A zone trail: the crumbs separated by chevrons, with the label button in
// the label row unless read-only.

import { FieldShell, isLocked } from "./FieldShell.tsx";
import { LabelButton } from "./LabelButton.tsx";
import { crumbText } from "./location.ts";
import type { FieldEditorProps } from "./types.ts";

export function BreadcrumbsField(props: FieldEditorProps) {
  const { section, value, onChange, readOnly } = props;
  const crumbs = Array.isArray(value) ? (value as unknown[]) : [];
  const withButton = !readOnly && section.section_readonly !== true;
  return (
    <FieldShell
      section={section}
      labelExtra={withButton ? <LabelButton section={section} onChange={onChange} /> : undefined}
    >
      <div className={isLocked(props) ? "bc__trail bc__trail--readonly" : "bc__trail"}>
        {crumbs.length === 0
          ? "—"
          : crumbs.map((crumb, index) => (
              <span key={index} className="bc__item">
                {index > 0 && (
                  <span className="bc__sep" aria-hidden="true">
                    ›
                  </span>
                )}
                <span className="bc__crumb">{crumbText(crumb)}</span>
              </span>
            ))}
      </div>
    </FieldShell>
  );
}
