import Database from "better-sqlite3";
import { mkdirSync } from "node:fs";
import path from "node:path";

export type Db = Database.Database;

/** File name of the database inside the data directory. */
export const DATABASE_FILE = "vantle-demo.sqlite";

/**
 * Schema steps, applied in order; `PRAGMA user_version` records how many ran.
 * Later features append steps here and never edit a step that has shipped.
 */
const MIGRATIONS: readonly string[] = [
  `
  CREATE TABLE users (
    id            TEXT PRIMARY KEY,
    email         TEXT NOT NULL UNIQUE COLLATE NOCASE,
    name          TEXT NOT NULL,
    role          TEXT NOT NULL CHECK (role IN ('admin', 'manager', 'staff')),
    password_hash TEXT NOT NULL,
    created_at    TEXT NOT NULL
  );

  -- Access tokens are kept only as SHA-256 digests: a copy of the database
  -- does not let anyone sign in.
  CREATE TABLE tokens (
    token_hash TEXT PRIMARY KEY,
    user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL
  );
  CREATE INDEX tokens_user ON tokens(user_id);

  -- Every business record (company, contact, order, ...) is one row: the
  -- entity name, the record id and the record as JSON. Lookups filter and sort
  -- with json_extract() on the fields each entity declares.
  CREATE TABLE records (
    entity     TEXT NOT NULL,
    id         TEXT NOT NULL,
    body       TEXT NOT NULL CHECK (json_valid(body)),
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (entity, id)
  );
  CREATE UNIQUE INDEX records_id ON records(id);

  CREATE TABLE meta (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
  );
  `,
  `
  -- One stored lookup per user, menu section and entity: the page, filter,
  -- sort and view style the user left it with.
  CREATE TABLE lookups (
    id         TEXT PRIMARY KEY,
    user_id    TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    section    TEXT NOT NULL,
    entity     TEXT NOT NULL,
    page       INTEGER NOT NULL DEFAULT 0,
    view_style TEXT NOT NULL DEFAULT 'table_view',
    filter     TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(filter)),
    updated_at TEXT NOT NULL,
    UNIQUE (user_id, section, entity)
  );

  -- The lookup each user used last; api/userConfig answers it.
  CREATE TABLE user_state (
    user_id     TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    last_lookup TEXT REFERENCES lookups(id) ON DELETE SET NULL
  );

  -- Saved states of records: each save keeps the state it replaces, with the
  -- difference of that state from the next older one.
  CREATE TABLE snapshots (
    seq          INTEGER PRIMARY KEY AUTOINCREMENT,
    id           TEXT NOT NULL UNIQUE,
    entity       TEXT NOT NULL,
    document_id  TEXT NOT NULL,
    body         TEXT NOT NULL CHECK (json_valid(body)),
    diff         TEXT NOT NULL CHECK (json_valid(diff)),
    created_at   TEXT NOT NULL,
    created_by   TEXT,
    created_name TEXT
  );
  CREATE INDEX snapshots_document ON snapshots(document_id, seq);
  `,
  `
  -- Tokens expire after a time without use: each use moves used_at on.
  ALTER TABLE tokens ADD COLUMN used_at TEXT NOT NULL DEFAULT '';
  UPDATE tokens SET used_at = created_at;
  CREATE INDEX tokens_used ON tokens(used_at);
  `,
  `
  -- The full-text index of saved, active records (src/search/): what scoping
  -- and ordering read, and the matched texts under the same rowid. Filled by
  -- the server (at start when empty or stale, then with every save).
  CREATE TABLE search_docs (
    seq        INTEGER PRIMARY KEY,
    id         TEXT NOT NULL UNIQUE,
    entity     TEXT NOT NULL,
    parent     TEXT NOT NULL,
    number     TEXT NOT NULL,
    tags       TEXT NOT NULL CHECK (json_valid(tags)),
    updated_at TEXT NOT NULL
  );
  CREATE INDEX search_docs_newest ON search_docs(updated_at);
  CREATE INDEX search_docs_entity ON search_docs(entity, updated_at);
  CREATE INDEX search_docs_parent ON search_docs(parent, entity);
  CREATE INDEX search_docs_number ON search_docs(number COLLATE NOCASE);
  CREATE VIRTUAL TABLE search_text USING fts5(
    title, number, sub_title, description, tags, notes,
    tokenize = 'unicode61 remove_diacritics 2',
    prefix = '2 3'
  );
  `,
  `
  -- Notes on records, newest last by seq. The author's name is kept with the
  -- note so a note reads the same after the account is gone.
  CREATE TABLE notes (
    seq          INTEGER PRIMARY KEY AUTOINCREMENT,
    id           TEXT NOT NULL UNIQUE,
    document_id  TEXT NOT NULL,
    body         TEXT NOT NULL,
    created_at   TEXT NOT NULL,
    created_by   TEXT,
    created_name TEXT
  );
  CREATE INDEX notes_document ON notes(document_id, seq);
  `,
  `
  -- Report documents: the ticks of one report on one record (document_id ''
  -- for a report of a lookup), one copy shared by every user, with who
  -- changed it last.
  CREATE TABLE report_docs (
    id           TEXT PRIMARY KEY,
    report_name  TEXT NOT NULL,
    document_id  TEXT NOT NULL,
    ticks        TEXT NOT NULL CHECK (json_valid(ticks)),
    updated_at   TEXT NOT NULL,
    updated_by   TEXT,
    updated_name TEXT,
    UNIQUE (report_name, document_id)
  );
  `,
  `
  -- System administration: the backups written to the backup drive, and an
  -- older history of snapshot activity kept apart from the records' own
  -- snapshots (src/system/).
  CREATE TABLE system_backups (
    seq        INTEGER PRIMARY KEY AUTOINCREMENT,
    id         TEXT NOT NULL UNIQUE,
    method     TEXT NOT NULL,
    size_bytes INTEGER NOT NULL,
    started_at TEXT NOT NULL,
    status     TEXT NOT NULL
  );
  CREATE INDEX system_backups_started ON system_backups(started_at);
  CREATE TABLE snapshot_activity (
    seq          INTEGER PRIMARY KEY AUTOINCREMENT,
    id           TEXT NOT NULL UNIQUE,
    entity       TEXT NOT NULL,
    size_bytes   INTEGER NOT NULL,
    created_at   TEXT NOT NULL,
    created_by   TEXT,
    created_name TEXT
  );
  CREATE INDEX snapshot_activity_created ON snapshot_activity(created_at);
  `,
  `
  -- The location map: an R*Tree of the points of saved, active locations
  -- (src/locations/), kept in step with every write of a location. The
  -- tree's 32-bit boxes only narrow the search; the exact point is kept
  -- beside it.
  CREATE TABLE location_points (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id  TEXT NOT NULL UNIQUE,
    lon REAL NOT NULL,
    lat REAL NOT NULL
  );
  CREATE VIRTUAL TABLE location_tree USING rtree(seq, min_lon, max_lon, min_lat, max_lat);
  `,
  `
  -- Shared links, tasks, flags and files on records. A link goes to one user (the
  -- recipient's staff record is kept for its title); a task is assigned to a
  -- staff record; a flag's mutes are per user.
  CREATE TABLE links (
    seq          INTEGER PRIMARY KEY AUTOINCREMENT,
    id           TEXT NOT NULL UNIQUE,
    entity       TEXT NOT NULL,
    document_id  TEXT NOT NULL,
    message      TEXT NOT NULL,
    user_id      TEXT NOT NULL,
    staff_id     TEXT NOT NULL,
    seen_at      TEXT,
    created_at   TEXT NOT NULL,
    created_by   TEXT,
    created_name TEXT
  );
  CREATE INDEX links_document ON links(document_id, seq);
  CREATE INDEX links_user ON links(user_id, seq);

  CREATE TABLE reminders (
    seq          INTEGER PRIMARY KEY AUTOINCREMENT,
    id           TEXT NOT NULL UNIQUE,
    entity       TEXT NOT NULL,
    document_id  TEXT NOT NULL,
    title        TEXT NOT NULL,
    due_at       TEXT,
    staff_id     TEXT,
    details      TEXT NOT NULL,
    inactive     INTEGER NOT NULL DEFAULT 0,
    created_at   TEXT NOT NULL,
    created_by   TEXT
  );
  CREATE INDEX reminders_document ON reminders(document_id, inactive);
  CREATE INDEX reminders_staff ON reminders(staff_id, inactive);

  CREATE TABLE flags (
    seq          INTEGER PRIMARY KEY AUTOINCREMENT,
    id           TEXT NOT NULL UNIQUE,
    entity       TEXT NOT NULL,
    document_id  TEXT NOT NULL,
    message      TEXT NOT NULL,
    created_at   TEXT NOT NULL
  );
  CREATE INDEX flags_document ON flags(document_id);
  CREATE TABLE flag_mutes (
    flag_id   TEXT NOT NULL REFERENCES flags(id) ON DELETE CASCADE,
    user_id   TEXT NOT NULL,
    muted_at  TEXT NOT NULL,
    PRIMARY KEY (flag_id, user_id)
  );

  -- Files attached to records. The bytes live in <data>/files/<id>; the name
  -- is only ever shown, never part of a path.
  CREATE TABLE files (
    seq          INTEGER PRIMARY KEY AUTOINCREMENT,
    id           TEXT NOT NULL UNIQUE,
    entity       TEXT NOT NULL,
    document_id  TEXT NOT NULL,
    name         TEXT NOT NULL,
    type         TEXT NOT NULL,
    size         INTEGER NOT NULL,
    status       TEXT NOT NULL,
    pages        INTEGER,
    width        INTEGER,
    height       INTEGER,
    created_at   TEXT NOT NULL,
    created_by   TEXT,
    created_name TEXT
  );
  CREATE INDEX files_document ON files(document_id, seq);
  `,
  `
  -- Data intake: files fed in by administrators, whole or in parts, and the
  -- loom the server models from imported data. The bytes of an intake file
  -- live in <data>/intake/<id>; a name sent by a client is never a path.
  CREATE TABLE intake (
    seq           INTEGER PRIMARY KEY AUTOINCREMENT,
    id            TEXT NOT NULL UNIQUE,
    name          TEXT NOT NULL,
    type          TEXT NOT NULL,
    size          INTEGER NOT NULL,
    status        TEXT NOT NULL,
    source        TEXT NOT NULL,
    created_at    TEXT NOT NULL,
    sha256        TEXT,
    parts         INTEGER,
    error         TEXT,
    uploaded_by   TEXT,
    uploaded_name TEXT
  );

  -- Uploads in parts that are still open. A row goes when its upload is
  -- completed or aborted; its parts go with it.
  CREATE TABLE intake_uploads (
    upload_id  TEXT PRIMARY KEY,
    intake_id  TEXT NOT NULL UNIQUE REFERENCES intake(id) ON DELETE CASCADE,
    key        TEXT NOT NULL,
    size       INTEGER NOT NULL,
    started_at TEXT NOT NULL,
    touched_at TEXT NOT NULL
  );

  -- The parts an open upload holds: <data>/intake/parts/<upload_id>/<number>.
  CREATE TABLE intake_parts (
    upload_id   TEXT NOT NULL REFERENCES intake_uploads(upload_id) ON DELETE CASCADE,
    part_number INTEGER NOT NULL,
    size        INTEGER NOT NULL,
    sha256      TEXT NOT NULL,
    PRIMARY KEY (upload_id, part_number)
  );

  -- The loom: groups and sources hold tables, tables hold fields. Each item
  -- is its JSON body; children keep the order they were added in.
  CREATE TABLE loom (
    seq       INTEGER PRIMARY KEY AUTOINCREMENT,
    id        TEXT NOT NULL UNIQUE,
    parent_id TEXT,
    body      TEXT NOT NULL CHECK (json_valid(body))
  );
  CREATE INDEX loom_parent ON loom(parent_id, seq);
  `,
];

