// Running a document's calculations: compiling the schema's calculation
// texts in the evaluator, running them after each change of the record, and
// applying a result only while it still changes something. Runs answer
// asynchronously, so a result for a record that is no longer the latest is
// dropped.

import type { DiagnosticLog } from "../config/configStore.ts";
import { deepDifferent } from "../workspace/difference.ts";
import type { DocRecord } from "../workspace/types.ts";
import type { CalculationEvaluator } from "./evaluator.ts";

export const COMPILE_ERROR = "workspace calculation compile error:";
export const RUN_ERROR = "workspace calculation error:";

/** Whether merging `result` into `record` would change any field. */
export function resultChanges(result: Record<string, unknown>, record: DocRecord): boolean {
  return Object.keys(result).some((key) => deepDifferent([result[key]], [record[key]]));
}

export interface CalculationRunnerDeps {
  evaluator: CalculationEvaluator;
  log: DiagnosticLog;
  /** The record as the workspace holds it now. */
  latest: () => DocRecord | null;
  /** Merges the result into the latest record. */
  apply: (result: Record<string, unknown>) => void;
}

export interface CalculationRunner {
  /** Compiles the texts, replacing the earlier ones. */
  setSources: (sources: string[]) => void;
  /** Runs the calculations on the record; no-op without any. */
  run: (record: DocRecord) => void;
  dispose: () => void;
}

export function createCalculationRunner({
  evaluator,
  log,
  latest,
  apply,
}: CalculationRunnerDeps): CalculationRunner {
  let count = 0;
  let sequence = 0;
  let disposed = false;

  return {
    setSources(sources) {
      count = sources.length;
      sequence += 1;
      if (count === 0) return;
      void evaluator.compile(sources).then((errors) => {
        if (disposed) return;
        for (const { error } of errors) log(COMPILE_ERROR, error);
      });
    },
    run(record) {
      if (count === 0 || disposed) return;
      sequence += 1;
      const own = sequence;
      evaluator.run(record).then(
        ({ result, errors }) => {
          if (disposed) return;
          for (const error of errors) log(RUN_ERROR, error);
          if (own !== sequence) return;
          if (Object.keys(result).length === 0 || !resultChanges(result, record)) return;
          const now = latest();
          if (now !== null && resultChanges(result, now)) apply(result);
        },
        (error: unknown) => {
          if (!disposed) log(RUN_ERROR, error);
        },
      );
    },
    dispose() {
      disposed = true;
      evaluator.dispose();
    },
  };
}
