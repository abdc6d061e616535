// A snapshot window's parts the frame places: the body (the record as it was,
// read-only, with what changed and what can be restored), the older and
// newer buttons and "restore all changes" of the header's left group, and
// the author and date tags of its right group.

import { useMemo, useRef, useState } from "react";
import { useShellBridge } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import {
  useWorkSpaceActions,
  WindowDocument,
  type FloatWindow,
  type WindowController,
} from "../../records/index.ts";
import { differencesAt, differencesOf, restorableKeys, type Difference } from "./restore.ts";
import {
  readSnapshotPayload,
  snapshotTags,
  stepRequest,
  steppedWindow,
  stepTarget,
  type StepDirection,
} from "./stepping.ts";
import { useSnapshotRestore, type SnapshotRestore } from "./useRestore.ts";
import "./snapshots.css";

export const STEP_ERROR = "[SnapshotNavHeader]";

export function SnapshotBody({
  win,
  controller,
}: {
  win: FloatWindow;
  /** The frame's side of the window (title, box configuration). */
  controller?: WindowController | undefined;
}) {
  const payload = useMemo(() => readSnapshotPayload(win.payload), [win.payload]);
  const restore = useSnapshotRestore(payload);
  const { data, boxConfig } = payload;
  const keys = useMemo(() => restorableKeys(boxConfig), [boxConfig]);
  // The window's title is the snapshot's ("SNAP :: …", set by opening and
  // stepping), not the record's that the document view would give it.
  const framed = useMemo(
    () => (controller ? { ...controller, setTitle: () => undefined } : undefined),
    [controller],
  );
  if (data === null) return <div className="sw-loading">Failed to load document.</div>;
  return (
    <WindowDocument
      // A new state is a new document: nothing of the previous one carries over.
      key={payload.snapshotId ?? "current"}
      entity={payload.entity ?? ""}
      record={{ data, boxConfig }}
      readOnly
      differences={payload.diff}
      tabSummaries={payload.arraySummaries}
      controller={framed}
      sectionExtra={(key) =>
        keys.includes(key) ? <RestoreControls listKey={key} restore={restore} /> : null
      }
    />
  );
}

/** The first few plain values of a row, to name it beside its restore button. */
function rowLabel(row: unknown): string {
  if (typeof row !== "object" || row === null) return "";
  const texts = Object.entries(row as Record<string, unknown>)
    .filter(
      ([key, value]) =>
        !key.startsWith("_") && (typeof value === "string" || typeof value === "number"),
    )
    .map(([, value]) => String(value))
    .filter((text) => text !== "");
  return texts.slice(0, 3).join(" · ");
}

function RestoreControls({ listKey, restore }: { listKey: string; restore: SnapshotRestore }) {
  const { snapshot, live } = restore;
  if (snapshot === null || live === null) return null;
  const differences = differencesAt(snapshot, live, listKey);
  if (differences.length === 0) return null;
  const rowsOf = (difference: Difference & { kind: "row" }) => {
    const list = snapshot[difference.list];
    return Array.isArray(list)
      ? (list as unknown[]).find(
          (row) => String((row as Record<string, unknown> | null)?._id) === difference.rowId,
        )
      : undefined;
  };
  return (
    <div className="snapshot-restore" data-restore-key={listKey}>
      {differences.map((difference) =>
        difference.kind === "field" ? (
          <button
            key="field"
            type="button"
            className="snapshot-restore__button"
            data-restore-field={difference.key}
            title="Put this value back into the record"
            onClick={() => {
              restore.restore([difference]);
            }}
          >
            restore
          </button>
        ) : (
          <div key={difference.rowId} className="snapshot-restore__row">
            <span className="snapshot-restore__label">
              {rowLabel(rowsOf(difference)) || difference.rowId}
              {difference.change === "removed" ? " (removed since)" : " (changed since)"}
            </span>
            <button
              type="button"
              className="snapshot-restore__button"
              data-restore-row={difference.rowId}
              title="Put this row back into the record"
              onClick={() => {
                restore.restore([difference]);
              }}
            >
              restore
            </button>
          </div>
        ),
      )}
    </div>
  );
}

export function SnapshotNav({ win }: { win: FloatWindow }) {
  const payload = useMemo(() => readSnapshotPayload(win.payload), [win.payload]);
  const { updateFloat } = useWorkSpaceActions();
  const bridge = useShellBridge();
  const restore = useSnapshotRestore(payload);
  const [stepping, setStepping] = useState(false);
  const inFlight = useRef(false);

  const step = (direction: StepDirection) => {
    const target = stepTarget(payload, direction);
    const postFetch = bridge.postFetch;
    if (target === null || inFlight.current || !postFetch) return;
    inFlight.current = true;
    setStepping(true);
    postFetch("api/snapshotFetch", stepRequest(payload, target))
      .then((answer) => {
        const { title, payload: next } = steppedWindow(answer, target, payload);
        updateFloat(win.id, { title, payload: next });
      })
      .catch((error: unknown) => {
        console.error(STEP_ERROR, error);
      })
      .finally(() => {
        inFlight.current = false;
        setStepping(false);
      });
  };

  const { snapshot, live } = restore;
  const all =
    snapshot === null || live === null
      ? []
      : differencesOf(snapshot, live, restorableKeys(payload.boxConfig));
  const arrow = (direction: StepDirection, text: string) => (
    <button
      type="button"
      className="os-btn os-btn--icon"
      data-win-action="true"
      data-snapshot-step={direction}
      title={direction}
      disabled={stepping || stepTarget(payload, direction) === null}
      onClick={() => {
        step(direction);
      }}
    >
      {text}
    </button>
  );
  return (
    <>
      {arrow("older", "◀")}
      {arrow("newer", "▶")}
      {all.length > 0 && (
        <button
          type="button"
          className="os-btn snapshot-restore-all"
          data-win-action="true"
          data-snapshot-restore-all="true"
          title="Put every difference back into the record, unsaved"
          onClick={() => {
            restore.restore(all);
          }}
        >
          restore all changes
        </button>
      )}
    </>
  );
}

export function SnapshotTags({ win }: { win: FloatWindow }) {
  const [who, when] = snapshotTags(readSnapshotPayload(win.payload));
  return (
    <>
      <span className="os-tag win__snapshot-tag">{who}</span>
      <span className="os-tag win__snapshot-tag">{when}</span>
    </>
  );
}
