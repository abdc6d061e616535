// Evaluators of a document's calculations. The view's evaluator is a
// dedicated worker built from calculationScope.ts, locked down before any
// calculation is compiled; the in-process one runs the same handler on a
// message pair without the worker's isolation, for tests only.

import { parse } from "acorn";
// The parser's own module text, for the worker: its declarations become the
// worker's, so the handler there parses with the same `parse`.
import parserModule from "acorn?raw";
import {
  installCalculationHandler,
  lockDownScope,
  moduleLoadRefusal,
  type CalculationReply,
  type CalculationRequest,
  type CalculationScope,
} from "./calculationScope.ts";

export interface CompileError {
  index: number;
  error: string;
}

export interface CalculationRun {
  /** The merged result of every calculation that returned a plain object. */
  result: Record<string, unknown>;
  /** One text per calculation that threw. */
  errors: string[];
}

/** Compiles and runs one document's calculations; replies come in request order. */
export interface CalculationEvaluator {
  /** Replaces the compiled calculations; resolves with those that failed to compile. */
  compile: (sources: string[]) => Promise<CompileError[]>;
  /** Runs the calculations on a copy of the record. */
  run: (record: unknown) => Promise<CalculationRun>;
  dispose: () => void;
}

/** Longest a run may take before the worker is replaced and the run fails. */
export const RUN_TIMEOUT_MS = 5000;

interface Port {
  send: (message: CalculationRequest) => void;
  close: () => void;
}

/**
 * An evaluator over a message port. Replies are matched to requests in
 * order (the handler answers each message before the next).
 */
function evaluatorOver(
  open: (receive: (reply: CalculationReply) => void, fail: (error: unknown) => void) => Port,
): CalculationEvaluator {
  let nextId = 0;
  let sources: string[] = [];
  const compiles: ((errors: CompileError[]) => void)[] = [];
  const runs = new Map<
    number,
    { resolve: (run: CalculationRun) => void; reject: (error: unknown) => void }
  >();
  let port: Port | null = null;

  const failAll = (error: unknown) => {
    for (const pending of runs.values()) pending.reject(error);
    runs.clear();
    for (const resolve of compiles.splice(0)) resolve([]);
  };
  let opened = false;
  const connect = (): Port => {
    if (port) return port;
    const replacing = opened;
    opened = true;
    port = open(
      (reply) => {
        if (reply.type === "compiled") compiles.shift()?.(reply.errors);
        else {
          runs.get(reply.id)?.resolve({ result: reply.result, errors: reply.errors });
          runs.delete(reply.id);
        }
      },
      (error) => {
        port?.close();
        port = null;
        failAll(error);
      },
    );
    // A replaced port needs the calculations again before its first run.
    if (replacing && sources.length > 0) {
      compiles.push(() => undefined);
      port.send({ type: "compile", sources });
    }
    return port;
  };

  return {
    compile(given) {
      sources = [...given];
      return new Promise((resolve) => {
        compiles.push(resolve);
        connect().send({ type: "compile", sources });
      });
    },
    run(record) {
      nextId += 1;
      const id = nextId;
      return new Promise((resolve, reject) => {
        runs.set(id, { resolve, reject });
        const target = connect();
        try {
          target.send({ type: "run", id, record });
        } catch (error) {
          runs.delete(id);
          reject(error instanceof Error ? error : new Error(String(error)));
        }
      });
    },
    dispose() {
      port?.close();
      port = null;
      failAll(new Error("the evaluator was closed"));
    },
  };
}

/** Runs the handler in this context: for tests, where no worker exists. */
export function createInProcessEvaluator(): CalculationEvaluator {
  return evaluatorOver((receive) => {
    let listener: ((event: { data: CalculationRequest }) => void) | null = null;
    const scope: CalculationScope = {
      postMessage: (reply) => {
        receive(structuredClone(reply));
      },
      addEventListener: (_type, given) => {
        listener = given;
      },
    };
    installCalculationHandler(scope, (body) => moduleLoadRefusal(body, parse));
    return {
      send: (message) => {
        listener?.({ data: structuredClone(message) });
      },
      close: () => {
        listener = null;
      },
    };
  });
}

/** The parser's module as a classic script: its one export list taken off. */
function parserScript(): string {
  const script = parserModule.replace(/^export \{[^}]*\};?$/m, "");
  if (/^(export|import)\s/m.test(script)) throw new Error("the parser is not one plain module");
  return script;
}

/**
 * The worker's whole source: the parser, then install the handler (which
 * keeps the compiler for itself and refuses module loads by the parser's
 * syntax tree), then lock the scope down. Messages are only handled once the
 * whole script has run, so no calculation sees the scope before.
 */
export function workerSource(): string {
  return `"use strict";\n${parserScript()}\n;(${installCalculationHandler.toString()})(self, (body) => (${moduleLoadRefusal.toString()})(body, parse));\n(${lockDownScope.toString()})(self);\n`;
}

/**
 * The isolated evaluator: a dedicated worker made from a script blob. A run
 * that does not answer within RUN_TIMEOUT_MS (a calculation that never
 * ends) fails, and the next request starts a fresh worker, compiled again.
 */
export function createWorkerEvaluator(timeoutMs = RUN_TIMEOUT_MS): CalculationEvaluator {
  const url = URL.createObjectURL(new Blob([workerSource()], { type: "text/javascript" }));
  const evaluator = evaluatorOver((receive, fail) => {
    const worker = new Worker(url);
    let timer: ReturnType<typeof setTimeout> | null = null;
    let waiting = 0;
    const settle = () => {
      waiting -= 1;
      if (timer !== null) clearTimeout(timer);
      timer = waiting > 0 ? setTimeout(onTimeout, timeoutMs) : null;
    };
    function onTimeout() {
      worker.terminate();
      fail(new Error(`a calculation ran longer than ${timeoutMs} ms`));
    }
    worker.addEventListener("message", (event: MessageEvent<CalculationReply>) => {
      if (event.data.type === "result") settle();
      receive(event.data);
    });
    worker.addEventListener("error", (event) => {
      event.preventDefault();
      worker.terminate();
      fail(new Error(event.message || "the calculation worker failed"));
    });
    return {
      send: (message) => {
        if (message.type === "run") {
          waiting += 1;
          timer ??= setTimeout(onTimeout, timeoutMs);
        }
        worker.postMessage(message);
      },
      close: () => {
        if (timer !== null) clearTimeout(timer);
        worker.terminate();
      },
    };
  });
  return {
    ...evaluator,
    dispose() {
      evaluator.dispose();
      URL.revokeObjectURL(url);
    },
  };
}
