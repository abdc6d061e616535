// The reason phrase of an HTTP answer. HTTP/2 and HTTP/3 answers carry none,
// so the common phrases are filled in from the status code.

const REASONS: Record<number, string> = {
  400: "Bad Request",
  401: "Unauthorized",
  402: "Payment Required",
  403: "Forbidden",
  404: "Not Found",
  405: "Method Not Allowed",
  408: "Request Timeout",
  409: "Conflict",
  410: "Gone",
  413: "Payload Too Large",
  415: "Unsupported Media Type",
  422: "Unprocessable Entity",
  429: "Too Many Requests",
  500: "Internal Server Error",
  501: "Not Implemented",
  502: "Bad Gateway",
  503: "Service Unavailable",
  504: "Gateway Timeout",
};

export function statusText(response: Pick<Response, "status" | "statusText">): string {
  if (response.statusText !== "") return response.statusText;
  return REASONS[response.status] ?? `HTTP ${response.status}`;
}
