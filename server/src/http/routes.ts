import type { IncomingMessage, ServerResponse } from "node:http";
import type { SignInAttempts } from "../auth/attempts";
import type { Session, TokenStore } from "../auth/tokens";
import type { FlagStore } from "../db/flags";
import type { LinkStore } from "../db/links";
import type { FileService } from "../files/service";
import type { NoteStore } from "../db/notes";
import type { ReminderStore } from "../db/reminders";
import type { RecordStore } from "../db/records";
import type { ReportDocStore } from "../db/reportDocs";
import type { SnapshotStore } from "../db/snapshots";
import type { UserStore } from "../db/users";
import type { Logger } from "../logger";
import type { LookupStore } from "../lookups/store";
import type { OrgState } from "../realtime/orgState";
import type { Realtime } from "../realtime/realtime";
import type { SearchHit, SearchQuery } from "../search/search";
import type { JsonObject } from "./body";

/** What handlers work with. */
export interface Services {
  users: UserStore;
  tokens: TokenStore;
  /** Failed sign-ins per account. */
  signIns: SignInAttempts;
  records: RecordStore;
  lookups: LookupStore;
  snapshots: SnapshotStore;
  /** Notes on records. */
  notes: NoteStore;
  /** The shared ticks of reports. */
  reportDocs: ReportDocStore;
  /** Shared links and tasks on records. */
  links: LinkStore;
  reminders: ReminderStore;
  /** Flags on records and each user's mutes. */
  flags: FlagStore;
  /** Files attached to records and their processing. */
  files: FileService;
  /** The staff record of a user account, when it has one. */
  staffOfUser(userId: string): string | undefined;
  realtime: Realtime;
  /** Organisation-wide state pushed to every client (flags, locks). */
  org: OrgState;
  /** Searches the full-text index of saved records. REQUIRES: a checked query. */
  search(query: SearchQuery): SearchHit[];
  /** Runs `work` in one database transaction. */
  transaction<T>(work: () => T): T;
  log: Logger;
  now: () => Date;
}

export interface PublicContext {
  body: JsonObject;
  /** The `X-Request-OS` header (the client's request surface), when sent. */
  requestOs: string | undefined;
  /** The `X-Socket-Id` header: the caller's realtime socket, when sent. */
  socketId: string | undefined;
  /** Address of the peer that sent the request. */
  remoteAddress: string | undefined;
  services: Services;
}

export interface SignedInContext extends PublicContext {
  session: Session;
}

/**
 * A signed-in request whose body the handler reads itself, as a stream (file
 * uploads); it answers through `res`.
 */
export interface StreamContext {
  req: IncomingMessage;
  res: ServerResponse;
  session: Session;
  services: Services;
}

/** The JSON answer of a handler; `undefined` answers `{}`. */
export type Answer = JsonObject | undefined;

/**
 * An `api/` path. Signed-in routes only run with a valid bearer token; public
 * ones (sign-in) run for anyone.
 */
export type Route =
  | { access: "public"; handle: (ctx: PublicContext) => Answer | Promise<Answer> }
  | { access: "signedIn"; handle: (ctx: SignedInContext) => Answer | Promise<Answer> }
  /**
   * Signed-in too, but the body is not read as JSON: `handle` streams it and
   * answers. A refusal it throws before answering is sent as JSON, and the
   * connection closes after it because the body was left unread.
   */
  | { access: "stream"; handle: (ctx: StreamContext) => Promise<void> };

/** Routes by path without the leading slash, e.g. `api/auth`. */
export type RouteTable = ReadonlyMap<string, Route>;
