// Push targets for tests of the dispatch.

import { vi } from "vitest";
import type { ConfigStore } from "../../records/config/configStore.ts";
import type { FlaggedDocs } from "../../records/config/types.ts";
import type { PushTargets } from "./dispatch.ts";

/** Push targets that record what reaches them; the flagged set is kept like the store keeps it. */
export function recordingTargets() {
  let flagged: FlaggedDocs = {};
  const raised: [string, unknown][] = [];
  const config = {
    setLinkCount: vi.fn(),
    setReminderCount: vi.fn(),
    setFlagCount: vi.fn(),
    setLockedDocs: vi.fn(),
    setFlaggedDocs: vi.fn((next: FlaggedDocs | ((previous: FlaggedDocs) => FlaggedDocs)) => {
      flagged = typeof next === "function" ? next(flagged) : next;
    }),
    socketUpdateTableRow: vi.fn(),
  } satisfies PushTargets["config"] & Partial<ConfigStore>;
  const targets = {
    config,
    applyWorkspacePatch: vi.fn(),
    applyWorkspacePrepend: vi.fn(),
    notifyPatch: vi.fn(),
    shellBridge: {} as PushTargets["shellBridge"],
    raise: (name: string, detail: unknown) => {
      raised.push([name, detail]);
    },
  } satisfies PushTargets;
  return { targets, raised, flagged: () => flagged };
}
