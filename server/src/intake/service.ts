import { randomBytes } from "node:crypto";
import { closeSync, existsSync, mkdirSync, openSync, renameSync, statfsSync } from "node:fs";
import { open, rm, truncate } from "node:fs/promises";
import path from "node:path";
import type { Session } from "../auth/tokens";
import type { Db } from "../db/database";
import { HttpError } from "../http/errors";
import type { FileTarget, ReceivedFile } from "../http/form";
import type { Logger } from "../logger";
import { addCsvTable } from "../loom/imports";
import type { LoomStore } from "../loom/store";
import type { Realtime } from "../realtime/realtime";
import { newId } from "../records/save";
import { readCsvShape } from "./csv";
import { checkPartList, hashFile, partOffset } from "./parts";
import { RunningHashes, type Extension } from "./runningHash";
import {
  INTAKE_SOURCE,
  type HeldPart,
  type IntakeFile,
  type IntakeStore,
  type OpenUpload,
} from "./store";

const MIB = 1024 * 1024;
/** The folder of intake files inside the data directory. */
export const INTAKE_DIR = "intake";
/** Files of this size or more go in parts by default. */
export const DEFAULT_MAX_SINGLE_BYTES = 64 * MIB;
/** Largest file an upload in parts may start by default. */
export const DEFAULT_MAX_UPLOAD_BYTES = 4 * 1024 * MIB;
/** How long processing a stored file takes by default. */
export const DEFAULT_INTAKE_PROCESSING_MS = 2000;
/** An upload that takes nothing for this long is aborted. */
export const ABANDON_AFTER_MS = 24 * 60 * 60 * 1000;
export const ABANDONED_MESSAGE = "Upload abandoned";
/** Why an upload whose parts a former version of the server kept apart was closed at start. */
export const OLD_LAYOUT_MESSAGE = "Upload stopped by a server update; send the file again";
/** Longest failure message kept from an abort. */
export const MAX_ERROR_CHARS = 500;
/** How often the server looks for abandoned uploads. */
const SWEEP_EVERY_MS = 60 * 60 * 1000;

export interface IntakeSettings {
  /** A file of this many bytes or more is refused by the single upload. */
  maxSingleBytes: number;
  /** Largest file an upload in parts may start. */
  maxUploadBytes: number;
  processingMs: number;
}

/** `bytes` for a message: "64 MiB", "4 GiB", "1000 bytes". */
export function byteText(bytes: number): string {
  if (bytes >= 1024 * MIB && bytes % (1024 * MIB) === 0) return `${bytes / (1024 * MIB)} GiB`;
  if (bytes >= MIB && bytes % MIB === 0) return `${bytes / MIB} MiB`;
  if (bytes >= 1024 && bytes % 1024 === 0) return `${bytes / 1024} KiB`;
  return `${bytes} bytes`;
}

export function singleTooLargeMessage(maxSingleBytes: number): string {
  return `Files of ${byteText(maxSingleBytes)} or more are uploaded in parts.`;
}

/** Whether `name` may name an intake file: not empty, no path separator or control character. */
export function isGoodIntakeName(name: string): boolean {
  if (name.trim() === "" || name === "." || name === "..") return false;
  // eslint-disable-next-line no-control-regex
  return !/[/\\\u0000-\u001f\u007f]/.test(name);
}

/** A file as `api/intakeFetch` lists it; absent facts are left out. */
export function presentIntakeFile(file: IntakeFile) {
  return {
    _id: file.id,
    intake_name: file.name,
    intake_type: file.type,
    intake_size: file.size,
    intake_status: file.status,
    intake_source: file.source,
    intake_date: file.createdAt,
    ...(file.sha256 === null ? {} : { intake_sha256: file.sha256 }),
    ...(file.parts === null ? {} : { intake_parts: file.parts }),
    ...(file.error === null ? {} : { intake_error: file.error }),
    ...(file.uploadedBy === null
      ? {}
      : { intake_uploaded_by: { _id: file.uploadedBy.id, user_full_name: file.uploadedBy.name } }),
  };
}

/** A part being written into its upload's file. */
export interface IncomingPart {
  readonly upload: OpenUpload;
  readonly partNumber: number;
  /** The copy of the part held when this one began (its bytes are being overwritten). */
  readonly previous: HeldPart | undefined;
  readonly extension: Extension | undefined;
  /** Where the form writes the part: its place in the upload's file. */
  readonly target: FileTarget;
  settled: boolean;
}

