import type { Db } from "../db/database";
import { writeMeta } from "../db/database";
import type { RecordStore } from "../db/records";
import type { UserStore } from "../db/users";
import { hashPassword, verifyPassword } from "../auth/password";
import { randomBytes } from "node:crypto";
import { generateSeed, SEED_ACCOUNT_COUNT, SEED_VERSION } from "./generate";
import { generateHistory } from "./history";
import { NoteStore } from "../db/notes";
import { SnapshotStore } from "../db/snapshots";
import type { Logger } from "../logger";

export interface DemoAccount {
  email: string;
  password: string;
}

export interface SeedStores {
  db: Db;
  users: UserStore;
  records: RecordStore;
}

/**
 * Fills an empty database with the demo data set; a database that holds any
 * user or record is left as it is, so data survives restarts.
 * Every seeded account gets the demo password.
 * Returns true when it seeded.
 */
export async function seedIfEmpty(
  stores: SeedStores,
  account: DemoAccount,
  log: Logger,
  now: Date,
): Promise<boolean> {
  if (stores.users.count() > 0 || stores.records.count() > 0) return false;
  // The hashes are worked out off the main thread while the data set is generated.
  const hashing = Promise.all(
    Array.from({ length: SEED_ACCOUNT_COUNT }, () => hashPassword(account.password)),
  );
  const data = generateSeed({ demoEmail: account.email, seededAt: now });
  const history = generateHistory(data);
  const hashes = await hashing;
  const stamp = now.toISOString();
  stores.db.transaction(() => {
    data.users.forEach((user, index) => stores.users.insert(user, hashes[index]!, stamp));
    for (const { entity, record } of data.records) {
      stores.records.insert(entity, record, String(record.created_at ?? stamp));
    }
    const notes = new NoteStore(stores.db);
    for (const note of history.notes) notes.insert(note);
    const snapshots = new SnapshotStore(stores.db);
    for (const snapshot of history.snapshots) snapshots.insert(snapshot);
    writeMeta(stores.db, "seed_version", String(SEED_VERSION));
    writeMeta(stores.db, "seeded_at", stamp);
  })();
  log(
    `seeded the demo data set: ${data.users.length} users, ${data.records.length} records, ` +
      `${history.notes.length} notes, ${history.snapshots.length} kept states`,
  );
  return true;
}

/**
 * Makes sure the configured demo account exists and signs in with the
 * configured password, so the credentials printed at start always work even
 * when the settings changed after the database was seeded.
 */
export async function ensureDemoAccount(
  stores: SeedStores,
  account: DemoAccount,
  log: Logger,
  now: Date,
): Promise<void> {
  const found = stores.users.findByEmail(account.email);
  if (found === undefined) {
    const id = randomBytes(12).toString("hex");
    stores.users.insert(
      { id, email: account.email.trim(), name: "Demo User", role: "admin" },
      await hashPassword(account.password),
      now.toISOString(),
    );
    log(`created the demo account ${account.email.trim()}`);
    return;
  }
  if (!(await verifyPassword(account.password, found.passwordHash))) {
    stores.users.setPasswordHash(found.user.id, await hashPassword(account.password));
    log(`reset the password of the demo account ${found.user.email} to the configured one`);
  }
}
