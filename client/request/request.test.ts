import { describe, expect, it, vi } from "vitest";
import { createClientStorage, memoryStore } from "../storage/index.ts";
import { fakeFetch, json, type Answer } from "../testing/fakeFetch.ts";
import {
  isUnreachable,
  makePostFetch,
  postJson,
  RequestError,
  requestConfig,
  UNREACHABLE_MESSAGE,
} from "./request.ts";

const SIGNED_IN = {
  systemEnv: "demo",
  demoClientApi: "https://org.example.com/",
  demoAccessToken: "tok",
};

function setup(answers: Answer[], initial: Record<string, string> = SIGNED_IN) {
  const store = memoryStore(initial);
  const storage = createClientStorage(() => store);
  const { fetch, calls } = fakeFetch(...answers);
  const showToast = vi.fn();
  const reload = vi.fn();
  const postFetch = makePostFetch("vantle", { showToast, storage, fetch, reload });
  return { store, storage, fetch, calls, showToast, reload, postFetch };
}

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("the call succeeded");
}

describe("requestConfig", () => {
  it("reads storage afresh on every call and merges the extra fields", () => {
    const { store, storage } = setup([]);
    expect(requestConfig({ request_os: "mesra" }, storage)).toEqual({
      clientApi: "https://org.example.com/",
      accessToken: "tok",
      env: "demo",
      request_os: "mesra",
    });
    store.removeItem("demoAccessToken");
    expect(requestConfig({}, storage).accessToken).toBeNull();
  });

  it("uses main when no environment is stored", () => {
    const { storage } = setup([], {});
    expect(requestConfig({}, storage)).toEqual({ clientApi: null, accessToken: null, env: "main" });
  });
});

describe("postJson", () => {
  const config = {
    clientApi: "https://org.example.com/",
    accessToken: "tok",
    env: "main" as const,
  };

  it.each([
    ["mesra", { "X-Request-OS": "mesra" }],
    ["", {}],
    [undefined, {}],
  ])("with surface %j sends the token, JSON type and %j", async (surface, extra) => {
    const { fetch, calls } = fakeFetch(json(200, { rows: [] }));
    const answer = await postJson(
      "api/getLookup",
      { page: 2 },
      surface === undefined ? config : { ...config, request_os: surface },
      fetch,
    );
    expect(answer).toEqual({ rows: [] });
    expect(calls[0]).toEqual({
      url: "https://org.example.com/api/getLookup",
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: "Bearer tok", ...extra },
      body: '{"page":2}',
    });
  });

  it("sends {} when the body is left out", async () => {
    const { fetch, calls } = fakeFetch(json(200, {}));
    await postJson("api/ping", undefined, config, fetch);
    expect(calls[0]?.body).toBe("{}");
  });

  it.each<[string, Answer, string, number]>([
    ["a 500 with an error text", json(500, { error: "Lookup failed" }), "Lookup failed", 500],
    [
      "a 502 with an HTML body",
      { status: 502, statusText: "Bad Gateway", body: "<html/>" },
      "Bad Gateway",
      502,
    ],
    ["a 404 with an empty body and no reason phrase", { status: 404, body: "" }, "Not Found", 404],
    ["a 400 with a JSON list", json(400, ["x"], "Bad Request"), "Bad Request", 400],
  ])("fails %s with a request error", async (_case, answer, message, status) => {
    const { fetch } = fakeFetch(answer);
    const error = await failure(postJson("api/x", {}, config, fetch));
    expect(error).toBeInstanceOf(RequestError);
    expect(error).toMatchObject({ message, status, unreachable: false });
  });

  it("keeps a failure answer's JSON for the caller (a conflict's details)", async () => {
    const body = { error: "Changed meanwhile", conflicts: [{ field: "a" }], current: { a: 2 } };
    const { fetch } = fakeFetch(json(409, body));
    const error = await failure(postJson("api/crudEdit", {}, config, fetch));
    expect(error).toMatchObject({ status: 409, answer: body });
  });

  it("fails a non-JSON success with the parse error, without status", async () => {
    const { fetch } = fakeFetch({ status: 200, body: "<html>proxy login</html>" });
    const error = await failure(postJson("api/x", {}, config, fetch));
    expect(error).toBeInstanceOf(SyntaxError);
    expect(error).not.toHaveProperty("status");
  });

  it("fails without sending when no server address is set", async () => {
    const { fetch, calls } = fakeFetch();
    const error = await failure(postJson("api/x", {}, { ...config, clientApi: null }, fetch));
    expect(error).toMatchObject({ status: undefined });
    expect(calls).toHaveLength(0);
  });
});

describe("postFetch", () => {
  it("sends the surface header and answers the parsed JSON", async () => {
    const { postFetch, calls, showToast } = setup([json(200, { ok: 1 })]);
    expect(await postFetch("api/userConfig")).toEqual({ ok: 1 });
    expect(calls[0]?.headers["X-Request-OS"]).toBe("vantle");
    expect(calls[0]?.body).toBe("{}");
    expect(showToast).not.toHaveBeenCalled();
  });

  it.each([401, 403])(
    "on %i removes the token, reloads and shows the error toast",
    async (status) => {
      const { postFetch, store, showToast, reload } = setup([
        json(status, { error: "Session expired" }),
      ]);
      const error = await failure(postFetch("api/x", { a: 1 }));
      expect(error).toMatchObject({ message: "Session expired", status });
      expect(store.entries()).toEqual({
        systemEnv: "demo",
        demoClientApi: "https://org.example.com/",
      });
      expect(reload).toHaveBeenCalledOnce();
      expect(showToast).toHaveBeenCalledWith("Session expired", "error");
    },
  );

  it("on a 500 shows the toast, passes the error on and keeps the token", async () => {
    const { postFetch, store, showToast, reload } = setup([json(500, { error: "Boom" })]);
    const error = await failure(postFetch("api/x"));
    expect(error).toMatchObject({ message: "Boom", status: 500 });
    expect(showToast).toHaveBeenCalledWith("Boom", "error");
    expect(reload).not.toHaveBeenCalled();
    expect(store.entries().demoAccessToken).toBe("tok");
  });

  it("on a network failure says the changes are kept and passes an unreachable error on", async () => {
    const { postFetch, showToast, reload, store } = setup([new TypeError("Load failed")]);
    const error = await failure(postFetch("api/crudEdit"));
    expect(error).toBeInstanceOf(RequestError);
    expect(error).toMatchObject({ unreachable: true, status: undefined });
    expect(isUnreachable(error)).toBe(true);
    expect(showToast).toHaveBeenCalledWith(UNREACHABLE_MESSAGE, "error");
    expect(UNREACHABLE_MESSAGE).toBe(
      "Cannot reach the server: your changes are kept, save again when it is back",
    );
    expect(reload).not.toHaveBeenCalled();
    expect(store.entries().demoAccessToken).toBe("tok");
  });

  it("reads the token afresh for each call", async () => {
    const { postFetch, store, calls } = setup([json(200, {}), json(200, {})]);
    await postFetch("api/a");
    store.setItem("demoAccessToken", "renewed");
    await postFetch("api/b");
    expect(calls.map((c) => c.headers.Authorization)).toEqual(["Bearer tok", "Bearer renewed"]);
  });
});
