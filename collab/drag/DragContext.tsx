// The page's drop-target registry and the session's card drag, as React
// sees them. The registry lives for the whole page (files dragged in from
// the desktop are tracked from the sign-in screen on); the card drag lives
// with the signed-in session.

import { createContext, useContext, type ReactNode } from "react";
import type { DropTargetRegistry } from "./dropTargets.ts";
import type { LotDragStart } from "./lotDrag.ts";

const DropTargetsContext = createContext<DropTargetRegistry | null>(null);

export function DropTargetsProvider({
  registry,
  children,
}: {
  registry: DropTargetRegistry;
  children: ReactNode;
}) {
  return <DropTargetsContext.Provider value={registry}>{children}</DropTargetsContext.Provider>;
}

/** The page's drop-target registry; null outside the provider (tests of a lone frame). */
export function useDropTargets(): DropTargetRegistry | null {
  return useContext(DropTargetsContext);
}

export interface LotDrag {
  startDrag: (start: LotDragStart) => void;
  isDragging: boolean;
}

const LotDragContext = createContext<LotDrag | null>(null);

// A stand-in until the drag is wired: it starts nothing.
const IDLE: LotDrag = { startDrag: () => undefined, isDragging: false };

export function LotDragProvider({ children }: { children: ReactNode }) {
  return <LotDragContext.Provider value={IDLE}>{children}</LotDragContext.Provider>;
}

export function useLotDrag(): LotDrag {
  const drag = useContext(LotDragContext);
  if (!drag) throw new Error("useLotDrag must be used inside <LotDragProvider>");
  return drag;
}
