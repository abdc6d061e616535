// A recording stand-in for fetch that answers from a queue of prepared answers.

import { vi } from "vitest";

export interface RecordedCall {
  url: string;
  method: string | undefined;
  headers: Record<string, string>;
  body: string;
}

export type Answer = { status: number; statusText?: string; body: string } | Error;

export function json(status: number, value: unknown, statusText?: string): Answer {
  return { status, body: JSON.stringify(value), ...(statusText ? { statusText } : {}) };
}

export function fakeFetch(...answers: Answer[]) {
  const calls: RecordedCall[] = [];
  const fetch = vi.fn((input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    calls.push({
      url: typeof input === "string" ? input : input instanceof URL ? input.href : input.url,
      method: init?.method,
      headers: { ...(init?.headers as Record<string, string>) },
      body: typeof init?.body === "string" ? init.body : "",
    });
    const answer = answers.shift();
    if (answer === undefined) return Promise.reject(new Error("no answer prepared"));
    if (answer instanceof Error) return Promise.reject(answer);
    return Promise.resolve(
      new Response(answer.body, {
        status: answer.status,
        ...(answer.statusText !== undefined ? { statusText: answer.statusText } : {}),
      }),
    );
  });
  return { fetch: fetch as unknown as typeof globalThis.fetch, calls };
}
