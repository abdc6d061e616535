// The page of the drafts benchmark, injected into the app's own page (so the
// bridge and its draft commands are there): a record of 50 text fields in a
// workspace of a real workspace registry, drawn as 50 inputs that read the
// workspace's snapshot and write every key through updateField, as fields of
// a document do. With drafts on, the session's draft keeper follows the
// registry and writes through `drafts_write` to the host; with drafts off,
// nothing follows it. Each key is timed from its keydown to the first moment
// after the frame that shows it (an animation frame, then a message).

import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import { invoke } from "../../client/host/index.ts";
import { hostDraftStorage } from "../../client/storage/index.ts";
import { createDraftKeeper, inOrder, type DraftKeeper } from "../../records/workspace/drafts.ts";
import { createWorkspaceRegistry } from "../../records/workspace/registry.ts";
import type { Workspace } from "../../records/workspace/workspace.ts";

export const FIELDS = 50;

const RECORD_ID = "bench-record-1";

function makeRecord(): Record<string, unknown> {
  const record: Record<string, unknown> = {
    _id: RECORD_ID,
    document_title: "Benchmark record",
    document_revision: 1,
  };
  for (let i = 0; i < FIELDS; i += 1) record[`field_${i}`] = `Value of field ${i}`;
  return record;
}

function Field({ workspace, name }: { workspace: Workspace; name: string }) {
  const value = useSyncExternalStore(
    workspace.subscribe,
    () => workspace.getSnapshot().data?.[name] as string | undefined,
  );
  return (
    <label style={{ display: "flex", gap: 8, font: "13px sans-serif" }}>
      <span style={{ width: 90 }}>{name}</span>
      <input
        data-field={name}
        value={value ?? ""}
        onChange={(event) => {
          workspace.updateField(name, event.target.value);
        }}
      />
    </label>
  );
}

function Form({ workspace }: { workspace: Workspace }) {
  const names = Array.from({ length: FIELDS }, (_, i) => `field_${i}`);
  return (
    <div
      style={{
        display: "grid",
        gridTemplateColumns: "1fr 1fr",
        gap: 4,
        padding: 12,
        background: "white",
      }}
    >
      {names.map((name) => (
        <Field key={name} workspace={workspace} name={name} />
      ))}
    </div>
  );
}

const host = document.createElement("div");
host.id = "drafts-bench";
host.style.cssText = "position:fixed;inset:0;z-index:2147483647;overflow:auto;background:white";
document.body.appendChild(host);
const root = createRoot(host);

let samples: number[] = [];
let teardown: (() => void) | null = null;
let writes = 0;
let tasks: number[] = [];

document.addEventListener(
  "keydown",
  (event) => {
    const start = performance.now();
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        samples.push(performance.now() - start);
      };
      channel.port2.postMessage(null);
    });
    void event;
  },
  true,
);

const owner = { environment: "local", server: "http://127.0.0.1:1/", user: "bench-user" };

declare global {
  interface Window {
    __draftsBench?: {
      /** Shows a fresh record, with or without drafts; resolves once drawn. */
      open: (drafts: boolean) => Promise<void>;
      /** The key times since the last open, the drafts written and the keeper's task times. */
      results: () => { samples: number[]; writes: number; tasks: number[] };
      /** Resolves once `count` keys since the last open have been painted (or after 2 s). */
      painted: (count: number) => Promise<void>;
      close: () => Promise<void>;
    };
  }
}

window.__draftsBench = {
  async open(drafts) {
    // The keeper of the run before writes what it still holds as it goes.
    teardown?.();
    samples = [];
    writes = 0;
    tasks = [];
    const registry = createWorkspaceRegistry();
    const record = makeRecord();
    const workspace = registry.acquire("bench", RECORD_ID, () =>
      Promise.resolve({ ...record, box_config: {} }),
    );
    let keeper: DraftKeeper | null = null;
    if (drafts) {
      const storage = inOrder(hostDraftStorage(owner, invoke));
      keeper = createDraftKeeper({
        registry,
        storage: {
          ...storage,
          write: (id, text) => {
            writes += 1;
            return storage.write(id, text);
          },
        },
        timers: {
          // Times the keeper's timer task: the draft's whole cost on the page's thread.
          setTimeout: (callback, ms) =>
            globalThis.setTimeout(() => {
              const start = performance.now();
              callback();
              tasks.push(performance.now() - start);
            }, ms),
          clearTimeout: (handle) => {
            globalThis.clearTimeout(handle as ReturnType<typeof globalThis.setTimeout>);
          },
        },
      });
    }
    await new Promise<void>((done) => {
      const check = () => {
        if (workspace.getSnapshot().data !== null) done();
        else setTimeout(check, 5);
      };
      check();
    });
    root.render(<Form workspace={workspace} />);
    await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 50)));
    teardown = () => {
      keeper?.dispose();
      registry.dispose();
    };
  },
  results: () => ({ samples, writes, tasks }),
  painted(count) {
    const until = performance.now() + 2000;
    return new Promise((done) => {
      const check = () => {
        if (samples.length >= count || performance.now() > until) done();
        else setTimeout(check, 1);
      };
      check();
    });
  },
  async close() {
    teardown?.();
    teardown = null;
    root.render(null);
    await invoke("drafts_remove", { owner, id: RECORD_ID }).catch(() => null);
  },
};
