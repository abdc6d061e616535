import type { IncomingMessage, ServerResponse } from "node:http";
import { bearerToken } from "../auth/tokens";
import { QueryError } from "../db/records";
import { closeAfterAnswer, parseJsonObject, readBodyText, DEFAULT_BODY_LIMIT } from "./body";
import { answerPreflight, applyCors } from "./cors";
import { HttpError } from "./errors";
import type { RouteTable, Services } from "./routes";

const API_PREFIX = "api/";

/**
 * The HTTP request handler of the API. Every answer is JSON and carries the
 * CORS headers for allowed origins. Anything a handler throws ends as a JSON
 * `{ error }` answer: HttpError with its status, QueryError as 400, anything
 * else as 500 (logged); a request never takes the server down.
 */
export function createDispatcher(
  routes: RouteTable,
  services: Services,
  bodyLimit: number = DEFAULT_BODY_LIMIT,
): (req: IncomingMessage, res: ServerResponse) => void {
  return (req, res) => {
    dispatch(routes, services, bodyLimit, req, res).catch((err: unknown) => {
      // Only reached when writing the answer itself failed.
      services.log(`failed to answer ${req.method} ${req.url}: ${describe(err)}`);
      res.destroy();
    });
  };
}

async function dispatch(
  routes: RouteTable,
  services: Services,
  bodyLimit: number,
  req: IncomingMessage,
  res: ServerResponse,
): Promise<void> {
  // A streamed body may still be arriving when a refusal is answered.
  let bodyUnread = false;
  try {
    if (req.method === "OPTIONS") {
      answerPreflight(req, res);
      return;
    }
    applyCors(req, res);
    const path = requestPath(req);

    if (path === "" && (req.method === "GET" || req.method === "HEAD")) {
      sendJson(res, 200, { service: "vantle demo server" });
      return;
    }
    if (!path.startsWith(API_PREFIX)) {
      throw HttpError.notFound(`Not found: /${path}`);
    }

    const route = routes.get(path);
    // Unknown API paths ask for a token too, so the API cannot be mapped
    // without signing in.
    const session =
      route?.access === "public" ? undefined : authenticate(services, req.headers.authorization);
    if (route === undefined) {
      throw HttpError.notFound(`Unknown API path: ${path}`);
    }
    if (req.method !== "POST") {
      throw HttpError.methodNotAllowed(["POST"]);
    }
    if (route.access === "stream") {
      bodyUnread = true;
      await route.handle({ req, res, session: session!, services });
      return;
    }

    const body = parseJsonObject(await readBodyText(req, bodyLimit));
    const header = req.headers["x-request-os"];
    const socketHeader = req.headers["x-socket-id"];
    const ctx = {
      body,
      requestOs: typeof header === "string" && header !== "" ? header : undefined,
      socketId: typeof socketHeader === "string" && socketHeader !== "" ? socketHeader : undefined,
      remoteAddress: req.socket.remoteAddress,
      services,
    };
    const answer =
      route.access === "public"
        ? await route.handle(ctx)
        : await route.handle({ ...ctx, session: session! });
    sendJson(res, 200, answer ?? {});
  } catch (err) {
    sendError(services, req, res, err, bodyUnread);
  }
}

function authenticate(services: Services, header: string | undefined) {
  const token = bearerToken(header);
  if (token === undefined) {
    throw HttpError.unauthorized("Missing access token");
  }
  const session = services.tokens.resolve(token);
  if (session === undefined) {
    throw HttpError.unauthorized("Invalid or expired access token");
  }
  return session;
}

/** The URL path without its leading slash; query strings are ignored. */
function requestPath(req: IncomingMessage): string {
  let pathname: string;
  try {
    pathname = new URL(req.url ?? "/", "http://localhost").pathname;
  } catch {
    throw HttpError.badRequest("Malformed request address");
  }
  return pathname.replace(/^\/+/, "");
}

function sendError(
  services: Services,
  req: IncomingMessage,
  res: ServerResponse,
  err: unknown,
  bodyUnread = false,
): void {
  let status = 500;
  let message = "Internal server error";
  let headers: Record<string, string> = {};
  let details: Record<string, unknown> = {};
  if (err instanceof HttpError) {
    ({ status, message, headers, details } = err);
  } else if (err instanceof QueryError) {
    status = 400;
    message = err.message;
  } else {
    // Request bodies are never logged: they may hold passwords.
    services.log(`error in ${req.method} ${req.url}: ${describe(err)}`);
  }
  if (res.headersSent) {
    res.destroy();
    return;
  }
  for (const [name, value] of Object.entries(headers)) res.setHeader(name, value);
  if (status === 413 || (bodyUnread && !req.readableEnded)) {
    // The rest of the body was never read: this connection cannot carry
    // another request.
    res.setHeader("Connection", "close");
    closeAfterAnswer(req, res);
  }
  sendJson(res, status, { ...details, error: message });
}

/** Sends `body` as the JSON answer with `status`. */
export function sendJson(res: ServerResponse, status: number, body: unknown): void {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    "Content-Type": "application/json; charset=utf-8",
    "Content-Length": Buffer.byteLength(text),
    "Cache-Control": "no-store",
  });
  res.end(text);
}

function describe(err: unknown): string {
  return err instanceof Error ? (err.stack ?? err.message) : String(err);
}
