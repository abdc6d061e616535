import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { startServer, type RunningServer, type ServerOptions } from "../server";
import { DEFAULT_DEMO_EMAIL, DEFAULT_DEMO_PASSWORD } from "../settings";

export interface Reply {
  status: number;
  headers: Headers;
  /** The answer parsed as JSON, or undefined when it is not JSON. */
  body: any;
}

export interface PostOptions {
  token?: string;
  headers?: Record<string, string>;
  /** Sent as is instead of the JSON text of the body. */
  raw?: string;
  method?: string;
}

export interface TestServer extends RunningServer {
  dataDir: string;
  post(apiPath: string, body?: unknown, options?: PostOptions): Promise<Reply>;
  /** Signs in (the demo account by default) and returns the access token. */
  signIn(email?: string, password?: string): Promise<string>;
  /** Closes the server; removes the data directory unless `keepData`. */
  close(): Promise<void>;
}

/** Server settings a test may choose; the port and data directory are the harness's. */
export type TestServerOptions = Omit<ServerOptions, "port" | "dataDir">;

/**
 * Starts a real server on a free port with a fresh data directory (or the
 * given one, to test restarts).
 */
export async function startTestServer(
  dataDir?: string,
  keepData = false,
  options: TestServerOptions = {},
): Promise<TestServer> {
  const dir = dataDir ?? (await mkdtemp(path.join(tmpdir(), "vantle-demo-test-")));
  const server = await startServer({ log: () => {}, ...options, port: 0, dataDir: dir });

  const post = async (
    apiPath: string,
    body: unknown = {},
    options: PostOptions = {},
  ): Promise<Reply> => {
    const headers: Record<string, string> = {
      "Content-Type": "application/json",
      ...options.headers,
    };
    if (options.token !== undefined) headers.Authorization = `Bearer ${options.token}`;
    const response = await fetch(server.url + apiPath, {
      method: options.method ?? "POST",
      headers,
      body: options.method === "GET" ? undefined : (options.raw ?? JSON.stringify(body)),
    });
    const text = await response.text();
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = undefined;
    }
    return { status: response.status, headers: response.headers, body: parsed };
  };

  return {
    ...server,
    dataDir: dir,
    post,
    signIn: async (email = DEFAULT_DEMO_EMAIL, password = DEFAULT_DEMO_PASSWORD) => {
      const reply = await post("api/auth", { email, password });
      if (reply.status !== 200) throw new Error(`sign-in failed: ${JSON.stringify(reply.body)}`);
      return reply.body.accessToken as string;
    },
    close: async () => {
      await server.close();
      if (!keepData) await rm(dir, { recursive: true, force: true });
    },
  };
}
