import { intakeImportsGroup } from "../loom/imports";
import type { LoomItem, LoomStore } from "../loom/store";
import { createRandom } from "./random";

/** The loom has a generator of its own: the records and everything else stay as they were. */
const LOOM_SEED = 20261130 + 18;

/** Every decision the review colours, with how often a field gets it. */
const DECISIONS = [
  "keep",
  "keep",
  "keep",
  "keep (trim spaces)",
  "keep as text",
  "rename",
  "normalize",
  "merge",
  "split",
  "drop",
  "needs review",
  "needs review",
] as const;

const ROLES = ["key", "attribute", "reference", "measure", "date", "contact"] as const;

interface TablePlan {
  title: string;
  code: string;
  kind: string;
  readiness: number;
  criticality?: string;
  recommendation?: string;
  /** Column name, data type and target field. */
  columns: readonly (readonly [string, string, string])[];
  /** Left sparse: only what a fresh table has, titled the way zones are. */
  sparse?: boolean;
}

interface SourcePlan {
  title: string;
  code: string;
  kind: "Source";
  readiness?: number;
  status?: string;
  criticality?: string;
  dataType?: string;
  description?: string;
  duplicateLevel?: string;
  recommendation?: string;
  issues?: readonly string[];
  sparse?: boolean;
  tables: readonly TablePlan[];
}

interface GroupPlan extends Omit<SourcePlan, "kind" | "tables"> {
  kind: "Group";
  sources: readonly SourcePlan[];
  unclassified?: string;
}

