// The floating-window layer over the operations shell: one window per
// floating record that is not minimised, in list order. A minimised record
// keeps its workspace (and its unsaved edits) until it is restored. The layer
// itself lets the pointer through; only its windows take input.

import { KeepWorkspace, useWorkSpaceState } from "../../records/index.ts";
import { FloatingWindow } from "./FloatingWindow.tsx";
import { recordOfWindow } from "./lockRelease.ts";
import "./windows.css";

export function WindowLayer() {
  const floats = useWorkSpaceState((state) => state.floats);
  return (
    <div className="window-layer" data-testid="window-layer">
      {floats.map((win) => {
        if (!win.minimized) return <FloatingWindow key={win.id} win={win} />;
        const record = recordOfWindow(win);
        return record && <KeepWorkspace key={win.id} {...record} />;
      })}
    </div>
  );
}
