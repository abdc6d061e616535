import { describe, expect, it, vi } from "vitest";
import {
  actionFlightOf,
  createActionRoutine,
  FETCH_ID_ERROR,
  type ActionRoutineDeps,
} from "./actions.ts";
import type { DocRecord } from "./types.ts";

/** A request that answers when the test says. */
function pending() {
  let answer: (value: unknown) => void = () => undefined;
  let fail: (error: unknown) => void = () => undefined;
  const promise = new Promise<unknown>((resolve, reject) => {
    answer = resolve;
    fail = reject;
  });
  return { promise, answer, fail };
}

function setup(record: DocRecord | null = { _id: "c1", company_name: "Acme", inactive: false }) {
  let data = record;
  const requests: { path: string; body: unknown; reply: ReturnType<typeof pending> }[] = [];
  const deps = {
    getData: () => data,
    updateField: vi.fn((name: string, value: unknown) => {
      data = { ...data, [name]: value };
    }),
    postFetch: vi.fn((path: string, body?: unknown) => {
      const reply = pending();
      requests.push({ path, body, reply });
      return reply.promise;
    }),
    openBox: vi.fn(),
    log: vi.fn(),
    flight: actionFlightOf({}),
  } satisfies ActionRoutineDeps;
  const settle = () => new Promise((done) => setTimeout(done, 0));
  return { deps, requests, settle, data: () => data };
}

describe("the action routine", () => {
  it.each([
    [false, true],
    [true, false],
    [undefined, true],
    ["yes", false],
  ])("toggles inactive %s to %s as a field edit", (inactive, next) => {
    const t = setup({ _id: "c1", inactive });
    createActionRoutine(t.deps).run({ type: "toggle_inactive" });
    expect(t.deps.updateField).toHaveBeenCalledWith("inactive", next);
  });

  it("posts the resolved template and opens the answer with it as extra fields", async () => {
    const t = setup();
    const routine = createActionRoutine(t.deps);
    routine.run({
      type: "fetch_id",
      entity: "contact",
      defaults: { contact_company: "$_id", note: "x" },
    });
    expect(t.requests).toHaveLength(1);
    const [request] = t.requests;
    const document = { contact_company: "c1", note: "x" };
    expect(request).toMatchObject({
      path: "api/crudFetchId",
      body: { document, entity: "contact" },
    });
    request?.reply.answer({ document_id: "n1" });
    await t.settle();
    expect(t.deps.openBox).toHaveBeenCalledWith("contact", "n1", { extra: document });
  });

  it("gives the rows of a copied list no ids of the original", () => {
    const t = setup({ _id: "o1", order_lines: [{ _id: "l1", line_sku: "A" }, { line_sku: "B" }] });
    createActionRoutine(t.deps).run({
      type: "fetch_id",
      entity: "order",
      defaults: { order_lines: "$order_lines" },
    });
    const body = t.requests[0]?.body as { document: { order_lines: Record<string, unknown>[] } };
    const lines = body.document.order_lines;
    expect(lines.map((line) => line.line_sku)).toEqual(["A", "B"]);
    for (const line of lines) {
      expect(line).not.toHaveProperty("_id");
      expect(line._tempId).toEqual(expect.any(String));
    }
  });

  it("runs one fetch_id at a time per workspace, and again once the first has ended", async () => {
    const t = setup();
    const first = createActionRoutine(t.deps);
    // Another window of the same workspace shares the flag.
    const second = createActionRoutine({ ...t.deps });
    const action = { type: "fetch_id", entity: "contact", defaults: {} } as const;
    first.run(action);
    first.run(action);
    second.run(action);
    expect(t.requests).toHaveLength(1);
    t.requests[0]?.reply.answer({ document_id: "n1" });
    await t.settle();
    first.run(action);
    expect(t.requests).toHaveLength(2);
  });

  it("keeps flights of different workspaces apart", () => {
    const t = setup();
    const action = { type: "fetch_id", entity: "contact", defaults: {} } as const;
    createActionRoutine(t.deps).run(action);
    createActionRoutine({ ...t.deps, flight: actionFlightOf({}) }).run(action);
    expect(t.requests).toHaveLength(2);
  });

  it.each([
    [
      "a failure",
      (reply: ReturnType<typeof pending>) => {
        reply.fail(new Error("offline"));
      },
    ],
    [
      "an answer without an id",
      (reply: ReturnType<typeof pending>) => {
        reply.answer({});
      },
    ],
  ])("clears the flag after %s and opens nothing", async (_name, end) => {
    const t = setup();
    const routine = createActionRoutine(t.deps);
    routine.run({ type: "fetch_id", entity: "contact", defaults: {} });
    const [request] = t.requests;
    if (request) end(request.reply);
    await t.settle();
    expect(t.deps.flight.running).toBe(false);
    expect(t.deps.openBox).not.toHaveBeenCalled();
  });

  it("logs a failed request with its prefix", async () => {
    const t = setup();
    createActionRoutine(t.deps).run({ type: "fetch_id", entity: "contact", defaults: {} });
    const error = new Error("offline");
    t.requests[0]?.reply.fail(error);
    await t.settle();
    expect(t.deps.log).toHaveBeenCalledWith(FETCH_ID_ERROR, error);
  });

  it("opens nothing for an answer that arrives after the window closed, and frees the flag", async () => {
    const t = setup();
    const routine = createActionRoutine(t.deps);
    routine.run({ type: "fetch_id", entity: "contact", defaults: {} });
    routine.dispose();
    t.requests[0]?.reply.answer({ document_id: "n1" });
    await t.settle();
    expect(t.deps.openBox).not.toHaveBeenCalled();
    expect(t.deps.flight.running).toBe(false);
    routine.run({ type: "toggle_inactive" });
    expect(t.deps.updateField).not.toHaveBeenCalled();
  });
});
