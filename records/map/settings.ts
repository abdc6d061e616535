// The map's two settings, published by the host: the style document's
// address and an optional token for the style's own host.

/** The style's address when none is set: the current server's own. */
export function defaultStyleUrl(serverAddress: string): string {
  return new URL("map/style.json", serverAddress).href;
}

/**
 * `url` with the token as an `access_token` query parameter when it points
 * at the style's host (same scheme, host and port); any other address, or
 * no token, leaves it unchanged.
 */
export function withAccessToken(url: string, styleUrl: string, token: string | null): string {
  if (token === null || token === "") return url;
  let target: URL;
  let style: URL;
  try {
    target = new URL(url);
    style = new URL(styleUrl);
  } catch {
    return url;
  }
  if (target.origin !== style.origin || target.origin === "null") return url;
  target.searchParams.set("access_token", token);
  return target.href;
}

export interface MapSettings {
  styleUrl: string;
  token: string | null;
}

/**
 * The settings the host published (`mapStyle`, `mapToken`) over the
 * defaults; null when there is neither a style address nor a server to take
 * the default from.
 */
export function resolveMapSettings(
  published: { mapStyle?: unknown; mapToken?: unknown },
  serverAddress: string | null,
): MapSettings | null {
  const token =
    typeof published.mapToken === "string" && published.mapToken !== "" ? published.mapToken : null;
  if (typeof published.mapStyle === "string" && published.mapStyle !== "") {
    return { styleUrl: published.mapStyle, token };
  }
  if (serverAddress === null || serverAddress === "") return null;
  try {
    return { styleUrl: defaultStyleUrl(serverAddress), token };
  } catch {
    return null;
  }
}
