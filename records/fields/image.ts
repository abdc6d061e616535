// Which image addresses an image field shows. Only web addresses (`https:`,
// `http:`) and inline images (`data:image/…`) load; anything else (a script
// address, a local file, the app's own scheme, a relative path) is never
// handed to the page and shows as an unsupported address instead.

/** Whether the image field may load this address. */
export function isShownImageAddress(address: unknown): address is string {
  if (typeof address !== "string") return false;
  let url: URL;
  try {
    // Absolute addresses only: without a base a relative one fails here.
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol === "https:" || url.protocol === "http:") return true;
  return url.protocol === "data:" && url.pathname.toLowerCase().startsWith("image/");
}
