import { writeFileSync } from "node:fs";
import { nextReminder } from "../api/reminders";
import type { Db } from "../db/database";
import type { FlagStore } from "../db/flags";
import type { LinkStore } from "../db/links";
import type { RecordStore } from "../db/records";
import type { ReminderStore } from "../db/reminders";
import type { UserStore } from "../db/users";
import type { FileService } from "../files/service";
import { DEFAULT_TZ } from "../lookups/config";
import { endOfDay } from "../records/dayEnd";
import { createRandom, type Random } from "./random";
import { samplePdf, sampleJpeg, samplePng } from "./sampleFiles";

/** Links, tasks, flags and files have a generator of their own: the records stay as they were. */
const COLLAB_SEED = 20261130 + 3;
const HOUR_MS = 60 * 60 * 1000;
const DAY_MS = 24 * HOUR_MS;

export interface CollabStores {
  db: Db;
  users: UserStore;
  records: RecordStore;
  links: LinkStore;
  reminders: ReminderStore;
  flags: FlagStore;
  files: FileService;
}

interface Person {
  staffId: string;
  userId: string | null;
  name: string;
}

interface Row {
  id: string;
  entity: string;
  title: string;
}

const LINK_MESSAGES = [
  "Can you take a look at this one?",
  "Customer called about this today.",
  "FYI: numbers look off.",
  "Please follow up before Friday.",
  "",
  "Needs your sign-off.",
];
const FLAG_MESSAGES = [
  "Payment overdue: hold new work",
  "Site access needs an escort",
  "Billing address disputed",
  "Safety issue reported on last visit",
  "Key account: call before changes",
  "Duplicate record suspected",
];
const TASK_DETAILS = [
  "Call to confirm the schedule",
  "Send the revised quote",
  "Check the invoice was received",
  "Book the follow-up visit",
  "Ask for the site contact's new number",
  "",
];

function idFactory(random: Random): () => string {
  return () => random.hex(24);
}

/**
 * Seeds shared links, tasks (dated around `now`, a few of the demo user's
 * due today), flags on the records seeded as flagged (some muted by the demo
 * user) and files on the first company and the newest orders.
 */