/**
 * The intake: files fed in whole or in parts, stored under
 * `<data>/intake/<id>`, then processed (a comma-separated file becomes a
 * loom table). An upload in parts writes each part at its place in one file,
 * `<data>/intake/uploads/<upload id>`, which becomes the stored file when the
 * upload is completed.
 */
export class IntakeService {
  readonly dir: string;
  private readonly uploadsRoot: string;
  private readonly timers = new Set<NodeJS.Timeout>();
  /** Uploads being completed: they take nothing more. */
  private readonly joining = new Set<string>();
  /** Parts being written, as `<upload id>/<number>`. */
  private readonly arriving = new Set<string>();
  private readonly running = new RunningHashes();
  private readonly sweeper: NodeJS.Timeout;
  private closed = false;

  constructor(
    readonly store: IntakeStore,
    private readonly loom: LoomStore,
    private readonly db: Db,
    dataDir: string,
    readonly settings: IntakeSettings,
    private readonly realtime: Realtime,
    private readonly now: () => Date,
    private readonly log: Logger,
  ) {
    this.dir = path.join(dataDir, INTAKE_DIR);
    this.uploadsRoot = path.join(this.dir, "uploads");
    mkdirSync(this.uploadsRoot, { recursive: true });
    this.sweeper = setInterval(() => this.sweep(), SWEEP_EVERY_MS);
    this.sweeper.unref();
  }

  /** Where the bytes of the intake file `id` are (`id` is always one the server made). */
  pathOf(id: string): string {
    return path.join(this.dir, id);
  }

  /** The file an open upload writes its parts into (`uploadId` is one the server made). */
  uploadPath(uploadId: string): string {
    return path.join(this.uploadsRoot, uploadId);
  }

  /** A fresh path for a whole file still arriving. */
  incomingFilePath(): string {
    return path.join(this.dir, `${randomBytes(8).toString("hex")}.in`);
  }

  /** The files, newest first; abandoned uploads are closed first. */
  list(): IntakeFile[] {
    this.sweep();
    return this.store.list();
  }

  private newFile(session: Session, name: string, type: string, size: number): IntakeFile {
    return {
      id: newId(),
      name,
      type,
      size,
      status: "Uploading",
      source: INTAKE_SOURCE,
      createdAt: this.now().toISOString(),
      sha256: null,
      parts: null,
      error: null,
      uploadedBy: { id: session.user.id, name: session.user.name },
    };
  }

  /** Stores a file that arrived whole at `received.path`, and starts processing it. */
  storeWhole(session: Session, received: ReceivedFile): IntakeFile {
    const file = this.newFile(session, received.filename, received.type, received.size);
    renameSync(received.path, this.pathOf(file.id));
    this.store.insert({ ...file, status: "Uploaded", sha256: received.sha256, parts: 1 });
    this.process(file.id);
    return this.store.get(file.id)!;
  }

  /**
   * Opens an upload in parts of a file of `size` bytes.
   * REQUIRES: a checked name and size.
   */
  start(session: Session, name: string, type: string, size: number) {
    if (size > this.settings.maxUploadBytes) {
      throw HttpError.badRequest(
        `Field size is over the limit: files may have at most ${byteText(this.settings.maxUploadBytes)}`,
      );
    }
    const free = freeBytes(this.dir);
    if (free !== undefined && size > free) {
      throw HttpError.badRequest(
        `Field size is over the free space of the server's data folder (${free} bytes)`,
      );
    }
    const file = this.newFile(session, name, type, size);
    const uploadId = randomBytes(16).toString("hex");
    const key = `intake/${file.id}`;
    const at = file.createdAt;
    closeSync(openSync(this.uploadPath(uploadId), "w"));
    this.db.transaction(() => {
      this.store.insert(file);
      this.store.insertUpload({
        uploadId,
        intakeId: file.id,
        key,
        size,
        startedAt: at,
        touchedAt: at,
      });
    })();
    this.running.open(uploadId);
    return { key, uploadId, intake_id: file.id };
  }

  /**
   * The open upload these ids name together; 404 when they do not belong
   * together or the upload is not open. `intakeId` is checked when given.
   */
  openUpload(key: string, uploadId: string, intakeId?: string): OpenUpload {
    this.sweep();
    const upload = this.store.upload(uploadId);
    if (
      upload === undefined ||
      upload.key !== key ||
      (intakeId !== undefined && upload.intakeId !== intakeId) ||
      this.joining.has(uploadId)
    ) {
      throw HttpError.notFound(`No open upload with id ${uploadId} and key ${key}`);
    }
    return upload;
  }

