import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CalculationReply, CalculationRequest } from "./calculationScope.ts";
import { createWorkerEvaluator } from "./evaluator.ts";

/** A stand-in worker that records what it is sent and answers when told. */
class FakeWorker {
  static made: FakeWorker[] = [];
  sent: CalculationRequest[] = [];
  terminated = false;
  private listeners: Record<string, ((event: unknown) => void)[]> = {};
  constructor(readonly url: string) {
    FakeWorker.made.push(this);
  }
  addEventListener(type: string, listener: (event: unknown) => void) {
    (this.listeners[type] ??= []).push(listener);
  }
  postMessage(message: CalculationRequest) {
    this.sent.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: CalculationReply) {
    for (const listener of this.listeners.message ?? []) listener({ data });
  }
}

let revoke: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  FakeWorker.made = [];
  vi.useFakeTimers();
  vi.stubGlobal("Worker", FakeWorker);
  vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:calc");
  revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("the worker evaluator", () => {
  it("fails a run that never answers and starts a fresh worker, compiled again, for the next", async () => {
    const evaluator = createWorkerEvaluator(1000);
    const compiled = evaluator.compile(["(doc) => ({})"]);
    const [first] = FakeWorker.made;
    first?.reply({ type: "compiled", errors: [] });
    await expect(compiled).resolves.toEqual([]);

    const stuck = evaluator.run({ a: 1 });
    vi.advanceTimersByTime(1000);
    await expect(stuck).rejects.toThrow("longer than 1000 ms");
    expect(first?.terminated).toBe(true);

    const next = evaluator.run({ a: 2 });
    const second = FakeWorker.made[1];
    expect(second?.sent.map((message) => message.type)).toEqual(["compile", "run"]);
    second?.reply({ type: "compiled", errors: [] });
    second?.reply({ type: "result", id: 2, result: { b: 1 }, errors: [] });
    await expect(next).resolves.toEqual({ result: { b: 1 }, errors: [] });
  });

  it("answers runs that finish in time and closes its worker when disposed", async () => {
    const evaluator = createWorkerEvaluator(1000);
    const run = evaluator.run({});
    vi.advanceTimersByTime(900);
    FakeWorker.made[0]?.reply({ type: "result", id: 1, result: {}, errors: [] });
    await expect(run).resolves.toEqual({ result: {}, errors: [] });
    vi.advanceTimersByTime(5000);
    expect(FakeWorker.made).toHaveLength(1);
    evaluator.dispose();
    expect(FakeWorker.made[0]?.terminated).toBe(true);
    expect(revoke).toHaveBeenCalledWith("blob:calc");
  });
});
