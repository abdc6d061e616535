// The right column: the brief of the chosen group or source, table or field.
// Each card shows only when its rule says so.

import type { ReactNode } from "react";
import { asRecord, listOf, stringOf, type JsonObject } from "../../client/decode/json.ts";
import {
  colourOf,
  countText,
  CRITICALITY_COLOURS,
  decisionColour,
  DUPLICATE_RISK_COLOURS,
  percentText,
  STATUS_COLOURS,
} from "./colours.ts";

function num(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function Card({ title, tag, children }: { title?: string; tag?: ReactNode; children?: ReactNode }) {
  return (
    <section className="intake-brief__card" data-testid="brief-card" data-title={title ?? ""}>
      {(title !== undefined || tag !== undefined) && (
        <div className="intake-brief__head">
          {title !== undefined && <h3>{title}</h3>}
          {tag}
        </div>
      )}
      {children}
    </section>
  );
}

function Tag({ text, className }: { text: string; className: string }) {
  return <span className={`os-tag ${className}`}>{text}</span>;
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="intake-brief__figure">
      <span>{value}</span>
      <span className="intake-brief__label">{label}</span>
    </div>
  );
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="intake-brief__row">
      <span>{label}</span>
      <span>{children}</span>
    </div>
  );
}

const GROUP_DECISIONS = [
  ["Keep", "loom_keep", "os-bg--green"],
  ["Rename", "loom_rename", "os-bg--purple"],
  ["Merge", "loom_merge", "os-bg--blue"],
  ["Split", "loom_split", "os-bg--orange"],
  ["Drop", "loom_drop", "os-bg--red"],
  ["Review", "loom_needs_review", "os-bg--yellow"],
] as const;

function criticalityTag(item: JsonObject) {
  const value = stringOf(item.loom_business_criticality) ?? "Unknown";
  return <Tag text={value} className={colourOf(CRITICALITY_COLOURS, value)} />;
}

export function GroupBrief({ item }: { item: JsonObject }) {
  const status = stringOf(item.loom_status) ?? "";
  const description = stringOf(item.loom_description) ?? "";
  const dataType = stringOf(item.loom_data_type) ?? "";
  const recommendation = stringOf(item.loom_recommendation) ?? "";
  const quality = asRecord(item.loom_record_quality) ?? {};
  const risk = asRecord(item.loom_duplicate_risk) ?? {};
  const level = stringOf(risk.loom_level) ?? "Unknown";
  const decisions = asRecord(item.loom_field_decisions) ?? {};
  const meta = asRecord(item.loom_meta) ?? {};
  const issues = listOf(item.loom_key_issues).filter((issue) => typeof issue === "string");
  const total = num(decisions.loom_total_fields);
  const showSources = stringOf(item.loom_kind) !== "Source" && num(meta.source_count) > 0;
  return (
    <div className="intake-brief" data-testid="group-brief">
      <Card>
        <div className="intake-brief__head">
          <span>{stringOf(item.loom_kind) ?? ""}</span>
          {status === "" ? (
            <span>—</span>
          ) : (
            <Tag text={status} className={colourOf(STATUS_COLOURS, status)} />
          )}
        </div>
        {description !== "" && <p>{description}</p>}
        {dataType !== "" && <Tag text={dataType} className="os-tag-alt" />}
      </Card>
      <Card title="Overview" tag={criticalityTag(item)}>
        <div className="intake-brief__figures">
          <Figure label="Readiness" value={percentText(num(item.loom_readiness_score))} />
          <Figure label="Ready" value={percentText(num(quality.loom_migration_ready_percent))} />
          <Figure label="Records" value={countText(num(quality.loom_total_records))} />
          <Figure label="Issues" value={countText(num(quality.loom_records_with_issues))} />
        </div>
      </Card>
      {recommendation !== "" && (
        <Card title="Recommendation">
          <p>{recommendation}</p>
        </Card>
      )}
      <Card title="Inventory">
        {showSources && <Row label="Sources">{countText(num(meta.source_count))}</Row>}
        <Row label="Tables">{countText(num(meta.table_count))}</Row>
        <Row label="Fields">{countText(num(meta.field_count))}</Row>
        <Row label="Completed">{countText(num(meta.completed_table_count))}</Row>
      </Card>
      {level !== "Unknown" && (
        <Card
          title="Duplicate Risk"
          tag={<Tag text={level} className={colourOf(DUPLICATE_RISK_COLOURS, level)} />}
        >
          <Row label="Groups">{countText(num(risk.loom_duplicate_groups))}</Row>
          <Row label="Affected Records">{countText(num(risk.loom_affected_records))}</Row>
        </Card>
      )}
      {total > 0 && (
        <Card title="Field Decisions" tag={<Tag text={countText(total)} className="os-tag-alt" />}>
          {GROUP_DECISIONS.filter(([, key]) => num(decisions[key]) > 0).map(
            ([label, key, colour]) => (
              <Row key={key} label={label}>
                <Tag text={countText(num(decisions[key]))} className={colour} />
              </Row>
            ),
          )}
        </Card>
      )}
      {issues.length > 0 && (
        <Card title="Key Issues">
          {issues.map((issue, index) => (
            <p key={index} className="intake-brief__note">
              {issue}
            </p>
          ))}
        </Card>
      )}
    </div>
  );
}

