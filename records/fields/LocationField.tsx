// A location record as a card of address lines; nothing when there is none.
// Unless read-only, the card's clear button removes the location.

import { isRecord } from "../../client/decode/json.ts";
import { FieldShell, fieldKey, isLocked } from "./FieldShell.tsx";
import { locationLines } from "./location.ts";
import type { FieldEditorProps } from "./types.ts";

export function LocationField(props: FieldEditorProps) {
  const { section, value, onChange } = props;
  if (!isRecord(value)) return null;
  const locked = isLocked(props);
  return (
    <FieldShell section={section}>
      <div className="location-card">
        <div className="location-card__lines">
          {locationLines(value).map((line, index) => (
            <div key={index} className="location-card__line">
              {line}
            </div>
          ))}
        </div>
        {!locked && (
          <button
            type="button"
            className="location-card__clear"
            aria-label="Clear location"
            title="Clear"
            onClick={() => {
              onChange(fieldKey(section), null);
            }}
          >
            ×
          </button>
        )}
      </div>
    </FieldShell>
  );
}
