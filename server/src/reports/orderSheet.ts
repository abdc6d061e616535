import QRCode from "qrcode";
import type { StoredRecord } from "../db/records";
import { tickCell, type ReportDefinition, type Section } from "./definition";
import { amount, day, lineCount, linesOf, money, text } from "./source";

/** The crew's sign-off steps: each a tick per crew member. */
export const SIGN_OFF_STEPS = [
  { key: "arrived", label: "Arrived" },
  { key: "done", label: "Work done" },
  { key: "clean", label: "Site clean" },
] as const;

interface CrewRow {
  _id?: string;
  crew_staff_id?: string;
  crew_name?: string;
  crew_role?: string;
}

/** The crew of an order; an order without one signs off with its assigned staff member. */
function crewOf(order: StoredRecord): { id: string; name: string; role: string }[] {
  const rows = Array.isArray(order.order_crew) ? (order.order_crew as CrewRow[]) : [];
  const crew = rows
    .filter((row) => typeof row.crew_staff_id === "string" && row.crew_staff_id !== "")
    .map((row) => ({
      id: row.crew_staff_id!,
      name: text(row.crew_name),
      role: text(row.crew_role),
    }));
  const seen = new Set<string>();
  const unique = crew.filter((member) => !seen.has(member.id) && seen.add(member.id));
  return unique.length > 0 ? unique : [{ id: "crew", name: "Crew lead", role: "" }];
}

export const signOffField = (memberId: string, step: string) => `signoff_${memberId}_${step}`;

async function compose(order: StoredRecord, companyName: string): Promise<Section[]> {
  const number = text(order.document_number);
  const lines = linesOf(order);
  const crew = crewOf(order);
  const qr = await QRCode.toDataURL(number, { type: "image/png", margin: 1, width: 160 });
  return [
    { type: "report_title", id: "report_title", title: `Order sheet ${number}` },
    { type: "qr", id: "qr", data_url: qr, label: number },
    {
      id: "order",
      title: companyName,
      paragraphs: [
        `Ordered ${day(order.order_date)}, due ${day(order.order_due_date)}, status ${text(order.order_status).replace("_", " ")}.`,
        `${lineCount(lines.length)}, ${money(amount(order.order_total))} in all.`,
      ],
      tables: [
        {
          id: "lines",
          title: "Lines",
          rowKey: "id",
          columns: [
            { key: "sku", label: "SKU", sortable: true, width: 110 },
            { key: "description", label: "Description", sortable: true },
            { key: "quantity", label: "Quantity", align: "right", sortable: true, width: 70 },
            { key: "unit", label: "Unit", width: 60 },
            { key: "amount", label: "Amount ($)", align: "right", sortable: true, width: 90 },
          ],
          rows: lines.map((line) => ({
            id: line._id,
            sku: text(line.line_sku),
            description: text(line.line_description),
            quantity: amount(line.line_quantity),
            unit: text(line.line_unit),
            amount: amount(line.line_amount),
          })),
        },
      ],
    },
    {
      type: "shop_table",
      id: "sign_off",
      widths: ["40%", ...SIGN_OFF_STEPS.map(() => "20%")],
      rows: [
        { cells: [{ text: "Crew sign-off", header: true, colspan: SIGN_OFF_STEPS.length + 1 }] },
        {
          cells: [
            { text: "Crew member", header: true },
            ...SIGN_OFF_STEPS.map((step) => ({ text: step.label, header: true })),
          ],
        },
        ...crew.map((member) => ({
          cells: [
            { text: member.role === "" ? member.name : `${member.name} (${member.role})` },
            ...SIGN_OFF_STEPS.map((step) =>
              tickCell(signOffField(member.id, step.key), { height: 32 }),
            ),
          ],
        })),
        {
          cells: [
            {
              text: "Tick each step once it is done; the office reads the ticks with the order.",
              italic: true,
              colspan: SIGN_OFF_STEPS.length + 1,
            },
          ],
        },
      ],
    },
  ];
}

export const ORDER_SHEET: ReportDefinition = {
  name: "order_sheet",
  title: "Order sheet",
  entity: "order",
  canSave: true,
  compose: async ({ records, document }) => {
    const order = document!;
    const company = records.get("company", text(order.order_company));
    return {
      sections: await compose(order, text(company?.document_title)),
      tickFields: crewOf(order).flatMap((member) =>
        SIGN_OFF_STEPS.map((step) => signOffField(member.id, step.key)),
      ),
      exportWords: text(order.document_number),
    };
  },
};
