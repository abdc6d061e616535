// A dock column's content until documents can be drawn: the docked record's
// title (fetched once per document) with a close button, or an empty
// placeholder when nothing is docked.

import { useEffect, useState } from "react";
import { useConfigStore } from "../config/ConfigProvider.tsx";
import type { DockEntry, DockSide } from "../placement/types.ts";
import { useWorkSpaceActions } from "../placement/WorkSpaceProvider.tsx";

function titleOf(answer: unknown): string | null {
  if (answer === null || typeof answer !== "object") return null;
  const record = answer as Record<string, unknown>;
  for (const field of ["document_title", "document_number"]) {
    const value = record[field];
    if (typeof value === "string" && value !== "") return value;
  }
  return null;
}

export function DockPane({ side, entry }: { side: DockSide; entry: DockEntry | null }) {
  if (!entry) {
    return (
      <div className="tile-dock tile-dock--empty" data-side={side}>
        <span>Nothing docked</span>
      </div>
    );
  }
  return <DockedRecord key={`${entry.entity}:${entry.documentId}`} side={side} entry={entry} />;
}

function DockedRecord({ side, entry }: { side: DockSide; entry: DockEntry }) {
  const { postFetch } = useConfigStore();
  const { closeDock } = useWorkSpaceActions();
  const preloaded = titleOf(entry.preloadedData);
  const [title, setTitle] = useState<string | null>(preloaded);

  useEffect(() => {
    if (preloaded !== null) return;
    let current = true;
    postFetch("api/crudFetch", { document_id: entry.documentId, entity: entry.entity }).then(
      (answer) => {
        if (current) setTitle(titleOf(answer));
      },
      (error: unknown) => {
        console.error("DockPane fetch error:", error);
      },
    );
    return () => {
      current = false;
    };
  }, [postFetch, entry.documentId, entry.entity, preloaded]);

  return (
    <div className="tile-dock" data-side={side} data-document-id={entry.documentId}>
      <div className="tile-dock__bar">
        <span className="tile-dock__title">{title ?? entry.entity}</span>
        <button
          type="button"
          className="os-btn os-btn--muted"
          aria-label="Close"
          onClick={() => {
            closeDock(side);
          }}
        >
          ×
        </button>
      </div>
      <div className="tile-dock__body">The document view comes here.</div>
    </div>
  );
}