  /**
   * Begins part `partNumber` of `upload`: answers where the form writes it.
   * The part's earlier copy, if any, counts as not held from here on, as its
   * bytes are overwritten. 503 while another copy of the same part is still
   * arriving. REQUIRES: settling it with `acceptPart` or `abandonPart`.
   */
  beginPart(upload: OpenUpload, partNumber: number): IncomingPart {
    const slot = `${upload.uploadId}/${partNumber}`;
    if (this.arriving.has(slot)) {
      throw new HttpError(503, `Part ${partNumber} is still arriving; send it again shortly`, {
        "Retry-After": "1",
      });
    }
    const previous = this.store.part(upload.uploadId, partNumber);
    if (previous !== undefined) this.store.dropPart(upload.uploadId, partNumber);
    const extension = this.running.begin(upload.uploadId, partNumber);
    this.arriving.add(slot);
    return {
      upload,
      partNumber,
      previous,
      extension,
      target: {
        path: this.uploadPath(upload.uploadId),
        at: partOffset(partNumber),
        ...(extension === undefined ? {} : { onChunk: (chunk) => extension.hash.update(chunk) }),
      },
      settled: false,
    };
  }

  /**
   * Holds a part that arrived whole as `received` when its hash is `sha256`;
   * otherwise the part is not held (the other parts stay) and this fails with
   * 400 "Checksum mismatch for part N".
   */
  acceptPart(incoming: IncomingPart, sha256: string, received: ReceivedFile): HeldPart {
    const { upload, partNumber } = incoming;
    try {
      if (received.sha256 !== sha256.toLowerCase()) {
        throw HttpError.badRequest(`Checksum mismatch for part ${partNumber}`);
      }
      // The upload may have been closed while the part was arriving.
      if (this.store.upload(upload.uploadId) === undefined) {
        throw HttpError.notFound(`No open upload with id ${upload.uploadId} and key ${upload.key}`);
      }
      const part = { partNumber, size: received.size, sha256: received.sha256 };
      this.store.putPart(upload.uploadId, part, this.now().toISOString());
      this.running.accepted(upload.uploadId, part, incoming.previous, incoming.extension);
      this.settle(incoming);
      return part;
    } catch (err) {
      this.abandonPart(incoming);
      throw err;
    }
  }

  /** Ends a part that did not arrive whole: its place counts as not held. */
  abandonPart(incoming: IncomingPart): void {
    if (incoming.settled) return;
    this.settle(incoming);
    this.running.failed(incoming.upload.uploadId, incoming.partNumber);
  }

  private settle(incoming: IncomingPart): void {
    incoming.settled = true;
    this.arriving.delete(`${incoming.upload.uploadId}/${incoming.partNumber}`);
  }

  /**
   * Stores the upload's file when `sent` lists exactly what the upload holds;
   * 400 naming the first wrong part otherwise, and the upload stays open.
   * The whole file's hash comes from the running hash when the parts arrived
   * in order, else from reading the file once.
   */
  async complete(upload: OpenUpload, sent: readonly unknown[]): Promise<void> {
    const { uploadId } = upload;
    const busy = [...this.arriving].find((slot) => slot.startsWith(`${uploadId}/`));
    if (busy !== undefined) {
      throw HttpError.badRequest(`Part ${busy.slice(uploadId.length + 1)} is still arriving`);
    }
    const held = this.store.parts(uploadId);
    checkPartList(sent, held, upload.size);
    this.joining.add(uploadId);
    try {
      const file = this.uploadPath(uploadId);
      // Bytes past the end can only be left by parts that are not held.
      await truncate(file, upload.size);
      let sha256 = this.running.digest(uploadId, held.length, upload.size);
      if (sha256 === undefined) {
        this.log(
          `intake upload ${uploadId}: parts came out of order or across a restart; reading the file to hash it`,
        );
        sha256 = await hashFile(file);
      }
      await syncFile(file);
      renameSync(file, this.pathOf(upload.intakeId));
      this.db.transaction(() => {
        this.store.setStored(upload.intakeId, sha256, held.length);
        this.store.removeUpload(uploadId);
      })();
    } finally {
      this.joining.delete(uploadId);
    }
    this.running.forget(uploadId);
    this.process(upload.intakeId);
  }

