// The floating-window layer over the operations shell: one window per
// floating record that is not minimised, in list order. The layer itself lets
// the pointer through; only its windows take input.

import { useWorkSpaceState } from "../../records/index.ts";
import { FloatingWindow } from "./FloatingWindow.tsx";
import "./windows.css";

export function WindowLayer() {
  const floats = useWorkSpaceState((state) => state.floats);
  return (
    <div className="window-layer" data-testid="window-layer">
      {floats.map((win) => (win.minimized ? null : <FloatingWindow key={win.id} win={win} />))}
    </div>
  );
}
