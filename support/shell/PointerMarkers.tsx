// While sharing: the user's own pointer and the agent's, drawn as markers
// above everything, with the system pointer hidden over the window.

import { useEffect, useState } from "react";
import type { SupportStore } from "../session/supportStore.ts";
import { useSupportOf } from "../session/SupportProvider.tsx";

/** How long an agent's click shows its ring. */
export const CLICK_RING_MS = 450;

function Arrow({ colour }: { colour: string }) {
  return (
    <svg viewBox="0 0 22 22" width="22" height="22" aria-hidden="true">
      <path
        d="M2 2 L2 18 L6.5 13.8 L9.6 20.5 L12.6 19.1 L9.6 12.6 L15.8 12.6 Z"
        fill={colour}
        stroke="#171717"
        strokeWidth="2"
        strokeLinejoin="round"
      />
    </svg>
  );
}

/** The ring behind the arrow for a while after a click; a new click mounts a new one. */
function ClickRing({ colour }: { colour: string }) {
  const [shown, setShown] = useState(true);
  useEffect(() => {
    const timer = window.setTimeout(() => {
      setShown(false);
    }, CLICK_RING_MS);
    return () => {
      window.clearTimeout(timer);
    };
  }, []);
  return shown ? <span className="support-marker__ring" style={{ background: colour }} /> : null;
}

function Marker({
  x,
  y,
  colour,
  clickedAt,
  who,
}: {
  x: number;
  y: number;
  colour: string;
  /** 0: never clicked. */
  clickedAt: number;
  who: "client" | "agent";
}) {
  return (
    <div
      className="support-marker"
      data-support-marker={who}
      style={{ transform: `translate(${x - 1}px, ${y - 1}px)` }}
    >
      {clickedAt !== 0 && <ClickRing key={clickedAt} colour={colour} />}
      <Arrow colour={colour} />
    </div>
  );
}

export function PointerMarkers({ store }: { store: SupportStore }) {
  const support = useSupportOf(store);
  const { sharingActive, clientCursor, agentCursor } = support;

  useEffect(() => {
    if (!sharingActive) return;
    document.documentElement.classList.add("support-sharing");
    const onMove = (event: PointerEvent) => {
      store.trackPointer(event.clientX, event.clientY);
    };
    const onLeave = () => {
      store.hidePointer();
    };
    window.addEventListener("pointermove", onMove, true);
    document.documentElement.addEventListener("pointerleave", onLeave);
    return () => {
      document.documentElement.classList.remove("support-sharing");
      window.removeEventListener("pointermove", onMove, true);
      document.documentElement.removeEventListener("pointerleave", onLeave);
    };
  }, [sharingActive, store]);

  if (!sharingActive) return null;
  return (
    <div className="support-markers" aria-hidden="true">
      {clientCursor.visible && (
        <Marker x={clientCursor.x} y={clientCursor.y} colour="#ffffff" clickedAt={0} who="client" />
      )}
      {agentCursor.visible && (
        <Marker
          x={Math.round(agentCursor.x * window.innerWidth)}
          y={Math.round(agentCursor.y * window.innerHeight)}
          colour="#bfdbfe"
          clickedAt={agentCursor.clickedAt}
          who="agent"
        />
      )}
    </div>
  );
}
