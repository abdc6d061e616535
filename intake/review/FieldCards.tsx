// The centre column: the chosen table's fields as cards, each with its data
// type, its migration decision and four small figures.

import { asRecord, idText, stringOf, type JsonObject } from "../../client/decode/json.ts";
import { countText, decisionColour, percentText } from "./colours.ts";

export interface FieldCardsProps {
  title: string;
  /** Null until the table's fields have arrived. */
  fields: readonly JsonObject[] | null;
  selectedId: string | null;
  onSelect: (id: string) => void;
}

function fieldName(field: JsonObject): string {
  return stringOf(field.loom_field_label) ?? stringOf(field.loom_title) ?? "";
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <span className="intake-field__figure">
      <span className="intake-field__figure-label">{label}</span> {value}
    </span>
  );
}

export function FieldCards({ title, fields, selectedId, onSelect }: FieldCardsProps) {
  return (
    <>
      <h2 className="intake-view__title">{title}</h2>
      {fields === null ? (
        <div className="intake-tree__note">Loading…</div>
      ) : fields.length === 0 ? (
        <div className="intake-tree__note">No fields yet</div>
      ) : (
        fields.map((field, index) => {
          const id = idText(field._id) ?? String(index);
          const metrics = asRecord(field.loom_metrics) ?? {};
          const decision = stringOf(field.loom_migration_decision);
          const target = stringOf(field.loom_target_field);
          return (
            <button
              key={id}
              type="button"
              data-testid="field-card"
              className={`intake-field${id === selectedId ? " intake-field--selected" : ""}`}
              onClick={() => {
                onSelect(id);
              }}
            >
              <span className="intake-field__name">{fieldName(field)}</span>
              <span className="intake-field__tags">
                {stringOf(field.loom_field_data_type) !== undefined && (
                  <span className="os-tag os-tag-alt">{stringOf(field.loom_field_data_type)}</span>
                )}
                {decision !== undefined && (
                  <span className={`os-tag ${decisionColour(decision)}`}>{decision}</span>
                )}
              </span>
              <span className="intake-field__figures">
                <Figure label="cov" value={percentText(metrics.loom_coverage_percent)} />
                <Figure label="dup" value={countText(metrics.loom_duplicate_count)} />
                <Figure label="inv" value={countText(metrics.loom_invalid_count)} />
                <Figure label="con" value={countText(metrics.loom_conflict_count)} />
              </span>
              {target !== undefined && target !== "" && (
                <span className="intake-field__target">{target}</span>
              )}
            </button>
          );
        })
      )}
    </>
  );
}
