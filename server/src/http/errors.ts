/**
 * An error that becomes a JSON answer `{ error }` with its HTTP status.
 * Handlers throw these; the dispatcher turns anything else into a 500.
 */
export class HttpError extends Error {
  readonly status: number;
  readonly headers: Record<string, string>;
  /** More fields of the answer, beside `error`. */
  readonly details: Record<string, unknown>;

  constructor(
    status: number,
    message: string,
    headers: Record<string, string> = {},
    details: Record<string, unknown> = {},
  ) {
    super(message);
    this.name = "HttpError";
    this.status = status;
    this.headers = headers;
    this.details = details;
  }

  static badRequest(message: string): HttpError {
    return new HttpError(400, message);
  }

  static unauthorized(message: string): HttpError {
    // RFC 6750: a refused bearer token names the scheme the client should use.
    return new HttpError(401, message, { "WWW-Authenticate": 'Bearer realm="vantle"' });
  }

  static notFound(message: string): HttpError {
    return new HttpError(404, message);
  }

  static methodNotAllowed(allowed: readonly string[]): HttpError {
    return new HttpError(405, `Method not allowed; use ${allowed.join(" or ")}`, {
      Allow: allowed.join(", "),
    });
  }

  /** The request clashes with the stored state; `details` says how. */
  static conflict(message: string, details: Record<string, unknown>): HttpError {
    return new HttpError(409, message, {}, details);
  }

  /** Refused for now; `Retry-After` says in how many seconds to try again. */
  static tooManyRequests(waitMs: number, message: string): HttpError {
    return new HttpError(429, message, {
      "Retry-After": String(Math.max(1, Math.ceil(waitMs / 1000))),
    });
  }

  static payloadTooLarge(limitBytes: number): HttpError {
    return new HttpError(413, `Request body is larger than ${limitBytes} bytes`);
  }
}
