import type { StoredRecord } from "../db/records";
import type { Note } from "../db/notes";
import type { Snapshot } from "../db/snapshots";
import type { User } from "../db/users";
import { diffRecords } from "../records/diff";
import { createRandom, type Random } from "./random";
import type { SeedData } from "./generate";
import { IdSource } from "./generate";

/** The history pass draws from a generator of its own, so the records stay as they were. */
const HISTORY_SEED = 20261130 + 3;
const DAY_MS = 24 * 60 * 60 * 1000;

/** Note texts, some with line breaks and markup characters that must show as typed. */
const NOTE_TEXTS = [
  "Called the office, they confirmed the visit.",
  "Customer asked for a quote on the second floor as well.",
  "Gate code is <4471> — ring twice & wait.",
  "Left a voicemail.\nWill try again tomorrow morning.",
  "Parts are on back order; expected next week.",
  'Site contact changed: ask for "Dana" at the front desk.',
  "Invoice sent by email.",
  "Checklist:\n- shut off water\n- check valves\n- photos before & after",
  "Paid in full, thanks!",
  "Dog on site, keep the side gate closed.",
  "Moved the visit to Thursday at the customer's request.",
  "Price per <b>unit</b> agreed at the old rate.",
  "Crew reported a leak under the sink, added a line for it.",
  "Follow up after 30 days about the maintenance plan.",
  "Access via loading dock B.\nKeys with security.",
  "Customer prefers texts over calls.",
  "Warranty covers the compressor; labour is billable.",
  "Do not schedule before 9 am (noise rules).",
  "Asked for a copy of the certificate of insurance.",
  "A <script> tag in a note is just text.",
];

const ORDER_STEPS = ["draft", "confirmed", "scheduled", "in_progress", "completed", "invoiced"];
const COMPANY_STEPS = ["prospect", "active"];

export interface SeedHistory {
  notes: Note[];
  snapshots: Snapshot[];
}

function round2(value: number): number {
  return Math.round(value * 100) / 100;
}

/** The records of the order lookup's first page: newest by order date. */
function firstPageOrders(data: SeedData): StoredRecord[] {
  return data.records
    .filter((r) => r.entity === "order" && r.record.inactive !== true)
    .map((r) => r.record)
    .sort((a, b) =>
      String(b.order_date) === String(a.order_date)
        ? a._id.localeCompare(b._id)
        : String(b.order_date).localeCompare(String(a.order_date)),
    )
    .slice(0, 20)
    .filter((order) => (order.order_lines as unknown[]).length <= 10);
}

/** An order state one save earlier than `state`: a status, a line or a quantity differs. */
function earlierOrder(random: Random, ids: IdSource, state: StoredRecord): StoredRecord {
  const older = structuredClone(state);
  const lines = older.order_lines as Record<string, any>[];
  const kind = random.int(0, 3);
  const step = ORDER_STEPS.indexOf(String(state.order_status));
  if (kind === 0 && step > 0) {
    older.order_status = ORDER_STEPS[step - 1];
  } else if (kind === 1 && lines.length > 1) {
    // The later save added this line.
    lines.splice(random.int(0, lines.length - 1), 1);
  } else if (kind === 2) {
    // The later save removed a line the older state had.
    const copy = structuredClone(random.pick(lines));
    copy._id = ids.next();
    copy.line_number = lines.length + 1;
    copy.line_quantity = random.int(1, 4);
    copy.line_amount = round2(copy.line_quantity * copy.line_unit_price);
    lines.push(copy);
  } else {
    const line = random.pick(lines);
    const quantity = Number(line.line_quantity);
    line.line_quantity = quantity + (quantity > 1 && random.chance(0.4) ? -1 : random.int(1, 2));
    line.line_amount = round2(line.line_quantity * line.line_unit_price);
  }
  older.order_total = round2(lines.reduce((sum, line) => sum + Number(line.line_amount), 0));
  return older;
}

/** A company state one save earlier than `state`: its status, phone, email or notes differ. */
function earlierCompany(random: Random, state: StoredRecord): StoredRecord {
  const older = structuredClone(state);
  const kind = random.int(0, 2);
  const step = COMPANY_STEPS.indexOf(String(state.company_status));
  if (kind === 0 && step > 0) older.company_status = COMPANY_STEPS[step - 1];
  else if (kind === 1)
    older.company_phone = `615-555-01${String(random.int(0, 99)).padStart(2, "0")}`;
  else older.company_notes = random.pick(NOTE_TEXTS);
  return older;
}

