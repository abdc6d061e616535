import { createReadStream } from "node:fs";
import { readFile, stat } from "node:fs/promises";
import type { IncomingMessage, ServerResponse } from "node:http";
import path from "node:path";

/** Where the client looks for updates: `<base>vantle-updates/latest.json`. */
export const FEED_PREFIX = "vantle-updates/";
const MANIFEST = "latest.json";
/** Archive names: plain file names, never hidden files or paths. */
const ARCHIVE_NAME = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;

/**
 * Serves the update feed from `dir`: `latest.json` (the manifest) and the
 * archives beside it. Archive addresses in the manifest may be relative to the
 * feed; they are answered as absolute addresses under `baseUrl()`, the
 * server's own address ending in `/`. Answers true when the request was the
 * feed's, false to leave it to the API.
 */
export function serveUpdateFeed(
  dir: string,
  baseUrl: () => string,
  req: IncomingMessage,
  res: ServerResponse,
): boolean {
  const requestPath = new URL(req.url ?? "/", "http://local").pathname.replace(/^\/+/, "");
  if (!requestPath.startsWith(FEED_PREFIX)) return false;
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405, { Allow: "GET, HEAD" }).end();
    return true;
  }
  const name = requestPath.slice(FEED_PREFIX.length);
  const answer =
    name === MANIFEST
      ? sendManifest(dir, new URL(FEED_PREFIX, baseUrl()).href, req, res)
      : ARCHIVE_NAME.test(name)
        ? sendArchive(path.join(dir, name), req, res)
        : Promise.resolve(notFound(res));
  answer.catch(() => {
    if (!res.headersSent) notFound(res);
    else res.destroy();
  });
  return true;
}

function notFound(res: ServerResponse): void {
  res.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
}

async function sendManifest(
  dir: string,
  feedUrl: string,
  req: IncomingMessage,
  res: ServerResponse,
): Promise<void> {
  const manifest = JSON.parse(await readFile(path.join(dir, MANIFEST), "utf8")) as {
    platforms?: Record<string, { url?: unknown }>;
  };
  for (const entry of Object.values(manifest.platforms ?? {})) {
    if (typeof entry.url === "string") entry.url = new URL(entry.url, feedUrl).href;
  }
  const body = JSON.stringify(manifest);
  res.writeHead(200, {
    "Content-Type": "application/json",
    "Content-Length": Buffer.byteLength(body),
    "Cache-Control": "no-store",
  });
  res.end(req.method === "HEAD" ? undefined : body);
}

async function sendArchive(file: string, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const info = await stat(file);
  if (!info.isFile()) {
    notFound(res);
    return;
  }
  res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": info.size });
  if (req.method === "HEAD") {
    res.end();
    return;
  }
  await new Promise<void>((done, fail) => {
    createReadStream(file).on("error", fail).on("end", done).pipe(res);
  });
}
