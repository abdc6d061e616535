import type { IncomingMessage, ServerResponse } from "node:http";

/**
 * Site photos of the demo data set, drawn on request (no files to ship):
 * `images/site-<n>.svg` for n from 1 to SITE_PHOTO_COUNT.
 *
 * Records keep them as addresses relative to the server (`images/site-3.svg`)
 * and travel as absolute ones, since clients show only http(s) images.
 */
export const IMAGE_PREFIX = "images/";
const SITE_PHOTO = /^site-(\d{1,3})\.svg$/;
export const SITE_PHOTO_COUNT = 12;

/** Serves `images/`; answers false for any other path. */
export function serveImage(req: IncomingMessage, res: ServerResponse): boolean {
  const requestPath = new URL(req.url ?? "/", "http://local").pathname.replace(/^\/+/, "");
  if (!requestPath.startsWith(IMAGE_PREFIX)) return false;
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.writeHead(405, { Allow: "GET, HEAD" }).end();
    return true;
  }
  const match = SITE_PHOTO.exec(requestPath.slice(IMAGE_PREFIX.length));
  const n = match === null ? 0 : Number(match[1]);
  if (n < 1 || n > SITE_PHOTO_COUNT) {
    res.writeHead(404, { "Content-Type": "text/plain" }).end("Not found");
    return true;
  }
  const svg = sitePhoto(n);
  res.writeHead(200, {
    "Content-Type": "image/svg+xml",
    "Content-Length": Buffer.byteLength(svg),
    "Cache-Control": "public, max-age=86400",
  });
  res.end(req.method === "HEAD" ? undefined : svg);
  return true;
}

/** A simple drawing of a building front, its colours and windows varying with `n`. */
function sitePhoto(n: number): string {
  const hue = (n * 47) % 360;
  const floors = 1 + (n % 3);
  const windows: string[] = [];
  for (let floor = 0; floor < floors; floor++) {
    for (let col = 0; col < 4; col++) {
      windows.push(
        `<rect x="${70 + col * 70}" y="${200 - floor * 60}" width="40" height="35" fill="#dbe9f5"/>`,
      );
    }
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
<rect width="400" height="300" fill="hsl(${hue},45%,85%)"/>
<rect x="50" y="${160 - (floors - 1) * 60}" width="300" height="${140 + (floors - 1) * 60}" fill="hsl(${hue},30%,55%)"/>
${windows.join("\n")}
<rect x="180" y="245" width="40" height="55" fill="#5b4636"/>
<text x="200" y="30" font-family="sans-serif" font-size="18" text-anchor="middle" fill="#333">Site photo ${n}</text>
</svg>`;
}

/** An image address as clients get it: server-relative ones made absolute under `base`. */
export function absoluteImage(address: string, base: string): string {
  return address.startsWith(IMAGE_PREFIX) && base !== "" ? base + address : address;
}

/** An image address as stored: this server's own ones made relative again. */
export function storedImage(address: string, base: string): string {
  return base !== "" && address.startsWith(base + IMAGE_PREFIX)
    ? address.slice(base.length)
    : address;
}

let ownBase = "";

/**
 * The server's own base address (ending in `/`), set once it listens. One
 * per process: with several servers in one process (tests), image addresses
 * name the last one started.
 */
export function setImageBase(base: string): void {
  ownBase = base;
}

export function imageBase(): string {
  return ownBase;
}
