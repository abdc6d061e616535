// The page's drop-target registry and the session's card drag, as React
// sees them. The registry lives for the whole page (files dragged in from
// the desktop are tracked from the sign-in screen on); the card drag lives
// with the signed-in session. Whoever runs the page or the session makes
// the instances; the providers only inject them.

import { createContext, useContext, useMemo, useSyncExternalStore, type ReactNode } from "react";
import type { DropTargetRegistry } from "./dropTargets.ts";
import type { LotDragController, LotDragStart } from "./lotDrag.ts";
import "./drag.css";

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

// Without a controller (a view tested alone) a drag starts nothing.
const IDLE_CONTROLLER: Pick<LotDragController, "startDrag" | "isDragging" | "subscribe"> = {
  startDrag: () => undefined,
  isDragging: () => false,
  subscribe: () => () => undefined,
};

/** Gives the views below the session's card drag (`createLotDrag` over the page). */
export function LotDragProvider({
  controller,
  children,
}: {
  controller?: LotDragController | undefined;
  children: ReactNode;
}) {
  const drag = controller ?? IDLE_CONTROLLER;
  const isDragging = useSyncExternalStore(drag.subscribe, drag.isDragging);
  const value = useMemo(
    () => ({ startDrag: drag.startDrag, isDragging }),
    [drag.startDrag, isDragging],
  );
  return <LotDragContext.Provider value={value}>{children}</LotDragContext.Provider>;
}

export function useLotDrag(): LotDrag {
  const drag = useContext(LotDragContext);
  if (!drag) throw new Error("useLotDrag must be used inside <LotDragProvider>");
  return drag;
}

/** The session's drag, or null outside a provider (a document view drawn on its own). */
export function useOptionalLotDrag(): LotDrag | null {
  return useContext(LotDragContext);
}