const LEGACY_ERP: GroupPlan = {
  title: "Legacy ERP",
  code: "LERP",
  kind: "Group",
  readiness: 74,
  status: "NeedsReview",
  criticality: "Critical",
  dataType: "SQL Server 2012",
  description: "The finance and inventory database the office ran on until this year.",
  duplicateLevel: "High",
  recommendation: "Map the ledger first; the inventory tables need their duplicates merged.",
  issues: [
    "Customer numbers were reused after 2016",
    "Stock items carry two unit fields that disagree",
    "Invoice dates before 2014 are stored as text",
  ],
  unclassified: "Unmatched ERP exports",
  sources: [
    {
      title: "ERP Finance Ledger",
      code: "FIN",
      kind: "Source",
      readiness: 92,
      status: "Ready",
      criticality: "High",
      dataType: "SQL tables",
      description: "General ledger, receivables and payment runs.",
      duplicateLevel: "Low",
      recommendation: "Ready to migrate after the payment runs are reviewed.",
      issues: ["Two closed accounts still carry balances"],
      tables: [
        {
          title: "GL_ACCOUNTS",
          code: "GLA",
          kind: "Table",
          readiness: 92,
          criticality: "High",
          recommendation: "Migrate",
          columns: [
            ["ACCT_NO", "string", "account.account_number"],
            ["ACCT_NAME", "string", "account.account_name"],
            ["ACCT_TYPE", "string", "account.account_type"],
            ["PARENT_ACCT", "string", "account.account_parent"],
            ["CURRENCY", "string", "account.account_currency"],
            ["OPEN_BAL", "decimal", "account.account_opening_balance"],
            ["CLOSED_FLAG", "boolean", "account.inactive"],
            ["CREATED_ON", "date", "account.created_at"],
            ["LAST_POSTED", "date", "account.account_last_posted"],
            ["COST_CENTRE", "string", "account.account_cost_centre"],
            ["TAX_CODE", "string", "account.account_tax_code"],
            ["NOTES", "text", "account.account_notes"],
          ],
        },
        {
          title: "AR_INVOICES",
          code: "ARI",
          kind: "Table",
          readiness: 75,
          criticality: "Critical",
          recommendation: "Migrate with review",
          columns: [
            ["INV_NO", "string", "order.order_number"],
            ["CUST_NO", "string", "order.order_company"],
            ["INV_DATE", "date", "order.order_date"],
            ["DUE_DATE", "date", "order.order_due_date"],
            ["NET_AMT", "decimal", "order.order_net"],
            ["TAX_AMT", "decimal", "order.order_tax"],
            ["GROSS_AMT", "decimal", "order.order_total"],
            ["PAID_AMT", "decimal", "order.order_paid"],
            ["STATUS", "string", "order.order_status"],
            ["SALES_REP", "string", "order.order_account_manager"],
            ["PO_REF", "string", "order.order_reference"],
            ["SHIP_ADDR1", "string", "order.order_address"],
            ["SHIP_ADDR2", "string", "order.order_address"],
            ["SHIP_CITY", "string", "order.order_city"],
            ["SHIP_ZIP", "string", "order.order_postal_code"],
            ["TERMS", "string", "order.order_terms"],
            ["MEMO", "text", "order.order_notes"],
            ["ENTERED_BY", "string", "order.created_by"],
            ["ENTERED_ON", "datetime", "order.created_at"],
            ["VOID_FLAG", "boolean", "order.inactive"],
          ],
        },
        {
          title: "Payment runs 2019–2024",
          code: "PAY",
          kind: "Dataset",
          readiness: 50,
          criticality: "Medium",
          recommendation: "Review",
          columns: [
            ["run_id", "integer", "payment.payment_run"],
            ["run_date", "date", "payment.payment_date"],
            ["vendor", "string", "payment.payment_vendor"],
            ["amount", "decimal", "payment.payment_amount"],
            ["method", "string", "payment.payment_method"],
            ["bank_ref", "string", "payment.payment_reference"],
            ["approved_by", "string", "payment.payment_approver"],
          ],
        },
      ],
    },
    {
      title: "ERP Inventory",
      code: "INV",
      kind: "Source",
      readiness: 49,
      status: "NeedsReview",
      criticality: "Medium",
      dataType: "SQL tables",
      description: "Stock items, counts and the old archive.",
      duplicateLevel: "Critical",
      recommendation: "Merge duplicate stock items before anything else.",
      issues: ["About one stock item in nine exists twice", "Counts from 2015 have no warehouse"],
      tables: [
        {
          title: "STOCK_ITEMS",
          code: "STK",
          kind: "Table",
          readiness: 49,
          criticality: "High",
          recommendation: "Hold",
          columns: [
            ["ITEM_NO", "string", "item.item_code"],
            ["DESCR", "string", "item.item_name"],
            ["DESCR2", "string", "item.item_name"],
            ["UOM", "string", "item.item_unit"],
            ["UOM_ALT", "string", "item.item_unit"],
            ["LIST_PRICE", "decimal", "item.item_price"],
            ["COST", "decimal", "item.item_cost"],
            ["VENDOR_NO", "string", "item.item_vendor"],
            ["CATEGORY", "string", "item.item_category"],
            ["WEIGHT", "decimal", "item.item_weight"],
            ["BIN", "string", "item.item_bin"],
            ["REORDER_PT", "integer", "item.item_reorder_point"],
            ["DISCONT", "boolean", "item.inactive"],
            ["DIM_LxWxH", "string", "item.item_dimensions"],
            ["BARCODE", "string", "item.item_barcode"],
          ],
        },
        {
          title: "Warehouse counts.xlsx",
          code: "WHC",
          kind: "Spreadsheet",
          readiness: 74,
          criticality: "Low",
          recommendation: "Migrate with review",
          columns: [
            ["Item", "string", "count.count_item"],
            ["Warehouse", "string", "count.count_warehouse"],
            ["Counted", "integer", "count.count_quantity"],
            ["Expected", "integer", "count.count_expected"],
            ["Counted by", "string", "count.count_person"],
            ["Date", "date", "count.count_date"],
          ],
        },
        {
          title: "Inventory archive 2015",
          code: "ARC",
          kind: "Archive",
          readiness: 0,
          sparse: true,
          columns: [
            ["item", "string", ""],
            ["qty", "integer", ""],
            ["loc", "string", ""],
            ["stamp", "string", ""],
            ["by", "string", ""],
          ],
        },
      ],
    },
  ],
};

