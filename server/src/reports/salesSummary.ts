import { ORDER_STATUSES } from "../records/schema";
import type { StoredRecord } from "../db/records";
import type { ReportDefinition, Section } from "./definition";
import { allRecords, amount, day, money, month, text, titlesById } from "./source";

const DAY_MS = 86_400_000;
/** An order is on time when it was closed and given at least this lead time. */
const ON_TIME_LEAD_DAYS = 7;
const CLOSED = new Set(["completed", "invoiced"]);

const STATUS_LABELS: Record<string, string> = {
  draft: "Draft",
  confirmed: "Confirmed",
  scheduled: "Scheduled",
  in_progress: "In progress",
  completed: "Completed",
  invoiced: "Invoiced",
  cancelled: "Cancelled",
};

const round2 = (n: number) => Math.round(n * 100) / 100;
const percent = (part: number, whole: number) =>
  whole === 0 ? 0 : Math.round((part / whole) * 1000) / 10;

function onTime(order: StoredRecord): boolean {
  if (!CLOSED.has(text(order.order_status))) return false;
  const ordered = Date.parse(text(order.order_date));
  const due = Date.parse(text(order.order_due_date));
  return due - ordered >= ON_TIME_LEAD_DAYS * DAY_MS;
}

/** The last `count` months ("2026-11") up to and with the month of `last`. */
function monthsUpTo(last: string, count: number): string[] {
  const [year, mon] = last.split("-").map(Number) as [number, number];
  return Array.from({ length: count }, (_, i) => {
    const d = new Date(Date.UTC(year, mon - 1 - (count - 1 - i), 1));
    return d.toISOString().slice(0, 7);
  });
}

function groupBy<T>(items: readonly T[], key: (item: T) => string): Map<string, T[]> {
  const out = new Map<string, T[]>();
  for (const item of items) {
    const k = key(item);
    const list = out.get(k);
    if (list === undefined) out.set(k, [item]);
    else list.push(item);
  }
  return out;
}