export function TableBrief({ item }: { item: JsonObject }) {
  const quality = asRecord(item.loom_record_quality) ?? {};
  const decisions = asRecord(item.loom_field_decisions) ?? {};
  return (
    <div className="intake-brief" data-testid="table-brief">
      <Card title="Table Brief" tag={criticalityTag(item)}>
        <div className="intake-brief__figures">
          <Figure label="Readiness" value={percentText(num(item.loom_readiness_score))} />
          <Figure label="Records" value={countText(num(quality.loom_total_records))} />
          <Figure label="Ready" value={percentText(num(quality.loom_migration_ready_percent))} />
          <Figure label="Issues" value={countText(num(quality.loom_records_with_issues))} />
        </div>
      </Card>
      {num(decisions.loom_total_fields) > 0 && (
        <Card
          title="Field Decisions"
          tag={<Tag text={stringOf(item.loom_recommendation) ?? ""} className="os-tag-alt" />}
        >
          <div className="intake-brief__figures">
            <Figure label="Keep" value={countText(num(decisions.loom_keep))} />
            <Figure label="Merge" value={countText(num(decisions.loom_merge))} />
            <Figure label="Drop" value={countText(num(decisions.loom_drop))} />
            <Figure label="Review" value={countText(num(decisions.loom_needs_review))} />
          </div>
        </Card>
      )}
    </div>
  );
}

export function FieldBrief({ field }: { field: JsonObject }) {
  const metrics = asRecord(field.loom_metrics) ?? {};
  const relation = asRecord(field.loom_relation) ?? {};
  const decision = stringOf(field.loom_migration_decision) ?? "";
  const dataType = stringOf(field.loom_field_data_type) ?? "";
  const role = stringOf(field.loom_field_role) ?? "";
  const description = stringOf(field.loom_description) ?? "";
  const target = stringOf(field.loom_target_field) ?? "";
  const sourceTable = stringOf(relation.loom_source_table) ?? "";
  const join = (a: unknown, b: unknown) =>
    [stringOf(a), stringOf(b)].filter((part) => part !== undefined && part !== "").join(" · ");
  return (
    <div className="intake-brief" data-testid="field-brief">
      <Card title="Field Brief" tag={<Tag text={decision} className={decisionColour(decision)} />}>
        <div className="intake-brief__figures">
          <Figure label="Coverage" value={percentText(metrics.loom_coverage_percent)} />
          <Figure label="Mapped" value={percentText(metrics.loom_mapped_percent)} />
          <Figure label="Confidence" value={percentText(metrics.loom_confidence_percent)} />
          <Figure label="Nulls" value={countText(metrics.loom_null_count)} />
        </div>
        {dataType !== "" && <Tag text={dataType} className="os-tag-alt" />}
        {role !== "" && <Tag text={role} className="os-tag-alt" />}
        {description !== "" && <p>{description}</p>}
      </Card>
      {target !== "" && (
        <Card title="Target">
          <p>{target}</p>
        </Card>
      )}
      {sourceTable !== "" && (
        <Card title="Relation">
          <p>
            <b>{join(relation.loom_source_table, relation.loom_source_field)}</b>
          </p>
          <p>{`→ ${join(relation.loom_target_table, relation.loom_target_field)}`}</p>
          <p>{stringOf(relation.loom_relationship) ?? ""}</p>
        </Card>
      )}
    </div>
  );
}