const FIELD_SERVICE: GroupPlan = {
  title: "Field Service Exports",
  code: "FSE",
  kind: "Group",
  readiness: 50,
  status: "Mapped",
  criticality: "Medium",
  description: "What the technicians' tablets and the dispatch desk exported.",
  duplicateLevel: "Medium",
  recommendation: "Link the service reports to their sites before migrating.",
  issues: ["Reports name sites by address, not by site number"],
  unclassified: "Tablet crash logs",
  sources: [
    {
      title: "Technician Tablets",
      code: "TAB",
      kind: "Source",
      readiness: 75,
      status: "Mapped",
      criticality: "Medium",
      dataType: "JSON exports",
      description: "Service reports and site photos synced from the tablets.",
      duplicateLevel: "None",
      issues: [],
      tables: [
        {
          title: "Service reports",
          code: "SRV",
          kind: "DocumentSet",
          readiness: 75,
          criticality: "Medium",
          recommendation: "Migrate",
          columns: [
            ["report_id", "string", "report.report_number"],
            ["site", "string", "report.report_site"],
            ["technician", "string", "report.report_technician"],
            ["visited_at", "datetime", "report.report_date"],
            ["work_done", "text", "report.report_work"],
            ["parts_used", "text", "report.report_parts"],
            ["signature", "binary", "report.report_signature"],
            ["follow_up", "boolean", "report.report_follow_up"],
            ["duration_min", "integer", "report.report_minutes"],
          ],
        },
        {
          title: "Site photos",
          code: "PHO",
          kind: "FileCollection",
          readiness: 92,
          criticality: "Low",
          recommendation: "Migrate",
          columns: [
            ["file_name", "string", "file.file_name"],
            ["taken_at", "datetime", "file.created_at"],
            ["site", "string", "file.file_folder"],
            ["gps", "string", "file.file_location"],
            ["size_kb", "integer", "file.file_size"],
          ],
        },
      ],
    },
    {
      title: "Dispatch Board",
      code: "DSP",
      kind: "Source",
      sparse: true,
      tables: [
        {
          title: "Dispatch mailbox",
          code: "MBX",
          kind: "EmailArchive",
          readiness: 49,
          criticality: "Medium",
          recommendation: "Review",
          columns: [
            ["message_id", "string", "mail.mail_id"],
            ["from", "string", "mail.mail_from"],
            ["to", "string", "mail.mail_to"],
            ["subject", "string", "mail.mail_subject"],
            ["sent", "datetime", "mail.mail_date"],
            ["body", "text", "mail.mail_body"],
            ["attachments", "integer", "mail.mail_attachments"],
            ["job_ref", "string", "mail.mail_job"],
          ],
        },
        {
          title: "Job schedule",
          code: "JOB",
          kind: "Dataset",
          readiness: 0,
          criticality: "Critical",
          recommendation: "Hold",
          columns: [
            ["job", "string", "job.job_number"],
            ["customer", "string", "job.job_company"],
            ["site", "string", "job.job_site"],
            ["window_start", "datetime", "job.job_start"],
            ["window_end", "datetime", "job.job_end"],
            ["crew", "string", "job.job_crew"],
            ["priority", "string", "job.job_priority"],
            ["status", "string", "job.job_status"],
            ["notes", "text", "job.job_notes"],
            ["zone", "string", "job.job_zone"],
          ],
        },
      ],
    },
  ],
};

/** Tables a reference column of a table points to: [source field, target table, target field]. */
const REFERENCES: Record<string, readonly [string, string, string]> = {
  CUST_NO: ["CUST_NO", "CUSTOMERS", "CUST_NO"],
  VENDOR_NO: ["VENDOR_NO", "VENDORS", "VENDOR_NO"],
  PARENT_ACCT: ["PARENT_ACCT", "GL_ACCOUNTS", "ACCT_NO"],
  Item: ["Item", "STOCK_ITEMS", "ITEM_NO"],
  site: ["site", "Service sites", "site_number"],
  job_ref: ["job_ref", "Job schedule", "job"],
};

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
