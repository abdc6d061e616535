// The code that runs inside the calculation evaluator. A document's
// calculations are function texts the server sends; they are compiled and run
// in a dedicated worker, never in the page, so they reach nothing of the
// client (storage, requests, host commands, other windows).
//
// Both functions here are turned into the worker's source text with
// Function.prototype.toString, so each must stand alone: no imports, no
// outer names, nothing but its own locals and the scope it is given.

/** Messages to the evaluator. */
export type CalculationRequest =
  { type: "compile"; sources: string[] } | { type: "run"; id: number; record: unknown };

/** The options `moduleLoadRefusal` parses with (a subset of the parser's). */
export interface ParseOptions {
  ecmaVersion: "latest";
  sourceType: "script";
  allowReturnOutsideFunction: boolean;
  allowImportExportEverywhere: boolean;
}

/** Messages from the evaluator. */
export type CalculationReply =
  | { type: "compiled"; errors: { index: number; error: string }[] }
  | { type: "result"; id: number; result: Record<string, unknown>; errors: string[] };

export interface CalculationScope {
  postMessage: (message: CalculationReply) => void;
  addEventListener: (
    type: "message",
    listener: (event: { data: CalculationRequest }) => void,
  ) => void;
}

/**
 * Removes what a calculation could use to reach beyond its record: network,
 * storage, script loading, other workers and channels, timers (which take
 * code as text) and every way of compiling code at run time (`eval` and the
 * function constructors), which could otherwise load a module. Walks the
 * scope's prototype chain, since the worker's globals live on its
 * prototypes. Runs after the handler is installed, which keeps its own
 * compiler.
 */
export function lockDownScope(scope: object): void {
  const deny = function denied(): never {
    throw new EvalError("calculations cannot compile code");
  };
  const own = scope as { Function?: unknown };
  if (typeof own.Function === "function") {
    const constructorOf = (made: unknown) =>
      (Object.getPrototypeOf(made) as { constructor: unknown }).constructor;
    const constructors = [
      own.Function,
      constructorOf(async function () {
        // only its constructor is used
      }),
      constructorOf(function* () {
        // only its constructor is used
      }),
      constructorOf(async function* () {
        // only its constructor is used
      }),
    ];
    for (const made of constructors) {
      const proto = (made as { prototype?: object }).prototype;
      if (!proto) continue;
      try {
        Object.defineProperty(proto, "constructor", {
          value: deny,
          writable: false,
          configurable: false,
        });
      } catch {
        // Left as it is; the global names below still go.
      }
    }
  }
  const names = [
    "eval",
    "Function",
    "setTimeout",
    "setInterval",
    "fetch",
    "XMLHttpRequest",
    "WebSocket",
    "WebTransport",
    "EventSource",
    "importScripts",
    "indexedDB",
    "caches",
    "BroadcastChannel",
    "MessageChannel",
    "Worker",
    "SharedWorker",
    "Request",
    "navigator",
    "location",
    "RTCPeerConnection",
    "FileReaderSync",
  ];
  for (const name of names) {
    for (
      let holder: object | null = scope;
      holder !== null;
      holder = Object.getPrototypeOf(holder) as object | null
    ) {
      if (!Object.prototype.hasOwnProperty.call(holder, name)) continue;
      try {
        Object.defineProperty(holder, name, {
          value: undefined,
          writable: false,
          configurable: false,
        });
      } catch {
        try {
          Reflect.deleteProperty(holder, name);
        } catch {
          // A property that can be neither replaced nor removed stays; the
          // rest of the list still goes.
        }
      }
    }
  }
}

/**
 * Answers the evaluator's messages on `scope`: `compile` turns each text into
 * a strict-mode function (reporting the ones that fail, and refusing those
 * `refuse` names a reason for), `run` calls the
 * compiled functions in order on the record and merges each plain object
 * they return into one result, later ones winning; a calculation that throws
 * is reported and skipped.
 */
export function installCalculationHandler(
  scope: CalculationScope,
  refuse: (body: string) => string | null,
): void {
  const post = scope.postMessage.bind(scope);
  // Kept before the scope is locked down, which takes the global one away.
  const makeFunction = Function;
  let compiled: ((record: unknown) => unknown)[] = [];
  const describe = (error: unknown): string =>
    error instanceof Error ? `${error.name}: ${error.message}` : String(error);

  scope.addEventListener("message", (event) => {
    const message = event.data;
    if (message.type === "compile") {
      const errors: { index: number; error: string }[] = [];
      compiled = [];
      message.sources.forEach((source, index) => {
        try {
          const body = `"use strict"; return (${source}\n);`;
          // A module load is a request: the very text compiled below is parsed first.
          const refused = refuse(body);
          if (refused !== null) throw new SyntaxError(refused);
          // The evaluator exists to compile server calculations, inside this worker only.
          const factory = new makeFunction(body) as () => unknown;
          const made = factory();
          if (typeof made !== "function") throw new TypeError("the calculation is not a function");
          compiled.push(made as (record: unknown) => unknown);
        } catch (error) {
          errors.push({ index, error: describe(error) });
        }
      });
      post({ type: "compiled", errors });
      return;
    }
    const result: Record<string, unknown> = {};
    const errors: string[] = [];
    for (const calculation of compiled) {
      try {
        const out = calculation(message.record);
        if (typeof out === "object" && out !== null && !Array.isArray(out))
          Object.assign(result, out);
      } catch (error) {
        errors.push(describe(error));
      }
    }
    let plain: Record<string, unknown>;
    try {
      // Only plain data goes back, as the workspace's deep copy would keep it.
      plain = JSON.parse(JSON.stringify(result)) as Record<string, unknown>;
    } catch (error) {
      errors.push(describe(error));
      plain = {};
    }
    post({ type: "result", id: message.id, result: plain, errors });
  });
}

/**
 * Why a calculation's function body may not be compiled, or null when it
 * may: a body that does not parse is refused with the parser's message, and
 * one whose syntax tree loads a module (`import(…)`, `import.meta`, an import
 * or export statement) is refused. The word `import` anywhere else (a
 * property `doc.import`, a text, a comment) is fine. `parse` is the
 * JavaScript parser's (acorn's `parse`); the function stands alone like the
 * two above, as it also runs inside the evaluator.
 */
export function moduleLoadRefusal(
  body: string,
  parse: (text: string, options: ParseOptions) => unknown,
): string | null {
  let tree: unknown;
  try {
    tree = parse(body, {
      ecmaVersion: "latest",
      sourceType: "script",
      allowReturnOutsideFunction: true,
      // Lets `import.meta` and import statements parse, so the walk below
      // refuses them rather than a parser message.
      allowImportExportEverywhere: true,
    });
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
  const loads = new Set([
    "ImportExpression",
    "ImportDeclaration",
    "ExportNamedDeclaration",
    "ExportDefaultDeclaration",
    "ExportAllDeclaration",
  ]);
  const pending: unknown[] = [tree];
  while (pending.length > 0) {
    const value = pending.pop();
    if (typeof value !== "object" || value === null) continue;
    if (Array.isArray(value)) {
      pending.push(...(value as unknown[]));
      continue;
    }
    const node = value as { type?: unknown; meta?: { name?: unknown } };
    if (typeof node.type === "string") {
      if (loads.has(node.type)) return "calculations cannot load modules";
      if (node.type === "MetaProperty" && node.meta?.name === "import")
        return "calculations cannot load modules";
    }
    for (const child of Object.values(value)) pending.push(child);
  }
  return null;
}
