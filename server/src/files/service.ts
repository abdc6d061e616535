import { mkdirSync } from "node:fs";
import path from "node:path";
import type { Logger } from "../logger";
import type { Realtime } from "../realtime/realtime";
import { inspectFile } from "./inspect";
import type { FileStore, StoredFile } from "./store";

/** The folder of uploaded files inside the data directory. */
export const FILES_DIR = "files";
/** How long each processing step takes by default. */
export const DEFAULT_PROCESSING_DELAY_MS = 1500;

/** A file as a record's `file_docs` list shows it. */
export function presentFileRow(file: StoredFile) {
  return {
    _id: file.id,
    file_name: file.name,
    file_upload_status: file.status,
    file_document_id: file.id,
    file_type: file.type,
    file_size: file.size,
    created_date: file.createdAt,
    created_by: { user_full_name: file.createdBy?.name ?? "" },
  };
}

/**
 * Files on disk and their processing: a new file is `Processing`, becomes
 * `Extracting` after one delay and `Processed` or `Failed` after another.
 * Every step pushes the record's list to every socket.
 */
export class FileService {
  readonly dir: string;
  private readonly timers = new Set<NodeJS.Timeout>();
  private closed = false;

  constructor(
    readonly store: FileStore,
    dataDir: string,
    private readonly realtime: Realtime,
    private readonly delayMs: number,
    private readonly log: Logger,
  ) {
    this.dir = path.join(dataDir, FILES_DIR);
    mkdirSync(this.dir, { recursive: true });
  }

  /** Where the bytes of the file with `id` are (`id` is always one the server made). */
  pathOf(id: string): string {
    return path.join(this.dir, id);
  }

  fileDocs(documentId: string) {
    return this.store.ofDocument(documentId).map(presentFileRow);
  }

  /** Pushes a record's list of files to every socket. */
  pushList(documentId: string): void {
    this.realtime.emitToAll("emitWorkspacePatch", {
      workspaceId: documentId,
      patch: { file_docs: this.fileDocs(documentId) },
      dirty: false,
    });
  }

  /** Pushes a record's list of files to one user's sockets. */
  pushListTo(userId: string, documentId: string): void {
    void this.realtime.emitToUser(userId, "emitWorkspacePatch", {
      workspaceId: documentId,
      patch: { file_docs: this.fileDocs(documentId) },
      dirty: false,
    });
  }

  /** Takes up the files whose processing a stop cut short. */
  resume(): void {
    for (const file of this.store.unfinished()) this.process(file.id);
  }

  /** Runs the processing steps of a stored file. */
  process(id: string): void {
    this.later(() => {
      const file = this.store.get(id);
      if (file === undefined) return;
      this.store.update(id, { status: "Extracting" });
      this.pushList(file.documentId);
      this.later(() => {
        inspectFile(this.pathOf(id), file.type, file.name)
          .catch((err: unknown) => {
            this.log(`processing file ${id} failed: ${String(err)}`);
            return { status: "Failed" as const };
          })
          .then((facts) => {
            if (this.closed) return;
            const now = this.store.get(id);
            if (now === undefined) return;
            this.store.update(id, facts);
            this.pushList(now.documentId);
          })
          .catch((err: unknown) => this.log(`processing file ${id} failed: ${String(err)}`));
      });
    });
  }

  private later(work: () => void): void {
    if (this.closed) return;
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (!this.closed) work();
    }, this.delayMs);
    this.timers.add(timer);
  }

  /** Stops processing; unfinished files resume at the next start. */
  close(): void {
    this.closed = true;
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }
}