function compose(
  orders: StoredRecord[],
  companies: StoredRecord[],
  zones: StoredRecord[],
): Section[] {
  const live = orders.filter((o) => o.order_status !== "cancelled");
  const revenue = round2(live.reduce((sum, o) => sum + amount(o.order_total), 0));
  const lastDay = orders.reduce(
    (max, o) => (day(o.order_date) > max ? day(o.order_date) : max),
    "",
  );
  const months = monthsUpTo(lastDay.slice(0, 7) || "2026-11", 12);
  const byMonth = groupBy(orders, (o) => month(o.order_date));

  const onTimeData = months.map((m) => {
    const list = byMonth.get(m) ?? [];
    const closed = list.filter((o) => CLOSED.has(text(o.order_status)));
    return { label: m, value: percent(closed.filter(onTime).length, closed.length) };
  });

  const byStatus = groupBy(orders, (o) => text(o.order_status));
  const statusData = ORDER_STATUSES.map((s) => ({
    label: STATUS_LABELS[s],
    value: byStatus.get(s)?.length ?? 0,
  }));

  const stackData = months.map((m) => {
    const row: Record<string, string | number> = { label: m };
    for (const s of ORDER_STATUSES) row[s] = 0;
    for (const o of byMonth.get(m) ?? []) {
      const s = text(o.order_status);
      row[s] = round2((row[s] as number) + amount(o.order_total));
    }
    return row;
  });

  const companyNames = titlesById(companies);
  const byCompany = [...groupBy(live, (o) => text(o.order_company))]
    .map(([id, list]) => ({
      id,
      name: companyNames.get(id) ?? id,
      orders: list.length,
      revenue: round2(list.reduce((sum, o) => sum + amount(o.order_total), 0)),
    }))
    .sort((a, b) => b.revenue - a.revenue || a.name.localeCompare(b.name));
  const top = byCompany.slice(0, 15);

  // Scores by town: the share of a town's closed orders that were on time.
  const zoneById = new Map(zones.map((z) => [z._id, z]));
  const townOf = (zoneId: string): StoredRecord | undefined => {
    let zone = zoneById.get(zoneId);
    // Districts sit under towns, towns under regions: a town has a parent without one.
    while (zone !== undefined) {
      const parent = zoneById.get(text(zone.zone_parent));
      if (parent === undefined || !zoneById.has(text(parent.zone_parent))) return zone;
      zone = parent;
    }
    return undefined;
  };
  const companyTown = new Map(companies.map((c) => [c._id, townOf(text(c.company_zone))]));
  const byTown = groupBy(
    orders.filter((o) => CLOSED.has(text(o.order_status))),
    (o) => text(companyTown.get(text(o.order_company))?.zone_title),
  );
  const radarData = [...byTown]
    .filter(([town]) => town !== "")
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([town, list]) => ({
      label: town,
      value: percent(list.filter(onTime).length, list.length),
    }));

  const end = Date.parse(`${lastDay || "2026-11-30"}T00:00:00Z`);
  const start = end - 181 * DAY_MS;
  const perDay = new Map<string, number>();
  for (const o of orders) perDay.set(day(o.order_date), (perDay.get(day(o.order_date)) ?? 0) + 1);
  const bars = Array.from(
    { length: 182 },
    (_, i) => perDay.get(new Date(start + i * DAY_MS).toISOString().slice(0, 10)) ?? 0,
  );

  const openCount = orders.filter((o) =>
    ["confirmed", "scheduled", "in_progress"].includes(text(o.order_status)),
  ).length;
  const lastMonth = onTimeData.at(-1)!;
  const best = [...radarData].sort((a, b) => b.value - a.value)[0];

  return [
    { type: "report_title", id: "report_title", title: "Sales summary" },
    {
      id: "overview",
      title: "Overview",
      paragraphs: [
        `${orders.length.toLocaleString("en-US")} orders from ${day(orders[0]?.order_date)} to ${lastDay}, worth ${money(revenue)} without cancelled orders.`,
        `${openCount.toLocaleString("en-US")} orders are open: confirmed, scheduled or in progress.`,
      ],
      subheading: "Highlights",
      bullets: [
        `On-time share in ${lastMonth.label}: ${lastMonth.value} % against a target of 95 %.`,
        `Largest customer: ${top[0]?.name ?? "none"} with ${money(top[0]?.revenue ?? 0)}.`,
        ...(best === undefined
          ? []
          : [`Best town for punctuality: ${best.label} (${best.value} %).`]),
      ],
      charts: [
        {
          id: "on_time",
          title: "On-time share by month (%)",
          type: "line",
          props: { data: onTimeData, target: 95, yDomain: "auto", height: 220 },
        },
        {
          id: "by_status",
          title: "Orders by status",
          type: "bar",
          props: { data: statusData, barKey: "value", height: 220 },
        },
      ],
    },
    {
      id: "months",
      title: "Monthly totals",
      paragraphs: ["Order totals of the last twelve months, by the orders' status today."],
      charts: [
        {
          id: "monthly",
          title: "Monthly totals by status ($)",
          type: "stack",
          props: {
            data: stackData,
            keys: ORDER_STATUSES.map((key) => ({ key, label: STATUS_LABELS[key] })),
            height: 240,
            stackId: "s1",
          },
        },
        {
          id: "per_day",
          title: "Orders per day, last six months",
          type: "bar_os",
          props: {
            bars,
            height: 60,
            barWidth: 3,
            showTrack: true,
            xStart: new Date(start).toISOString().slice(0, 10),
            xEnd: lastDay,
          },
        },
      ],
    },
    {
      id: "customers",
      title: "Customers",
      paragraphs: [
        `${byCompany.length} companies ordered; the fifteen largest bring ${money(
          round2(top.reduce((sum, c) => sum + c.revenue, 0)),
        )}.`,
      ],
      subheading: "Largest customers",
      bullets: top.slice(0, 3).map((c) => `${c.name}: ${money(c.revenue)} over ${c.orders} orders`),
      charts: [
        {
          id: "revenue",
          title: "Revenue by company",
          type: "tree",
          props: { data: top.map((c) => ({ name: c.name, value: c.revenue })), height: 260 },
        },
      ],
      tables: [
        {
          id: "top_companies",
          title: "Top companies",
          rowKey: "id",
          columns: [
            { key: "name", label: "Company", sortable: true },
            { key: "orders", label: "Orders", align: "right", sortable: true },
            { key: "revenue", label: "Revenue ($)", align: "right", sortable: true },
          ],
          rows: top,
          initialSort: { key: "revenue", dir: "desc" },
        },
      ],
    },
    {
      id: "zones",
      title: "Zones",
      paragraphs: ["On-time share of the closed orders of each town's companies."],
      charts: [
        {
          id: "towns",
          title: "On-time share by town (%)",
          type: "radar",
          props: { data: radarData, height: 260, valueLabel: "Score" },
        },
      ],
      footnote: `An order counts as on time when it was completed or invoiced and its due day was at least ${ON_TIME_LEAD_DAYS} days after it was ordered. Amounts leave out cancelled orders.`,
    },
  ];
}

export const SALES_SUMMARY: ReportDefinition = {
  name: "sales_summary",
  title: "Sales summary",
  entity: null,
  canSave: false,
  compose: ({ records }) => ({
    sections: compose(
      allRecords(records, "order", "order_date"),
      allRecords(records, "company", "company_name"),
      allRecords(records, "zone", "zone_code"),
    ),
    tickFields: [],
  }),
};
