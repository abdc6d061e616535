import type { StoredRecord } from "../db/records";
import type { ReportDefinition, Section } from "./definition";
import { allRecords, amount, day, linesOf, money, month, text } from "./source";

const STATEMENT_MONTHS = 12;

function countBy(records: StoredRecord[], field: string): Map<string, number> {
  const out = new Map<string, number>();
  for (const r of records) out.set(text(r[field]), (out.get(text(r[field])) ?? 0) + 1);
  return out;
}

function statement(company: StoredRecord, orders: StoredRecord[]): Section[] {
  const name = text(company.document_title);
  const live = orders.filter((o) => o.order_status !== "cancelled");
  const total = Math.round(live.reduce((sum, o) => sum + amount(o.order_total), 0) * 100) / 100;
  const lastMonth = orders.reduce(
    (max, o) => (month(o.order_date) > max ? month(o.order_date) : max),
    "",
  );
  const months: string[] = [];
  if (lastMonth !== "") {
    const [year, mon] = lastMonth.split("-").map(Number) as [number, number];
    for (let i = STATEMENT_MONTHS - 1; i >= 0; i--) {
      months.push(new Date(Date.UTC(year, mon - 1 - i, 1)).toISOString().slice(0, 7));
    }
  }
  const monthly = months.map((m) => ({
    label: m,
    value: Math.round(
      live
        .filter((o) => month(o.order_date) === m)
        .reduce((sum, o) => sum + amount(o.order_total), 0),
    ),
  }));
  return [
    { type: "report_title", id: "report_title", title: `Statement: ${name}` },
    {
      id: "account",
      title: "Account",
      paragraphs: [
        `${text(company.document_number)} · ${text(company.company_industry)} · ${text(company.company_phone)} · ${text(company.company_email)}`,
        orders.length === 0
          ? "No orders yet."
          : `${orders.length} orders from ${day(orders[0]!.order_date)} to ${day(orders.at(-1)!.order_date)}, ${money(total)} without cancelled orders.`,
      ],
      charts:
        monthly.length === 0
          ? []
          : [
              {
                id: "monthly",
                title: "Monthly totals ($)",
                type: "bar",
                props: { data: monthly, barKey: "value", height: 220 },
              },
            ],
      tables: [
        {
          id: "orders",
          title: "Orders",
          rowKey: "id",
          columns: [
            { key: "number", label: "Number", sortable: true, width: 90 },
            { key: "date", label: "Date", sortable: true, width: 90 },
            { key: "due", label: "Due", sortable: true, width: 90 },
            { key: "status", label: "Status", sortable: true },
            { key: "lines", label: "Lines", align: "right", sortable: true, width: 60 },
            { key: "total", label: "Total ($)", align: "right", sortable: true, width: 100 },
          ],
          rows: orders.map((o) => ({
            id: o._id,
            number: text(o.document_number),
            date: day(o.order_date),
            due: day(o.order_due_date),
            status: text(o.order_status).replace("_", " "),
            lines: linesOf(o).length,
            total: amount(o.order_total),
          })),
          initialSort: { key: "date", dir: "desc" },
        },
      ],
      footnote:
        "Totals as of the day of the statement; cancelled orders are listed but not counted.",
    },
  ];
}

export const COMPANY_STATEMENT: ReportDefinition = {
  name: "company_statement",
  title: "Statement",
  entity: "company",
  canSave: false,
  compose: ({ records, document }) => {
    const company = document!;
    const orders = allRecords(records, "order", "order_date").filter(
      (o) => o.order_company === company._id,
    );
    return {
      sections: statement(company, orders),
      tickFields: [],
      exportWords: text(company.document_number),
    };
  },
};

function directory(
  companies: StoredRecord[],
  contacts: StoredRecord[],
  orders: StoredRecord[],
): Section[] {
  const contactCount = countBy(contacts, "contact_company");
  const orderCount = countBy(orders, "order_company");
  return [
    { type: "report_title", id: "report_title", title: "Company directory" },
    {
      id: "intro",
      paragraphs: [
        `${companies.length} companies with ${contacts.length.toLocaleString("en-US")} contacts and ${orders.length.toLocaleString("en-US")} orders.`,
      ],
    },
    {
      type: "table",
      id: "companies",
      title: "Companies",
      rowKey: "id",
      columns: [
        { key: "name", label: "Company", sortable: true },
        { key: "industry", label: "Industry", sortable: true },
        { key: "phone", label: "Phone", width: 110 },
        { key: "email", label: "Email" },
        { key: "contacts", label: "Contacts", align: "right", sortable: true, width: 70 },
        { key: "orders", label: "Orders", align: "right", sortable: true, width: 70 },
      ],
      rows: companies.map((c) => ({
        id: c._id,
        name: text(c.document_title),
        industry: text(c.company_industry),
        phone: text(c.company_phone),
        email: text(c.company_email),
        contacts: contactCount.get(c._id) ?? 0,
        orders: orderCount.get(c._id) ?? 0,
      })),
      initialSort: { key: "name", dir: "asc" },
    },
  ];
}

export const COMPANY_DIRECTORY: ReportDefinition = {
  name: "company_directory",
  title: "Company directory",
  entity: null,
  canSave: false,
  compose: ({ records }) => ({
    sections: directory(
      allRecords(records, "company", "company_name"),
      allRecords(records, "contact", "contact_last_name"),
      allRecords(records, "order", "order_date"),
    ),
    tickFields: [],
  }),
};