  /** Drops an upload's parts; its file is `Failed` with `message`. */
  async abort(upload: OpenUpload, message: string): Promise<void> {
    this.db.transaction(() => {
      this.store.setFailed(upload.intakeId, message.slice(0, MAX_ERROR_CHARS));
      this.store.removeUpload(upload.uploadId);
    })();
    this.running.forget(upload.uploadId);
    await rm(this.uploadPath(upload.uploadId), { force: true });
  }

  /** Aborts the uploads that took nothing for a day. */
  sweep(): void {
    if (this.closed) return;
    const before = new Date(this.now().getTime() - ABANDON_AFTER_MS).toISOString();
    for (const upload of this.store.untouchedSince(before)) {
      if (this.joining.has(upload.uploadId)) continue;
      this.log(`aborting the intake upload ${upload.uploadId}: nothing arrived for a day`);
      void this.abort(upload, ABANDONED_MESSAGE).catch((err: unknown) =>
        this.log(`aborting an intake upload failed: ${String(err)}`),
      );
    }
  }

  /**
   * Uploads left open by a former version of the server kept each part in a
   * file of its own under `<data>/intake/parts/`. They are not carried over:
   * one that holds parts is aborted (its file `Failed`, to be sent again), one
   * without parts just gets its file.
   */
  private closeOldLayout(): void {
    for (const upload of this.store.uploads()) {
      if (existsSync(this.uploadPath(upload.uploadId))) continue;
      if (this.store.parts(upload.uploadId).length === 0) {
        closeSync(openSync(this.uploadPath(upload.uploadId), "w"));
        continue;
      }
      this.log(`aborting the intake upload ${upload.uploadId}: its parts are in the former layout`);
      this.db.transaction(() => {
        this.store.setFailed(upload.intakeId, OLD_LAYOUT_MESSAGE);
        this.store.removeUpload(upload.uploadId);
      })();
    }
    void rm(path.join(this.dir, "parts"), { recursive: true, force: true }).catch((err: unknown) =>
      this.log(`removing former intake parts failed: ${String(err)}`),
    );
  }

  /** Takes up the files whose processing a stop cut short. */
  resume(): void {
    this.closeOldLayout();
    for (const status of ["Uploaded", "Processing"] as const) {
      for (const file of this.store.withStatus(status)) this.process(file.id);
    }
    this.sweep();
  }

  /**
   * Processes a stored file: `Processing`, then after a while `Ready`; a
   * comma-separated file becomes a table under "Intake imports" on the way.
   * Administrators are told to reload their trees.
   */
  process(id: string): void {
    this.store.setStatus(id, "Processing");
    this.later(() => {
      const file = this.store.get(id);
      if (file === undefined) return;
      const work = isCsv(file)
        ? readCsvShape(this.pathOf(id)).then((shape) => {
            if (this.closed) return;
            addCsvTable(this.loom, file.name, shape);
          })
        : Promise.resolve();
      work
        .then(() => {
          if (this.closed) return;
          this.store.setStatus(id, "Ready");
          this.announce();
        })
        .catch((err: unknown) => {
          this.log(`processing intake file ${id} failed: ${String(err)}`);
          if (this.closed) return;
          this.store.setFailed(id, "Processing failed");
          this.announce();
        });
    });
  }

  /** Tells the administrators' clients to reload their trees. */
  private announce(): void {
    const admins = this.db.prepare("SELECT id FROM users WHERE role = 'admin'").all() as {
      id: string;
    }[];
    for (const admin of admins) {
      void this.realtime.emitToUser(admin.id, "emitUserUpdate", {
        action: { label: "executeFunction", functionName: "initZones" },
      });
    }
  }

  private later(work: () => void): void {
    if (this.closed) return;
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (!this.closed) work();
    }, this.settings.processingMs);
    this.timers.add(timer);
  }

  /** Stops processing and sweeping; unfinished files resume at the next start. */
  close(): void {
    this.closed = true;
    clearInterval(this.sweeper);
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}

function isCsv(file: IntakeFile): boolean {
  return /\.csv$/i.test(file.name) || file.type.toLowerCase() === "text/csv";
}

/** Flushes the file at `file` to the disk. */
async function syncFile(file: string): Promise<void> {
  const handle = await open(file, "r+");
  try {
    await handle.sync();
  } finally {
    await handle.close();
  }
}

/** Bytes free for this process in the file system of `dir`, when the system tells. */
function freeBytes(dir: string): number | undefined {
  try {
    const stats = statfsSync(dir);
    return Number(stats.bavail) * Number(stats.bsize);
  } catch {
    return undefined;
  }
}
