// Bytes for a command's arguments, handed to the host ahead of the command.
// On the app's own page they go in binary: POSTed to the app scheme, which
// keeps them and answers a handle; the command's argument is that handle,
// which the command consumes (one-shot). Elsewhere (the development server's
// page, which cannot reach the app scheme) they travel inside the command as
// a list of numbers, as the command also accepts.

/** A byte argument as a command takes it: a handle of uploaded bytes, or the bytes as numbers. */
export type ByteArg = string | number[];

/** The app's own page, the only one whose uploads the host takes. */
export const APP_ORIGIN = "vantle://app";
/** Where the app's page POSTs bytes; the answer's text is their handle. */
export const UPLOAD_ADDRESS = `${APP_ORIGIN}/__bytes/`;

export interface ByteArgOptions {
  /** The page's origin; injectable for tests. */
  origin?: string;
  fetch?: (url: string, init: RequestInit) => Promise<Response>;
}

function pageOrigin(): string {
  return typeof location === "undefined" ? "" : location.origin;
}

/** Hands `bytes` to the host and answers what to pass for them in a command's arguments. */
export async function byteArg(bytes: Blob, options: ByteArgOptions = {}): Promise<ByteArg> {
  const origin = options.origin ?? pageOrigin();
  if (origin !== APP_ORIGIN) return Array.from(new Uint8Array(await bytes.arrayBuffer()));
  const send = options.fetch ?? ((url, init) => fetch(url, init));
  // The bytes, not the Blob: the web view's scheme handler cannot read a Blob body.
  const response = await send(UPLOAD_ADDRESS, { method: "POST", body: await bytes.arrayBuffer() });
  const text = await response.text();
  if (!response.ok) throw new Error(`the host refused the bytes (${response.status}): ${text}`);
  return text;
}