/**
 * Opens (creating when needed) the database in `dataDir` and brings its
 * schema up to date.
 * Fails when the directory cannot be created or the file is not a database
 * of a version this server knows.
 */
export function openDatabase(dataDir: string): Db {
  mkdirSync(dataDir, { recursive: true });
  const db = new Database(path.join(dataDir, DATABASE_FILE));
  try {
    db.pragma("journal_mode = WAL");
    db.pragma("foreign_keys = ON");
    db.pragma("busy_timeout = 5000");
    migrate(db);
    return db;
  } catch (err) {
    db.close();
    throw err;
  }
}

function migrate(db: Db): void {
  const current = db.pragma("user_version", { simple: true }) as number;
  if (current > MIGRATIONS.length) {
    throw new Error(
      `database schema version ${current} is newer than this server knows (${MIGRATIONS.length}); ` +
        "use a newer server or another data directory",
    );
  }
  for (let step = current; step < MIGRATIONS.length; step++) {
    db.transaction(() => {
      db.exec(MIGRATIONS[step]!);
      db.pragma(`user_version = ${step + 1}`);
    })();
  }
}

export function readMeta(db: Db, key: string): string | undefined {
  const row = db.prepare("SELECT value FROM meta WHERE key = ?").get(key) as
    { value: string } | undefined;
  return row?.value;
}

export function writeMeta(db: Db, key: string, value: string): void {
  db.prepare(
    "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
  ).run(key, value);
}
