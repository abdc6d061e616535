// Uploading files to a record: every file of a batch at once, one `api/addFile`
// request each. A path (picked in the file dialog or dropped from the
// desktop) is streamed from disk by the host's `upload_file`; a `File` the
// web view hands over goes through `fetch` with a form, which the web view
// streams from disk too. Nothing here reads a file.
//
// The pane's uploading count rises by the batch at the start and falls as
// each request ends. A refused token (401) ends the session the way the
// request client does; any other failure is gathered into one error toast
// per batch that names the files and the server's reasons.

import { asRecord, nonEmptyString } from "../../client/decode/json.ts";
import type { CommandAnswer, CommandArgs } from "../../client/host/index.ts";
import type { RequestConfig } from "../../client/request/request.ts";
import { statusText } from "../../client/request/statusText.ts";
import type { DesktopFile } from "../drag/dropTargets.ts";
import { desktopFileOf, fileTypeOf } from "../drag/desktopDrop.ts";

/** What a batch uploads: picked or dropped paths, dropped files by path, or the web view's files. */
export type UploadItem = string | DesktopFile | File;

/** The record the files are attached to. */
export interface UploadFolder {
  entity: string;
  documentId: string;
}

/** The pane's uploading count. */
export interface UploadCount {
  startUploads: (count: number) => void;
  endUpload: () => void;
}

export interface UploaderDeps {
  /** The server address and token, read once per batch. */
  config: () => Pick<RequestConfig, "clientApi" | "accessToken" | "env">;
  /** The host's `upload_file`. */
  uploadFile: (args: CommandArgs<"upload_file">) => Promise<CommandAnswer<"upload_file">>;
  fetch: typeof fetch;
  showError: (message: string) => void;
  /** Removes the refused token and reloads the page. */
  signOut: () => void;
  newUploadId?: () => string;
}

/** Uploads a batch to the folder; resolves when every request has ended. */
export type Uploader = (
  folder: UploadFolder,
  items: readonly UploadItem[],
  count: UploadCount,
) => Promise<void>;

/** A file that did not reach the server, and why. */
export interface UploadFailure {
  name: string;
  reason: string;
}

/** The files a batch's error toast names before it cuts the list short. */
const NAMED_FAILURES = 5;

/** "2 files not uploaded: scan.pdf (File too large: the limit is 100 MB), notes.txt (…)". */
export function batchErrorText(failures: readonly UploadFailure[]): string {
  const count = failures.length;
  const named = failures.slice(0, NAMED_FAILURES).map(({ name, reason }) => `${name} (${reason})`);
  if (count > NAMED_FAILURES) named.push("…");
  return `${count} file${count === 1 ? "" : "s"} not uploaded: ${named.join(", ")}`;
}

/** The name and content type an item uploads with: an empty type takes the extension's. */
export function uploadNameOf(item: UploadItem): { name: string; type: string } {
  if (typeof item === "string") {
    const { name, type } = desktopFileOf(item);
    return { name, type };
  }
  const name = item.name === "" ? "file" : item.name;
  return { name, type: item.type === "" ? fileTypeOf(name) : item.type };
}

/** Why an answer refused the file: the server's `error`, else its text, else the status. */
export function refusalReason(status: number, body: string): string {
  let answer: unknown;
  try {
    answer = JSON.parse(body);
  } catch {
    answer = undefined;
  }
  const error = nonEmptyString(asRecord(answer)?.error);
  if (error !== undefined) return error;
  const text = answer === undefined ? body.trim() : "";
  if (text !== "" && text.length <= 200) return text;
  return statusText({ status, statusText: "" });
}

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  return error instanceof Error ? error.message : String(error);
}

type Outcome = { ok: true } | { ok: false; signedOut: boolean; reason: string };

function isBlob(item: UploadItem): item is File {
  return typeof Blob !== "undefined" && item instanceof Blob;
}

let uploads = 0;
const nextUploadId = () => `upload-${Date.now().toString(36)}-${(++uploads).toString(36)}`;

export function createUploader(deps: UploaderDeps): Uploader {
  const newUploadId = deps.newUploadId ?? nextUploadId;

  function answered(status: number, body: string): Outcome {
    if (status >= 200 && status < 300) return { ok: true };
    return { ok: false, signedOut: status === 401, reason: refusalReason(status, body) };
  }

  async function send(
    item: UploadItem,
    name: string,
    type: string,
    url: string,
    token: string,
    folder: UploadFolder,
  ): Promise<Outcome> {
    const fields = { folder_entity: folder.entity, folder_document_id: folder.documentId };
    try {
      if (!isBlob(item)) {
        const path = typeof item === "string" ? item : item.path;
        const answer = await deps.uploadFile({
          path,
          url,
          token,
          fields,
          fileName: name,
          contentType: type,
          uploadId: newUploadId(),
        });
        return answered(answer.status, answer.body);
      }
      const form = new FormData();
      for (const [key, value] of Object.entries(fields)) form.append(key, value);
      // A new File over the old one only relabels it: its bytes stay where they are.
      const file = item.type === type ? item : new File([item], name, { type });
      form.append("file", file, name);
      const response = await deps.fetch(url, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}` },
        body: form,
      });
      return answered(response.status, await response.text().catch(() => ""));
    } catch (error) {
      return { ok: false, signedOut: false, reason: errorText(error) };
    }
  }

  return async (folder, items, count) => {
    if (items.length === 0) return;
    const config = deps.config();
    count.startUploads(items.length);
    // By the batch's order, whatever order the requests end in.
    const failed: (UploadFailure | null)[] = items.map(() => null);
    const session = { ended: false };
    await Promise.all(
      items.map(async (item, index) => {
        const { name, type } = uploadNameOf(item);
        const outcome: Outcome =
          config.clientApi === null || config.clientApi === ""
            ? {
                ok: false,
                signedOut: false,
                reason: `No server address is set for the ${config.env} environment`,
              }
            : await send(
                item,
                name,
                type,
                `${config.clientApi}api/addFile`,
                config.accessToken ?? "",
                folder,
              );
        count.endUpload();
        if (outcome.ok) return;
        if (outcome.signedOut) {
          if (!session.ended) deps.signOut();
          session.ended = true;
          return;
        }
        failed[index] = { name, reason: outcome.reason };
      }),
    );
    const failures = failed.filter((failure) => failure !== null);
    // After a refused token the page reloads to the sign-in screen: no toast.
    if (!session.ended && failures.length > 0) deps.showError(batchErrorText(failures));
  };
}
