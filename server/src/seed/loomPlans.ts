/** What the seeded loom holds: its groups, sources, tables and their columns. */

/** Every decision the review colours, with how often a field gets it. */
export const DECISIONS = [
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

export const ROLES = ["key", "attribute", "reference", "measure", "date", "contact"] as const;

export interface TablePlan {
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

export interface SourcePlan {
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

export interface GroupPlan extends Omit<SourcePlan, "kind" | "tables"> {
  kind: "Group";
  sources: readonly SourcePlan[];
  unclassified?: string;
}

export const LEGACY_ERP: GroupPlan = {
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

export const FIELD_SERVICE: GroupPlan = {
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
export const REFERENCES: Record<string, readonly [string, string, string]> = {
  CUST_NO: ["CUST_NO", "CUSTOMERS", "CUST_NO"],
  VENDOR_NO: ["VENDOR_NO", "VENDORS", "VENDOR_NO"],
  PARENT_ACCT: ["PARENT_ACCT", "GL_ACCOUNTS", "ACCT_NO"],
  Item: ["Item", "STOCK_ITEMS", "ITEM_NO"],
  site: ["site", "Service sites", "site_number"],
  job_ref: ["job_ref", "Job schedule", "job"],
};
