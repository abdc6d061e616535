import Database from "better-sqlite3";
import path from "node:path";
import { io as connect, type Socket } from "socket.io-client";
import { DATABASE_FILE } from "../db/database";
import type { TestServer } from "./harness";

/** A staff record of the seeded data and the account it belongs to, when any. */
export interface StaffMember {
  staffId: string;
  title: string;
  userId: string | null;
  email: string | null;
  role: string | null;
}

/** Reads the seeded staff records (with their accounts) straight from the database. */
export function readStaff(server: TestServer): StaffMember[] {
  const db = new Database(path.join(server.dataDir, DATABASE_FILE), { readonly: true });
  try {
    return db
      .prepare(
        `SELECT r.id AS staffId, json_extract(r.body, '$.document_title') AS title,
                u.id AS userId, u.email AS email, u.role AS role
           FROM records r LEFT JOIN users u ON u.id = json_extract(r.body, '$.staff_user')
          WHERE r.entity = 'staff' ORDER BY r.created_at, r.id`,
      )
      .all() as StaffMember[];
  } finally {
    db.close();
  }
}

/**
 * Ids of saved records of `entity` that are neither removed nor flagged and
 * have no seeded links, tasks or files, from the database.
 */
export function readRecordIds(server: TestServer, entity: string, limit = 50): string[] {
  const db = new Database(path.join(server.dataDir, DATABASE_FILE), { readonly: true });
  try {
    const rows = db
      .prepare(
        `SELECT id FROM records WHERE entity = ? AND coalesce(json_extract(body, '$.temp'), 0) = 0
           AND coalesce(json_extract(body, '$.inactive'), 0) = 0
           AND coalesce(json_extract(body, '$.document_flagged'), 0) = 0
           AND id NOT IN (SELECT document_id FROM reminders)
           AND id NOT IN (SELECT document_id FROM links)
           AND id NOT IN (SELECT document_id FROM files)
         ORDER BY id LIMIT ?`,
      )
      .all(entity, limit) as { id: string }[];
    return rows.map((row) => row.id);
  } finally {
    db.close();
  }
}

/** A joined socket that records every event it receives. */
export interface Watcher {
  socket: Socket;
  events: { event: string; payload: any }[];
  /** Resolves with the first recorded event that `match` accepts, waiting up to 3 s. */
  next(match: (event: string, payload: any) => boolean): Promise<any>;
}

/** Connects a socket with `token`, joins its user's room and starts recording. */
export async function watchSocket(server: TestServer, token: string): Promise<Watcher> {
  const socket = connect(server.url, {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth: { token },
  });
  const events: { event: string; payload: any }[] = [];
  socket.onAny((event: string, payload: unknown) => events.push({ event, payload }));
  await new Promise<void>((resolve, reject) => {
    socket.once("connect", resolve);
    socket.once("connect_error", reject);
  });
  await socket.emitWithAck("join-user", {});
  events.length = 0;
  return {
    socket,
    events,
    next: async (match) => {
      const deadline = Date.now() + 3000;
      while (Date.now() < deadline) {
        const found = events.find((e) => match(e.event, e.payload));
        if (found !== undefined) return found.payload;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      throw new Error("no matching push arrived");
    },
  };
}

/** Lets pushes already sent arrive. */
export function settle(ms = 150): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
