import type { IncomingMessage, ServerResponse } from "node:http";
import { ALLOWED_HEADERS, applyCors } from "../http/cors";
import { BASEMAP_PATH, buildBaseMap, mapStyle, STYLE_PATH, type BaseMap } from "./basemap";

const MAP_METHODS = "GET, HEAD, OPTIONS";

/**
 * Serves the map files by GET, without a token, with the API's CORS rule.
 * The base map is built once, when the server starts. Answers true when the
 * request was for a map file (and is answered).
 */
export function mapFiles(
  ownUrl: () => string,
): (req: IncomingMessage, res: ServerResponse) => boolean {
  const basemap: BaseMap = buildBaseMap();
  const basemapText = JSON.stringify(basemap);
  return (req, res) => {
    let path: string;
    try {
      path = new URL(req.url ?? "/", "http://localhost").pathname.replace(/^\/+/, "");
    } catch {
      return false;
    }
    if (path !== STYLE_PATH && path !== BASEMAP_PATH) return false;
    applyCors(req, res);
    if (res.hasHeader("Access-Control-Allow-Origin")) {
      res.setHeader("Access-Control-Allow-Methods", MAP_METHODS);
      res.setHeader("Access-Control-Allow-Headers", ALLOWED_HEADERS.join(", "));
    }
    if (req.method === "OPTIONS") {
      res.writeHead(204);
      res.end();
      return true;
    }
    if (req.method !== "GET" && req.method !== "HEAD") {
      send(
        req,
        res,
        405,
        JSON.stringify({ error: "Method not allowed; use GET" }),
        "application/json",
        {
          Allow: MAP_METHODS,
        },
      );
      return true;
    }
    if (path === STYLE_PATH) {
      send(req, res, 200, JSON.stringify(mapStyle(ownUrl())), "application/json");
    } else {
      send(req, res, 200, basemapText, "application/geo+json");
    }
    return true;
  };
}

function send(
  req: IncomingMessage,
  res: ServerResponse,
  status: number,
  text: string,
  type: string,
  headers: Record<string, string> = {},
): void {
  res.writeHead(status, {
    ...headers,
    "Content-Type": `${type}; charset=utf-8`,
    "Content-Length": Buffer.byteLength(text),
    "Cache-Control": "no-cache",
  });
  res.end(req.method === "HEAD" ? undefined : text);
}
