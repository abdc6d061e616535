import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { crudRoutes } from "./api/crud";
import { graphRoutes } from "./api/graph";
import { locationRoutes } from "./api/locations";
import { lockRoutes } from "./api/locks";
import { lookupRoutes } from "./api/lookups";
import { fileRoutes } from "./api/files";
import { intakeRoutes } from "./api/intake";
import { loomRoutes } from "./api/loom";
import { flagRoutes } from "./api/flags";
import { linkRoutes } from "./api/links";
import { noteRoutes } from "./api/notes";
import { reportRoutes } from "./api/reports";
import { reminderRoutes } from "./api/reminders";
import { searchRoutes } from "./api/search";
import { snapshotRoutes } from "./api/snapshots";
import { systemRoutes, systemTestRoutes } from "./api/system";
import { TEST_EMIT_PATH, testEmitRoute } from "./api/testControl";
import { userConfigRoute } from "./api/userConfig";
import { zoneRoutes } from "./api/zones";
import { DEFAULT_SIGN_IN_LIMIT, SignInAttempts, type SignInLimit } from "./auth/attempts";
import { authRoutes, makeDummyHash } from "./auth/routes";
import { DEFAULT_TOKEN_LIFETIME_MS, TokenStore } from "./auth/tokens";
import { openDatabase, type Db } from "./db/database";
import { FlagStore } from "./db/flags";
import { DEFAULT_PROCESSING_DELAY_MS, FileService } from "./files/service";
import { FileStore } from "./files/store";
import {
  DEFAULT_INTAKE_PROCESSING_MS,
  DEFAULT_MAX_SINGLE_BYTES,
  DEFAULT_MAX_UPLOAD_BYTES,
  IntakeService,
} from "./intake/service";
import { IntakeStore } from "./intake/store";
import { LoomStore } from "./loom/store";
import { seedLoom } from "./seed/loom";
import {
  checkUploadStart,
  DEFAULT_UPLOAD_LIMIT_MB,
  isUpload,
  receive,
  type UploadSettings,
} from "./files/upload";
import { LinkStore } from "./db/links";
import { NoteStore } from "./db/notes";
import { ReportDocStore } from "./db/reportDocs";
import { ReminderStore } from "./db/reminders";
import { staffIdOfUser } from "./db/staff";
import { RecordStore } from "./db/records";
import { SnapshotStore } from "./db/snapshots";
import { UserStore } from "./db/users";
import { createDispatcher } from "./http/dispatch";
import type { Route, Services } from "./http/routes";
import { stderrLogger, type Logger } from "./logger";
import { LookupStore } from "./lookups/store";
import { OrgState } from "./realtime/orgState";
import { attachPresence } from "./realtime/presence";
import { attachRealtime, type Realtime } from "./realtime/realtime";
import { seedCollaboration } from "./seed/collab";
import { demoLocks } from "./seed/locks";
import { ensureDemoAccount, seedIfEmpty, type DemoAccount } from "./seed/seed";
import { DEFAULT_DEMO_EMAIL, DEFAULT_DEMO_PASSWORD } from "./settings";
import { serveUpdateFeed } from "./updates/feed";
import { serveImage, setImageBase } from "./records/images";
import { search } from "./search/search";
import { SearchIndex } from "./search/searchIndex";
import { LocationIndex } from "./locations/locationIndex";
import { mapFiles } from "./map/serve";
import { DEFAULT_DRIVE_ACTION_MS } from "./system/drive";
import { SystemState } from "./system/system";

/** The server only ever listens on the loopback interface. */
export const LISTEN_HOST = "127.0.0.1";

export interface ServerOptions {
  /** TCP port; 0 picks a free one. */
  port: number;
  /** Directory of the database; created when missing. */
  dataDir: string;
  /** Diagnostic lines; standard error by default. */
  log?: Logger;
  /** Account the demo credentials sign in to; defaults to the documented demo account. */
  demo?: Partial<DemoAccount>;
  /**
   * Serves the test control endpoint (`api/testEmit`), which pushes any
   * realtime event. Off unless asked for; never for a real deployment.
   */
  testControl?: boolean;
  /** Serves this directory as the update feed under `vantle-updates/`. */
  updatesDir?: string | undefined;
  /** How long an access token lives after its last use; 30 days by default. */
  tokenLifetimeMs?: number | undefined;
  /** Failed sign-ins an account takes before it must wait; 10 in 10 minutes by default. */
  signInLimit?: SignInLimit | undefined;
  /** How long a mount or unmount of the backup drive takes; about 1.5 s by default. */
  driveActionMs?: number | undefined;
  /** The clock of saves, token expiry and sign-in limits; tests drive it. */
  now?: () => Date;
  /** Largest uploaded file, in MB (fractions allowed); 100 by default. */
  uploadLimitMb?: number | undefined;
  /** How long each step of processing an uploaded file takes; 1500 ms by default. */
  processingDelayMs?: number | undefined;
  /** Intake files of this many bytes or more must come in parts; 64 MiB by default. */
  intakeMaxSingleBytes?: number | undefined;
  /** Largest intake file sent in parts; 4 GiB by default. */
  intakeMaxBytes?: number | undefined;
  /** How long processing an intake file takes; about 2 s by default. */
  intakeProcessingMs?: number | undefined;
}

