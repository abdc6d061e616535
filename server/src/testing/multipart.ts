import type { Reply, TestServer } from "./harness";

export const BOUNDARY = "----vantle-test-form";

export type FormPart =
  { name: string; value: string } | { name: string; filename: string; type?: string; data: Buffer };

/** A multipart body built by hand, so fields reach the server exactly as written and in order. */
export function multipartBody(parts: readonly FormPart[]): Buffer {
  const chunks: Buffer[] = [];
  for (const part of parts) {
    let head = `--${BOUNDARY}\r\nContent-Disposition: form-data; name="${part.name}"`;
    if ("filename" in part) {
      head += `; filename="${part.filename}"\r\nContent-Type: ${part.type ?? "application/octet-stream"}`;
    }
    chunks.push(Buffer.from(`${head}\r\n\r\n`, "utf8"));
    chunks.push("data" in part ? part.data : Buffer.from(part.value, "utf8"));
    chunks.push(Buffer.from("\r\n"));
  }
  chunks.push(Buffer.from(`--${BOUNDARY}--\r\n`));
  return Buffer.concat(chunks);
}

/** Posts a multipart form to `apiPath` on loopback. */
export async function postForm(
  server: TestServer,
  apiPath: string,
  parts: readonly FormPart[],
  token?: string,
): Promise<Reply> {
  const headers: Record<string, string> = {
    "Content-Type": `multipart/form-data; boundary=${BOUNDARY}`,
  };
  if (token !== undefined) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(server.url + apiPath, {
    method: "POST",
    headers,
    body: multipartBody(parts),
  });
  const text = await response.text();
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    body = undefined;
  }
  return { status: response.status, headers: response.headers, body };
}
