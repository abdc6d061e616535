import { describe, expect, it, vi } from "vitest";
import {
  COMPILE_ERROR,
  createCalculationRunner,
  resultChanges,
  RUN_ERROR,
} from "./calculations.ts";
import { lockDownScope } from "./calculationScope.ts";
import { createInProcessEvaluator, workerSource, type CalculationEvaluator } from "./evaluator.ts";
import type { DocRecord } from "../workspace/types.ts";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("result changes", () => {
  it.each([
    [{ a: 1 }, { a: 1 }, false],
    [{ a: 2 }, { a: 1 }, true],
    [{ list: [] }, {}, false],
    [{ name: "" }, {}, true],
    [{ nested: { x: [1, 2] } }, { nested: { x: [1, 2] } }, false],
    [{ nested: { x: [1, 3] } }, { nested: { x: [1, 2] } }, true],
  ])("%j against %j: %s", (result, record, changes) => {
    expect(resultChanges(result, record)).toBe(changes);
  });
});

function setup(sources: string[], evaluator: CalculationEvaluator = createInProcessEvaluator()) {
  let record: DocRecord = { qty: 2, price: 3 };
  const log = vi.fn();
  const apply = vi.fn((result: Record<string, unknown>) => {
    record = { ...record, ...result };
  });
  const runner = createCalculationRunner({ evaluator, log, latest: () => record, apply });
  runner.setSources(sources);
  return {
    runner,
    log,
    apply,
    get record() {
      return record;
    },
    set record(next: DocRecord) {
      record = next;
    },
  };
}

