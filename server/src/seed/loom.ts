import { intakeImportsGroup } from "../loom/imports";
import type { LoomItem, LoomStore } from "../loom/store";
import { createRandom } from "./random";

/** The loom has a generator of its own: the records and everything else stay as they were. */
const LOOM_SEED = 20261130 + 18;

import {
  DECISIONS,
  FIELD_SERVICE,
  LEGACY_ERP,
  REFERENCES,
  ROLES,
  type GroupPlan,
  type SourcePlan,
  type TablePlan,
} from "./loomPlans";

interface Tally {
  keep: number;
  rename: number;
  merge: number;
  split: number;
  drop: number;
  review: number;
  fields: number;
  tables: number;
  completed: number;
  sources: number;
  records: number;
  readyRecords: number;
  issues: number;
}

function emptyTally(): Tally {
  return {
    keep: 0,
    rename: 0,
    merge: 0,
    split: 0,
    drop: 0,
    review: 0,
    fields: 0,
    tables: 0,
    completed: 0,
    sources: 0,
    records: 0,
    readyRecords: 0,
    issues: 0,
  };
}

function addTally(into: Tally, from: Tally): void {
  for (const key of Object.keys(into) as (keyof Tally)[]) into[key] += from[key];
}

function countDecision(tally: Tally, decision: string): void {
  if (decision.startsWith("keep")) tally.keep += 1;
  else if (decision === "rename" || decision === "normalize") tally.rename += 1;
  else if (decision === "merge") tally.merge += 1;
  else if (decision === "split") tally.split += 1;
  else if (decision === "drop") tally.drop += 1;
  else tally.review += 1;
}

function decisionsOf(tally: Tally) {
  return {
    loom_total_fields: tally.fields,
    loom_keep: tally.keep,
    loom_rename: tally.rename,
    loom_merge: tally.merge,
    loom_split: tally.split,
    loom_drop: tally.drop,
    loom_needs_review: tally.review,
  };
}

function qualityOf(tally: Tally) {
  return {
    loom_total_records: tally.records,
    loom_migration_ready_percent:
      tally.records === 0 ? 0 : Math.round((tally.readyRecords / tally.records) * 100),
    loom_records_with_issues: tally.issues,
  };
}

