// The intake's own requests: the uploads stay outside the toast-raising
// request client. JSON requests use fetch; multipart ones XMLHttpRequest,
// whose upload events give the progress. Both answer the raw status and
// text; the engine decides what they mean.

import { requestConfig, type RequestConfig } from "../../client/request/request.ts";
import type { ClientStorage } from "../../client/storage/index.ts";

export interface RawAnswer {
  status: number;
  text: string;
}

/** A multipart field: a text, or bytes sent as a file under `filename`. */
export type FormFieldValue = string | { blob: Blob; filename: string };

export interface IntakeTransport {
  /** Whether an address and a token are known. */
  ready(): boolean;
  /** REQUIRES: ready(). Throws on a transport failure. */
  postJson(path: string, body: unknown): Promise<RawAnswer>;
  /**
   * REQUIRES: ready(). Sends the fields in order; `onProgress` gets the
   * percentage of the body sent. Throws on a transport failure.
   */
  postForm(
    path: string,
    fields: ReadonlyArray<readonly [string, FormFieldValue]>,
    onProgress: (percent: number) => void,
  ): Promise<RawAnswer>;
}

function headers(config: RequestConfig): Record<string, string> {
  return {
    Authorization: `Bearer ${config.accessToken ?? ""}`,
    "X-Request-OS": "mesra",
  };
}

/** The transport over the current environment's address and token, read for every request. */
export function browserTransport(storage?: ClientStorage): IntakeTransport {
  const config = () => requestConfig({}, storage);
  return {
    ready() {
      const { clientApi, accessToken } = config();
      return Boolean(clientApi) && Boolean(accessToken);
    },
    async postJson(path, body) {
      const current = config();
      const response = await fetch(`${current.clientApi ?? ""}${path}`, {
        method: "POST",
        headers: { ...headers(current), "Content-Type": "application/json" },
        body: JSON.stringify(body),
      });
      return { status: response.status, text: await response.text() };
    },
    postForm(path, fields, onProgress) {
      const current = config();
      const form = new FormData();
      for (const [name, value] of fields) {
        if (typeof value === "string") form.append(name, value);
        else form.append(name, value.blob, value.filename);
      }
      return new Promise((resolve, reject) => {
        const request = new XMLHttpRequest();
        request.open("POST", `${current.clientApi ?? ""}${path}`);
        for (const [name, value] of Object.entries(headers(current))) {
          request.setRequestHeader(name, value);
        }
        request.upload.onprogress = (event) => {
          if (event.lengthComputable && event.total > 0)
            onProgress((event.loaded / event.total) * 100);
        };
        request.onload = () => {
          resolve({ status: request.status, text: request.responseText });
        };
        request.onerror = () => {
          reject(new Error("Network error"));
        };
        request.onabort = request.onerror;
        request.send(form);
      });
    },
  };
}
