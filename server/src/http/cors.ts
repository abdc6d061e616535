import type { IncomingMessage, ServerResponse } from "node:http";

/** Origins the interface runs under: the packaged app and the dev server. */
export const ALLOWED_ORIGINS: readonly string[] = [
  "vantle://app",
  "http://localhost:1422",
  "http://127.0.0.1:1422",
];

export const ALLOWED_HEADERS: readonly string[] = [
  "Authorization",
  "Content-Type",
  "X-Request-OS",
  // Names the caller's realtime socket so a save's push can skip it.
  "X-Socket-Id",
];
export const ALLOWED_METHODS: readonly string[] = ["POST", "OPTIONS"];

/** How long a browser may reuse a preflight answer, in seconds. */
const PREFLIGHT_MAX_AGE = 600;

/**
 * Adds the CORS headers to an answer when the request comes from an allowed
 * origin. WebKit checks them on the preflight and again on the real answer,
 * so every answer (errors included) goes through here. Requests from other
 * origins, or without an Origin header, get no CORS headers.
 */
export function applyCors(req: IncomingMessage, res: ServerResponse): void {
  res.setHeader("Vary", "Origin");
  const origin = req.headers.origin;
  if (origin === undefined || !ALLOWED_ORIGINS.includes(origin)) return;
  res.setHeader("Access-Control-Allow-Origin", origin);
  res.setHeader("Access-Control-Allow-Headers", ALLOWED_HEADERS.join(", "));
  res.setHeader("Access-Control-Allow-Methods", ALLOWED_METHODS.join(", "));
}

/** Answers a preflight request: the CORS headers and no content. */
export function answerPreflight(req: IncomingMessage, res: ServerResponse): void {
  applyCors(req, res);
  res.setHeader("Access-Control-Max-Age", String(PREFLIGHT_MAX_AGE));
  res.writeHead(204);
  res.end();
}
