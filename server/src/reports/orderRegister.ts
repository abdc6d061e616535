import type { StoredRecord } from "../db/records";
import { tickCell, type ReportDefinition, type Section } from "./definition";
import { allRecords, amount, day, lineCount, linesOf, money, text, titlesById } from "./source";

/** The register lists the newest orders of ordinary size (standing orders have sheets of their own). */
export const REGISTER_ORDERS = 120;
const MAX_LINES = 5;

export const checkedField = (order: StoredRecord) => `checked_${order._id}`;
export const deliveredField = (order: StoredRecord) => `delivered_${order._id}`;

function registerOrders(records: Parameters<ReportDefinition["compose"]>[0]["records"]) {
  return allRecords(records, "order", "order_date")
    .filter((o) => linesOf(o).length > 0 && linesOf(o).length <= MAX_LINES)
    .slice(-REGISTER_ORDERS)
    .sort((a, b) => text(a.document_number).localeCompare(text(b.document_number)));
}

function compose(orders: StoredRecord[], companyNames: Map<string, string>): Section[] {
  const rows = orders.flatMap((order) =>
    linesOf(order).map((line) => ({
      id: line._id,
      number: text(order.document_number),
      date: day(order.order_date),
      company: companyNames.get(text(order.order_company)) ?? "",
      item: text(line.line_description) || text(line.line_sku),
      quantity: amount(line.line_quantity),
      amount: amount(line.line_amount),
    })),
  );
  const total = orders.reduce((sum, o) => sum + amount(o.order_total), 0);
  const first = orders[0];
  const last = orders.at(-1);
  const sections: Section[] = [
    { type: "report_title", id: "report_title", title: "Order register" },
    {
      id: "summary",
      paragraphs: [
        `${orders.length} orders from ${text(first?.document_number)} to ${text(last?.document_number)}, ${lineCount(rows.length)}, ${money(Math.round(total * 100) / 100)} in all.`,
        "Tick each order as checked against its paperwork and as delivered.",
      ],
    },
    {
      type: "table",
      id: "lines",
      title: "Order lines",
      rowKey: "id",
      columns: [
        { key: "number", label: "Number", sortable: true, width: 90 },
        { key: "date", label: "Date", sortable: true, width: 90 },
        { key: "company", label: "Company", sortable: true },
        { key: "item", label: "Item", sortable: true },
        { key: "quantity", label: "Quantity", align: "right", sortable: true, width: 70 },
        { key: "amount", label: "Amount ($)", align: "right", sortable: true, width: 90 },
      ],
      rows,
      initialSort: { key: "number", dir: "asc" },
    },
    { type: "page_break", id: "pb-checks" },
  ];
  orders.forEach((order, index) => {
    sections.push({
      type: "shop_table",
      id: `check-${order._id}`,
      widths: ["22%", "48%", "15%", "15%"],
      // Consecutive form tables read as one ruled list.
      no_top_border: index > 0,
      rows: [
        {
          cells: [
            { text: text(order.document_number), header: true, rowspan: 2 },
            { text: companyNames.get(text(order.order_company)) ?? "", header: true },
            { text: "Checked", header: true },
            { text: "Delivered", header: true },
          ],
        },
        {
          cells: [
            {
              text: `${day(order.order_date)} · ${lineCount(linesOf(order).length)} · ${money(amount(order.order_total))}`,
              italic: true,
            },
            tickCell(checkedField(order), { height: 28 }),
            tickCell(deliveredField(order), { height: 28 }),
          ],
        },
        {
          cells: [
            { text: "Remarks", header: true, italic: true },
            { text: "", colspan: 3, height: 28 },
          ],
        },
      ],
    });
  });
  return sections;
}

export const ORDER_REGISTER: ReportDefinition = {
  name: "order_register",
  title: "Order register",
  entity: null,
  canSave: true,
  compose: ({ records }) => {
    const orders = registerOrders(records);
    return {
      sections: compose(orders, titlesById(allRecords(records, "company", "company_name"))),
      tickFields: orders.flatMap((o) => [checkedField(o), deliveredField(o)]),
    };
  },
};