export function seedCollaboration(stores: CollabStores, demoUserId: string, now: Date): void {
  const random = createRandom(COLLAB_SEED);
  const newId = idFactory(random);
  const { db, users } = stores;
  const stamp = (ms: number) => new Date(ms).toISOString();
  const nowMs = now.getTime();

  const people = (
    db
      .prepare(
        `SELECT id, json_extract(body, '$.staff_user') AS userId,
                json_extract(body, '$.document_title') AS name
           FROM records WHERE entity = 'staff' ORDER BY created_at, id`,
      )
      .all() as { id: string; userId: string | null; name: string }[]
  ).map((row): Person => ({ staffId: row.id, userId: row.userId, name: row.name }));
  const withAccounts = people.filter((p) => p.userId !== null);
  const demo = withAccounts.find((p) => p.userId === demoUserId);
  const colleagues = withAccounts.filter((p) => p.userId !== demoUserId);
  const pickRows = (entity: string, limit: number, order = "id"): Row[] =>
    db
      .prepare(
        `SELECT id, entity, json_extract(body, '$.document_title') AS title FROM records
          WHERE entity = ? AND coalesce(json_extract(body, '$.inactive'), 0) = 0
          ORDER BY ${order} LIMIT ?`,
      )
      .all(entity, limit) as Row[];
  const orders = pickRows("order", 400);
  const companies = pickRows("company", 120);
  const contacts = pickRows("contact", 120);
  if (demo === undefined || colleagues.length < 3 || orders.length === 0) return;

  // Links: unseen ones to the demo user from two colleagues, opened ones the
  // demo user sent, and some between others.
  const link = (from: Person, to: Person, row: Row, ageMs: number, seen: boolean) => {
    const createdMs = nowMs - ageMs;
    stores.links.insert({
      id: newId(),
      entity: row.entity,
      documentId: row.id,
      message: random.pick(LINK_MESSAGES),
      userId: to.userId!,
      staffId: to.staffId,
      seenAt: seen ? stamp(createdMs + random.int(1, 20) * HOUR_MS) : null,
      createdAt: stamp(createdMs),
      createdBy: { id: from.userId!, name: users.get(from.userId!)?.name ?? from.name },
    });
  };
  const [first, second] = colleagues;
  for (const from of [first!, second!]) {
    for (let i = 0; i < 2; i++) {
      link(from, demo, random.pick([...orders, ...companies]), random.int(1, 72) * HOUR_MS, false);
    }
  }
  for (let i = 0; i < 4; i++) {
    link(demo, random.pick(colleagues), random.pick(orders), random.int(2, 20) * DAY_MS, true);
  }
  for (let i = 0; i < 12; i++) {
    const [from, to] = random.shuffled(colleagues);
    link(
      from!,
      to!,
      random.pick([...orders, ...contacts]),
      random.int(1, 30) * DAY_MS,
      random.chance(0.5),
    );
  }

  // Tasks around now; the demo user has some due today.
  const dayEnd = endOfDay(now, DEFAULT_TZ).getTime();
  const dayStart = dayEnd - DAY_MS;
  const assignees = [
    ...withAccounts,
    ...random.shuffled(people.filter((p) => p.userId === null)).slice(0, 6),
  ];
  const tasked = new Set<string>();
  const task = (row: Row, staff: Person | null, dueMs: number | null) => {
    tasked.add(row.id);
    const quarter = 15 * 60 * 1000;
    stores.reminders.put({
      id: newId(),
      entity: row.entity,
      documentId: row.id,
      title: row.title,
      dueAt: dueMs === null ? null : stamp(Math.round(dueMs / quarter) * quarter),
      staffId: staff?.staffId ?? null,
      details: random.pick(TASK_DETAILS),
      inactive: false,
      createdAt: stamp(nowMs - random.int(1, 10) * DAY_MS),
      createdBy: demoUserId,
    });
  };
  const taskRows = random
    .shuffled([...orders.slice(0, 200), ...companies, ...contacts])
    .slice(0, 90);
  [0.35, 0.55, 0.8].forEach((share, i) =>
    task(taskRows[i]!, demo, dayStart + share * (dayEnd - dayStart)),
  );
  taskRows.slice(3, 6).forEach((row) => task(row, demo, nowMs + random.int(2, 10) * DAY_MS));
  task(taskRows[6]!, demo, nowMs - 2 * DAY_MS);
  task(taskRows[7]!, demo, null);
  for (const row of taskRows.slice(8)) {
    const undated = random.chance(0.08);
    task(
      row,
      random.chance(0.1) ? null : random.pick(assignees),
      undated ? null : nowMs + random.float(-7, 21) * DAY_MS,
    );
  }
  // Written into the stored body directly: the fields are not searched, so
  // the search index stays as the records' first writes left it.
  const setNext = db.prepare(
    `UPDATE records SET body = json_set(body, '$.document_next_reminder_date', ?,
                                        '$.document_next_reminder_staff', json(?))
      WHERE id = ?`,
  );
  for (const id of tasked) {
    const next = nextReminder(stores, id);
    setNext.run(
      next.document_next_reminder_date,
      JSON.stringify(next.document_next_reminder_staff),
      id,
    );
  }

  // Flags on the records seeded as flagged; the demo user muted some.
  const flagged = db
    .prepare(
      `SELECT id, entity, created_at FROM records
        WHERE json_extract(body, '$.document_flagged') = 1 ORDER BY id`,
    )
    .all() as { id: string; entity: string; created_at: string }[];
  for (const row of flagged) {
    const count = random.chance(0.2) ? 2 : 1;
    for (let i = 0; i < count; i++) {
      const id = newId();
      stores.flags.insert({
        id,
        entity: row.entity,
        documentId: row.id,
        message: random.pick(FLAG_MESSAGES),
        createdAt: stamp(nowMs - random.int(1, 60) * DAY_MS),
      });
      if (random.chance(0.25)) stores.flags.toggleMute(id, demoUserId, stamp(nowMs - DAY_MS));
    }
  }

  // Files on the first company by name and on the three newest orders.
  const [company] = pickRows("company", 1, "json_extract(body, '$.document_title')");
  const newest = pickRows("order", 3, "created_at DESC, id");
  const samples: {
    name: string;
    type: string;
    data: Buffer;
    pages?: number;
    width?: number;
    height?: number;
  }[] = [
    { name: "Service agreement.pdf", type: "application/pdf", data: samplePdf(3), pages: 3 },
    { name: "Site photo.png", type: "image/png", data: samplePng(64, 48), width: 64, height: 48 },
    {
      name: "Meter reading.jpg",
      type: "image/jpeg",
      data: sampleJpeg(640, 480),
      width: 640,
      height: 480,
    },
  ];
  const attach = (row: Row, sample: (typeof samples)[number] | "failed", ageMs: number) => {
    const id = newId();
    const file =
      sample === "failed"
        ? { name: "Scan 0412.pdf", type: "application/pdf", data: Buffer.from("not a PDF\n") }
        : sample;
    writeFileSync(stores.files.pathOf(id), file.data);
    const uploader = random.pick(withAccounts);
    stores.files.store.insert({
      id,
      entity: row.entity,
      documentId: row.id,
      name: file.name,
      type: file.type,
      size: file.data.length,
      status: sample === "failed" ? "Failed" : "Processed",
      pages: sample === "failed" ? null : (sample.pages ?? null),
      width: sample === "failed" ? null : (sample.width ?? null),
      height: sample === "failed" ? null : (sample.height ?? null),
      createdAt: stamp(nowMs - ageMs),
      createdBy: { id: uploader.userId!, name: users.get(uploader.userId!)?.name ?? uploader.name },
    });
  };
  for (const row of [company, ...newest]) {
    if (row === undefined) continue;
    samples.forEach((sample, i) => attach(row, sample, (i + 1) * DAY_MS));
  }
  if (company !== undefined) attach(company, "failed", 4 * HOUR_MS);
}
