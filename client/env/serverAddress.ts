// Validation of a server base address as the user types it. Request paths
// such as `api/auth` are appended to the stored address as they are, so it
// must be an absolute http(s) address ending in `/`, with nothing after the path.

export type ServerAddressResult = { ok: true; address: string } | { ok: false; message: string };

export function normalizeServerAddress(input: string): ServerAddressResult {
  const text = input.trim();
  if (text === "") {
    return { ok: false, message: "Enter the server address, such as https://records.example.com/" };
  }
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return { ok: false, message: "Not a valid address; it must start with http:// or https://" };
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") {
    return { ok: false, message: "The address must start with http:// or https://" };
  }
  if (url.hostname === "") {
    return { ok: false, message: "The address has no server name" };
  }
  if (url.username !== "" || url.password !== "") {
    return { ok: false, message: "The address must not contain a user name or password" };
  }
  if (url.search !== "" || url.hash !== "" || text.includes("?") || text.includes("#")) {
    return { ok: false, message: "The address must not contain ? or #" };
  }
  const path = url.pathname.endsWith("/") ? url.pathname : `${url.pathname}/`;
  return { ok: true, address: `${url.origin}${path}` };
}