function humanLabel(column: string): string {
  const words = column
    .replace(/[_]+/g, " ")
    .replace(/\.xlsx$/, "")
    .trim()
    .toLowerCase();
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/**
 * Builds the seeded loom, parents before children: two groups with sources
 * and tables of every kind, their fields with every decision, the
 * "Intake imports" group and items the modeling view never shows. Some items
 * are left sparse on purpose, so that every key the review reads is present
 * on one item and absent on another.
 */
export function generateLoom(): { item: LoomItem; parentId: string | null }[] {
  const random = createRandom(LOOM_SEED);
  const out: { item: LoomItem; parentId: string | null }[] = [];
  const id = () => `loom-${random.hex(16)}`;
  // Every decision appears at least once: the first table takes them all in turn.
  let firstTable = true;

  const field = (
    table: TablePlan,
    column: readonly [string, string, string],
    index: number,
    records: number,
    tally: Tally,
  ): LoomItem => {
    const [name, type, target] = column;
    const decision = table.sparse
      ? "needs review"
      : firstTable && index < DECISIONS.length
        ? DECISIONS[index]!
        : random.pick(DECISIONS);
    countDecision(tally, decision);
    const reference = REFERENCES[name];
    const role = reference !== undefined ? "reference" : index === 0 ? "key" : random.pick(ROLES);
    // A key column is always filled in.
    const coverage = index === 0 ? 100 : random.int(38, 100);
    const item: LoomItem = { _id: id(), loom_title: name, loom_kind: "Field" };
    if (table.sparse) return item;
    // Every fourth field is known by its column name only, a few by their label only.
    if (index % 4 !== 3) item.loom_field_label = humanLabel(name);
    if (index % 6 === 1) delete item.loom_title;
    if (index % 5 !== 4) item.loom_field_data_type = type;
    if (index % 3 !== 2) item.loom_field_role = role;
    if (random.chance(0.45)) {
      item.loom_description = `${humanLabel(name)} as the old system stored it.`;
    }
    item.loom_migration_decision = decision;
    if (decision !== "drop" && !decision.startsWith("needs") && target !== "") {
      item.loom_target_field = target;
    }
    if (index % 7 !== 6) {
      const clean = decision === "drop" || decision === "needs review";
      item.loom_metrics = {
        loom_coverage_percent: coverage,
        loom_mapped_percent: clean ? 0 : random.int(60, 100),
        loom_confidence_percent: random.int(31, 99),
        loom_null_count: Math.round((records * (100 - coverage)) / 100),
        loom_duplicate_count: random.chance(0.5) ? 0 : random.int(1, Math.max(1, records >> 6)),
        loom_invalid_count: random.chance(0.6) ? 0 : random.int(1, 400),
        loom_conflict_count: random.chance(0.7) ? 0 : random.int(1, 60),
      };
    }
    if (reference !== undefined) {
      item.loom_relation = {
        loom_source_table: table.title,
        loom_source_field: reference[0],
        loom_target_table: reference[1],
        loom_target_field: reference[2],
        ...(random.chance(0.8) ? { loom_relationship: "many to one" } : {}),
      };
    }
    return item;
  };

  const table = (plan: TablePlan, parentId: string): Tally => {
    const tally = emptyTally();
    const tableId = id();
    const count = Math.max(5, Math.min(25, plan.columns.length));
    const records = random.int(1_200, 480_000);
    const fields = plan.columns
      .slice(0, count)
      .map((column, index) => field(plan, column, index, records, tally));
    firstTable = false;
    tally.fields = fields.length;
    tally.tables = 1;
    tally.completed = plan.readiness >= 75 ? 1 : 0;
    tally.records = records;
    const ready = Math.max(0, Math.min(100, plan.readiness + random.int(-4, 4)));
    tally.readyRecords = Math.round((records * ready) / 100);
    tally.issues = Math.round((records - tally.readyRecords) * random.float(0.2, 0.6));
    const item: LoomItem = plan.sparse
      ? { _id: tableId, zone_title: plan.title, zone_code: plan.code, loom_kind: plan.kind }
      : {
          _id: tableId,
          loom_title: plan.title,
          loom_code: plan.code,
          loom_kind: plan.kind,
          loom_readiness_score: plan.readiness,
          ...(plan.criticality === undefined
            ? {}
            : { loom_business_criticality: plan.criticality }),
          ...(plan.recommendation === undefined
            ? {}
            : { loom_recommendation: plan.recommendation }),
          loom_record_quality: qualityOf(tally),
          loom_field_decisions: decisionsOf(tally),
        };
    out.push({ item, parentId });
    for (const f of fields) out.push({ item: f, parentId: tableId });
    return tally;
  };

  /** Each duplicate group holds two records or more. */
  const duplicateRisk = (level: string) => {
    const groups = level === "None" ? 0 : random.int(12, 900);
    return {
      loom_level: level,
      loom_duplicate_groups: groups,
      loom_affected_records: groups * 2 + (groups === 0 ? 0 : random.int(0, groups * 3)),
    };
  };

  const container = (plan: SourcePlan | GroupPlan, parentId: string | null): Tally => {
    const itemId = id();
    const item: LoomItem = { _id: itemId };
    out.push({ item, parentId });
    const tally = emptyTally();
    if (plan.kind === "Group") {
      for (const source of plan.sources) addTally(tally, container(source, itemId));
      tally.sources = plan.sources.length;
      if (plan.unclassified !== undefined) {
        out.push({
          item: { _id: id(), loom_title: plan.unclassified, loom_kind: "Unclassified" },
          parentId: itemId,
        });
      }
    } else {
      for (const t of plan.tables) addTally(tally, table(t, itemId));
    }
    if (plan.sparse === true) {
      Object.assign(item, { zone_title: plan.title, zone_code: plan.code, loom_kind: plan.kind });
      return tally;
    }
    Object.assign(item, {
      loom_title: plan.title,
      loom_code: plan.code,
      loom_kind: plan.kind,
      ...(plan.description === undefined ? {} : { loom_description: plan.description }),
      ...(plan.dataType === undefined ? {} : { loom_data_type: plan.dataType }),
      ...(plan.status === undefined ? {} : { loom_status: plan.status }),
      ...(plan.recommendation === undefined ? {} : { loom_recommendation: plan.recommendation }),
      ...(plan.criticality === undefined ? {} : { loom_business_criticality: plan.criticality }),
      ...(plan.readiness === undefined ? {} : { loom_readiness_score: plan.readiness }),
      loom_record_quality: qualityOf(tally),
      ...(plan.duplicateLevel === undefined
        ? {}
        : { loom_duplicate_risk: duplicateRisk(plan.duplicateLevel) }),
      loom_field_decisions: decisionsOf(tally),
      loom_meta: {
        source_count: tally.sources,
        table_count: tally.tables,
        field_count: tally.fields,
        completed_table_count: tally.completed,
      },
      ...(plan.issues === undefined ? {} : { loom_key_issues: [...plan.issues] }),
    });
    return tally;
  };

  container(LEGACY_ERP, null);
  container(FIELD_SERVICE, null);
  out.push({ item: intakeImportsGroup(), parentId: null });
  out.push({
    item: { _id: id(), loom_title: "Loose files", loom_kind: "Unclassified" },
    parentId: null,
  });
  return out;
}

/** Fills an empty loom once; a loom that holds anything is left as it is. */
export function seedLoom(loom: LoomStore, transaction: (work: () => void) => void): void {
  if (loom.count() > 0) return;
  const items = generateLoom();
  transaction(() => {
    for (const { item, parentId } of items) loom.insert(item, parentId);
  });
}