/** How often expired tokens and old sign-in failures are cleared out, at most. */
const SWEEP_INTERVAL_MS = 60 * 60 * 1000;

export interface RunningServer {
  /** Base address of the API, ending in `/`. */
  url: string;
  port: number;
  /** The realtime channel, for features (and tests) that push to clients. */
  realtime: Realtime;
  /** Stops listening, disconnects every client and closes the database. */
  close(): Promise<void>;
}

/**
 * Opens the database in `dataDir` (seeding it when empty), then serves the
 * API and the realtime channel on 127.0.0.1.
 * Fails when the database cannot be opened or the port cannot be bound.
 */
export async function startServer(options: ServerOptions): Promise<RunningServer> {
  const log = options.log ?? stderrLogger;
  const demo: DemoAccount = {
    email: options.demo?.email ?? DEFAULT_DEMO_EMAIL,
    password: options.demo?.password ?? DEFAULT_DEMO_PASSWORD,
  };
  const clock = options.now ?? (() => new Date());
  const tokenLifetimeMs = options.tokenLifetimeMs ?? DEFAULT_TOKEN_LIFETIME_MS;
  const db = openDatabase(options.dataDir);
  try {
    const users = new UserStore(db);
    const records = new RecordStore(db);
    const searchIndex = new SearchIndex(db, (entity, id) =>
      typeof id === "string" && id !== ""
        ? String(records.get(entity, id)?.document_title ?? "")
        : "",
    );
    const locationIndex = new LocationIndex(db);
    records.onWrite((entity, record, previousTitle) => {
      searchIndex.write(entity, record, previousTitle);
      if (entity === "location") locationIndex.write(record);
    });
    const tokens = new TokenStore(db, tokenLifetimeMs, clock);
    tokens.removeExpired();
    const signIns = new SignInAttempts(options.signInLimit ?? DEFAULT_SIGN_IN_LIMIT, clock);
    const now = clock();
    const seeded = await seedIfEmpty({ db, users, records }, demo, log, now);
    if (!seeded) await ensureDemoAccount({ db, users, records }, demo, log, now);
    if (seeded) searchIndex.markCurrent();
    else if (searchIndex.rebuildIfStale()) log("indexed the stored records for search");
    // A database stored before the location index existed gets its points now.
    if (locationIndex.count() === 0 && records.count("location") > 0) {
      log(`indexed ${locationIndex.rebuild()} location points for the map`);
    }

    const http = createServer();
    let port = options.port;
    const realtime = attachRealtime(http, tokens, log);
    const org = new OrgState(records, realtime);
    attachPresence(realtime);
    const system = new SystemState(
      db,
      options.dataDir,
      clock,
      options.driveActionMs ?? DEFAULT_DRIVE_ACTION_MS,
    );
    system.watch(realtime);
    const files = new FileService(
      new FileStore(db),
      options.dataDir,
      realtime,
      options.processingDelayMs ?? DEFAULT_PROCESSING_DELAY_MS,
      log,
    );
    const loom = new LoomStore(db);
    seedLoom(loom, (work) => db.transaction(work)());
    const intake = new IntakeService(
      new IntakeStore(db),
      loom,
      db,
      options.dataDir,
      {
        maxSingleBytes: options.intakeMaxSingleBytes ?? DEFAULT_MAX_SINGLE_BYTES,
        maxUploadBytes: options.intakeMaxBytes ?? DEFAULT_MAX_UPLOAD_BYTES,
        processingMs: options.intakeProcessingMs ?? DEFAULT_INTAKE_PROCESSING_MS,
      },
      realtime,
      clock,
      log,
    );
    const links = new LinkStore(db);
    const reminders = new ReminderStore(db);
    const flags = new FlagStore(db);
    if (seeded) {
      const demoUser = users.findByEmail(demo.email)?.user;
      if (demoUser !== undefined) {
        db.transaction(() =>
          seedCollaboration(
            { db, users, records, links, reminders, flags, files },
            demoUser.id,
            now,
          ),
        )();
      }
    }
    for (const [id, entry] of Object.entries(demoLocks(records))) org.setLock(id, entry);
    const services: Services = {
      users,
      tokens,
      signIns,
      records,
      lookups: new LookupStore(db),
      snapshots: new SnapshotStore(db),
      notes: new NoteStore(db),
      reportDocs: new ReportDocStore(db),
      links,
      reminders,
      flags,
      files,
      staffOfUser: (userId) => staffIdOfUser(db, userId),
      realtime,
      org,
      search: (query) => search(db, query),
      transaction: (work) => db.transaction(work)(),
      log,
      now: clock,
    };
    const routes = new Map<string, Route>(
      Object.entries({
        ...authRoutes(await makeDummyHash()),
        "api/userConfig": userConfigRoute,
        ...lookupRoutes,
        ...crudRoutes,
        ...snapshotRoutes,
        ...noteRoutes,
        ...linkRoutes,
        ...reminderRoutes,
        ...flagRoutes,
        ...fileRoutes,
        ...lockRoutes,
        ...zoneRoutes,
        ...graphRoutes,
        ...searchRoutes,
        ...reportRoutes,
        ...locationRoutes(locationIndex),
        ...(options.testControl === true ? { [TEST_EMIT_PATH]: testEmitRoute } : {}),
        ...systemRoutes(system),
        ...intakeRoutes(intake),
        ...loomRoutes(loom),
        ...(options.testControl === true ? systemTestRoutes(system) : {}),
      }),
    );
    const dispatcher = createDispatcher(routes, services);
    const updatesDir = options.updatesDir;
    const ownUrl = () => `http://${LISTEN_HOST}:${port}/`;
    const serveMap = mapFiles(ownUrl);
    const upload: UploadSettings = { limitMb: options.uploadLimitMb ?? DEFAULT_UPLOAD_LIMIT_MB };
    http.on("request", (req, res) => {
      if (updatesDir !== undefined && serveUpdateFeed(updatesDir, ownUrl, req, res)) return;
      if (serveImage(req, res)) return;
      if (serveMap(req, res)) return;
      if (isUpload(req)) {
        const session = checkUploadStart(services, upload, req, res);
        if (session !== undefined) receive(services, upload, session, req, res);
        return;
      }
      dispatcher(req, res);
    });
    // An upload that asks before sending its body is refused before it sends
    // it, and told to go on only when it may.
    http.on("checkContinue", (req, res) => {
      if (isUpload(req)) {
        const session = checkUploadStart(services, upload, req, res);
        if (session === undefined) return;
        res.writeContinue();
        receive(services, upload, session, req, res);
        return;
      }
      res.writeContinue();
      http.emit("request", req, res);
    });
    files.resume();
    intake.resume();
    http.on("clientError", (err, socket) => {
      // Malformed HTTP: answer 400 when the socket still can, never crash.
      if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
      else socket.destroy();
      log(`malformed request: ${err.message}`);
    });

    port = await listen(http, options.port);
    setImageBase(ownUrl());
    const sweep = setInterval(
      () => {
        for (const tokenHash of tokens.removeExpired()) realtime.disconnectSession(tokenHash);
        signIns.sweep();
      },
      Math.min(SWEEP_INTERVAL_MS, tokenLifetimeMs),
    );
    sweep.unref();
    return {
      url: `http://${LISTEN_HOST}:${port}/`,
      port,
      realtime,
      close: () => {
        clearInterval(sweep);
        system.dispose();
        files.close();
        intake.close();
        return shutdown(http, realtime.close, db);
      },
    };
  } catch (err) {
    db.close();
    throw err;
  }
}

function listen(http: Server, port: number): Promise<number> {
  return new Promise((resolve, reject) => {
    const onError = (err: NodeJS.ErrnoException) => {
      reject(
        err.code === "EADDRINUSE"
          ? new Error(
              `port ${port} on ${LISTEN_HOST} is already in use; choose another with --port (0 picks a free one)`,
            )
          : err,
      );
    };
    http.once("error", onError);
    http.listen(port, LISTEN_HOST, () => {
      http.off("error", onError);
      resolve((http.address() as AddressInfo).port);
    });
  });
}

async function shutdown(http: Server, closeRealtime: () => Promise<void>, db: Db): Promise<void> {
  // Closing the realtime channel also stops the HTTP server from accepting;
  // idle keep-alive connections are dropped so close() does not hang.
  const closed = closeRealtime();
  http.closeAllConnections();
  await closed;
  db.close();
}