describe("the calculation runner", () => {
  const total = "function (doc) { return { total: doc.qty * doc.price }; }";

  it("merges the results in order, later calculations winning", async () => {
    const t = setup([
      total,
      "(doc) => ({ total: 100, note: 'x' })",
      "(doc) => [1]",
      "(doc) => undefined",
    ]);
    t.runner.run(t.record);
    await settle();
    expect(t.apply).toHaveBeenCalledWith({ total: 100, note: "x" });
  });

  it("applies nothing when the result equals the record", async () => {
    const t = setup(["(doc) => ({ qty: doc.qty, tags: [] })"]);
    t.runner.run(t.record);
    await settle();
    expect(t.apply).not.toHaveBeenCalled();
  });

  it("reaches a fixed point: its own change runs once more and stops", async () => {
    const t = setup([total]);
    t.runner.run(t.record);
    await settle();
    t.runner.run(t.record);
    await settle();
    expect(t.apply).toHaveBeenCalledTimes(1);
    expect(t.record.total).toBe(6);
  });

  it("drops a result for a record that is no longer the latest", async () => {
    const t = setup([total]);
    t.runner.run({ qty: 1, price: 1 });
    t.record = { qty: 5, price: 2 };
    t.runner.run(t.record);
    await settle();
    expect(t.apply).toHaveBeenCalledTimes(1);
    expect(t.apply).toHaveBeenCalledWith({ total: 10 });
  });

  it("applies nothing when the latest record already holds the result", async () => {
    const t = setup([total]);
    t.runner.run(t.record);
    t.record = { ...t.record, total: 6 };
    await settle();
    expect(t.apply).not.toHaveBeenCalled();
  });

  it("logs a calculation that does not compile and runs the others", async () => {
    const t = setup(["function (doc) { return {", total]);
    t.runner.run(t.record);
    await settle();
    expect(t.log).toHaveBeenCalledTimes(1);
    expect(t.log).toHaveBeenCalledWith(COMPILE_ERROR, expect.stringContaining("SyntaxError"));
    expect(t.apply).toHaveBeenCalledWith({ total: 6 });
  });

  it("logs a calculation that throws and keeps the others' results", async () => {
    const t = setup(["(doc) => doc.missing.field", total]);
    t.runner.run(t.record);
    await settle();
    expect(t.log).toHaveBeenCalledWith(RUN_ERROR, expect.stringContaining("TypeError"));
    expect(t.apply).toHaveBeenCalledWith({ total: 6 });
  });

  it("refuses a calculation that loads a module", async () => {
    const t = setup(["(doc) => { import('https://example.com/x.js'); return {}; }", total]);
    t.runner.run(t.record);
    await settle();
    expect(t.log).toHaveBeenCalledWith(
      COMPILE_ERROR,
      expect.stringContaining("cannot load modules"),
    );
    expect(t.apply).toHaveBeenCalledWith({ total: 6 });
  });

  it("runs calculations that only mention the word import", async () => {
    const t = setup([
      "(doc) => ({ fromProperty: doc.import ?? 'none' })",
      "(doc) => ({ note: 'import duty' }) // import('x')",
    ]);
    t.runner.run(t.record);
    await settle();
    expect(t.log).not.toHaveBeenCalled();
    expect(t.apply).toHaveBeenCalledWith({ fromProperty: "none", note: "import duty" });
  });

  it("refuses import.meta", async () => {
    const t = setup(["(doc) => ({ url: String(import.meta.url) })", total]);
    t.runner.run(t.record);
    await settle();
    expect(t.log).toHaveBeenCalledTimes(1);
    expect(t.log).toHaveBeenCalledWith(
      COMPILE_ERROR,
      expect.stringContaining("cannot load modules"),
    );
    expect(t.apply).toHaveBeenCalledWith({ total: 6 });
  });

  it("compiles in strict mode", async () => {
    const t = setup(["function (doc) { undeclared = 1; return { a: 1 }; }"]);
    t.runner.run(t.record);
    await settle();
    expect(t.log).toHaveBeenCalledWith(RUN_ERROR, expect.stringContaining("ReferenceError"));
    expect(t.apply).not.toHaveBeenCalled();
  });

  it("runs on a copy: a calculation changing its argument changes no record", async () => {
    const t = setup(["(doc) => { doc.qty = 99; return {}; }"]);
    const record = t.record;
    t.runner.run(record);
    await settle();
    expect(record.qty).toBe(2);
  });

  it("does nothing without calculations", async () => {
    const evaluator = createInProcessEvaluator();
    const run = vi.spyOn(evaluator, "run");
    const t = setup([], evaluator);
    t.runner.run(t.record);
    await settle();
    expect(run).not.toHaveBeenCalled();
  });

  it("logs a failed run and applies nothing", async () => {
    const evaluator: CalculationEvaluator = {
      compile: () => Promise.resolve([]),
      run: () => Promise.reject(new Error("a calculation ran longer than 5000 ms")),
      dispose: vi.fn(),
    };
    const t = setup([total], evaluator);
    t.runner.run(t.record);
    await settle();
    expect(t.log).toHaveBeenCalledWith(RUN_ERROR, expect.any(Error));
    t.runner.dispose();
    expect(evaluator.dispose).toHaveBeenCalled();
  });
});

describe("the evaluator's scope", () => {
  it("loses network, storage and script loading, also from its prototypes", () => {
    const proto = { fetch: () => "sent", importScripts: () => undefined, keep: 1 };
    const scope = Object.create(proto) as Record<string, unknown>;
    scope.indexedDB = {};
    scope.WebSocket = function WebSocket() {};
    lockDownScope(scope);
    for (const name of ["fetch", "importScripts", "indexedDB", "WebSocket"])
      expect(scope[name]).toBeUndefined();
    expect(scope.keep).toBe(1);
  });

  it("is one script that installs the handler and then locks the scope down", () => {
    const source = workerSource();
    expect(source.indexOf("addEventListener")).toBeLessThan(source.indexOf("importScripts"));
    // eslint-disable-next-line @typescript-eslint/no-implied-eval -- only parses the script
    expect(() => new Function(source)).not.toThrow();
  });
});