/**
 * Kept states for `record`: `count` earlier states, each one save apart,
 * saved by one of `users` or by the system. The record becomes the newest
 * state (its revision, `updated_at` and `updated_by` follow the last save).
 */
function history(
  random: Random,
  entity: "order" | "company",
  record: StoredRecord,
  count: number,
  earlier: (state: StoredRecord) => StoredRecord,
  users: readonly User[],
): Snapshot[] {
  const states: StoredRecord[] = [record];
  for (let n = 0; n < count; n++) {
    // Every kept state differs from the next: a draw that changed nothing is drawn again.
    let older = earlier(states[0]!);
    for (
      let tries = 0;
      tries < 10 && Object.keys(diffRecords(older, states[0]!)).length === 0;
      tries++
    ) {
      older = earlier(states[0]!);
    }
    states.unshift(older);
  }
  const start = Date.parse(String(record.created_at));
  const end = Math.max(start + DAY_MS, Date.parse(String(record.updated_at ?? record.created_at)));
  const times = Array.from({ length: count }, () => random.int(start, end)).sort((a, b) => a - b);
  const snapshots: Snapshot[] = [];
  states.forEach((state, index) => {
    state.document_revision = index;
    if (index === 0) return;
    const author = random.chance(0.2) ? undefined : random.pick(users);
    const at = new Date(times[index - 1]!).toISOString();
    state.updated_at = at;
    if (author === undefined) delete state.updated_by;
    else state.updated_by = author.id;
    const kept = states[index - 1]!;
    snapshots.push({
      id: "",
      entity,
      documentId: record._id,
      record: kept,
      diff: index === 1 ? {} : diffRecords(states[index - 2]!, kept),
      createdAt: at,
      ...(author === undefined ? {} : { createdBy: { id: author.id, name: author.name } }),
    });
  });
  return snapshots;
}

/**
 * Notes and kept states for the demo data set, drawn from a generator of
 * their own. Changes the records that get a history (their revision and last
 * save), so it runs before they are stored.
 * - notes: 1 to 8 on most companies and on most of the order lookup's first
 *   page (one of those orders gets 26);
 * - states: 3 to 25 on several of those orders (one gets 24) and on several
 *   companies, some kept by the system (no author).
 */
export function generateHistory(data: SeedData): SeedHistory {
  const random = createRandom(HISTORY_SEED);
  const ids = new IdSource(random, new Set(data.records.map((r) => r.record._id)));
  const users = data.users;
  const notes: Note[] = [];
  const addNotes = (record: StoredRecord, count: number) => {
    const start = Date.parse(String(record.created_at));
    const end = Math.max(
      start + DAY_MS,
      Date.parse(String(record.updated_at ?? record.created_at)),
    );
    const times = Array.from({ length: count }, () => random.int(start, end)).sort((a, b) => a - b);
    for (const at of times) {
      const author = random.pick(users);
      notes.push({
        id: ids.next(),
        documentId: record._id,
        text: random.pick(NOTE_TEXTS),
        createdAt: new Date(at).toISOString(),
        createdBy: { id: author.id, name: author.name },
      });
    }
  };

  const orders = firstPageOrders(data);
  orders.forEach((order, index) => {
    if (index === 0) addNotes(order, 26);
    else if (index % 4 !== 3) addNotes(order, random.int(1, 8));
  });
  const companies = data.records.filter((r) => r.entity === "company").map((r) => r.record);
  for (const company of companies) if (random.chance(0.75)) addNotes(company, random.int(1, 8));

  const snapshots: Snapshot[] = [];
  orders.slice(0, 8).forEach((order, index) => {
    const count = index === 1 ? 24 : random.int(3, 12);
    snapshots.push(
      ...history(random, "order", order, count, (s) => earlierOrder(random, ids, s), users),
    );
  });
  for (const company of companies.slice(0, 10)) {
    snapshots.push(
      ...history(
        random,
        "company",
        company,
        random.int(3, 25),
        (s) => earlierCompany(random, s),
        users,
      ),
    );
  }
  for (const snapshot of snapshots) snapshot.id = ids.next();
  return { notes, snapshots };
}
