// The view's upload engine: made when the view mounts, disposed when it goes.

import { useEffect, useState, useSyncExternalStore } from "react";
import { browserEngineDeps } from "./browserDeps.ts";
import { createUploadEngine, type UploadEngine } from "./engine.ts";
import type { IntakeFile } from "./pathFiles.ts";
import type { UploadRow } from "./rows.ts";

export function useUploadEngine(): UploadEngine<IntakeFile> {
  const [engine] = useState(() => createUploadEngine(browserEngineDeps()));
  useEffect(
    () => () => {
      engine.dispose();
    },
    [engine],
  );
  return engine;
}

export function useUploadRows(engine: UploadEngine<IntakeFile>): readonly UploadRow[] {
  return useSyncExternalStore(engine.subscribe, engine.rows);
}
