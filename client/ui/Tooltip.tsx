// A small dark label next to one element.
//
//   <Tooltip text="Minimize"><button …>…</button></Tooltip>
//   <Tooltip text="end support" placement="bottom" align="left">…</Tooltip>
//   <Tooltip text={help} trigger="click">…</Tooltip>
//
// `hover` (the default) shows it while the pointer is over the element;
// `click` toggles it on each click (the click does not reach the element's
// ancestors) and a press anywhere outside closes it. Without text, or when
// disabled, the element shows alone. The label is drawn in the floating layer
// above everything and takes no pointer input.

import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { anchoredStyle, type Align, type AnchoredStyle, type Placement } from "./anchored.ts";

export const TOOLTIP_GAP_PX = 7;

export interface TooltipProps {
  text?: string | null | undefined;
  trigger?: "hover" | "click";
  placement?: Placement;
  align?: Align;
  disabled?: boolean;
  children: ReactNode;
}

export function Tooltip({
  text,
  trigger = "hover",
  placement = "top",
  align = "center",
  disabled = false,
  children,
}: TooltipProps) {
  const anchor = useRef<HTMLSpanElement>(null);
  const [style, setStyle] = useState<AnchoredStyle | null>(null);
  const active = !disabled && text !== undefined && text !== null && text !== "";

  // A click tooltip closes on a press anywhere outside its element.
  const shown = active && style !== null;
  useEffect(() => {
    if (!shown || trigger !== "click") return;
    const onPress = (event: PointerEvent) => {
      if (event.target instanceof Node && anchor.current?.contains(event.target)) return;
      setStyle(null);
    };
    document.addEventListener("pointerdown", onPress, true);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
    };
  }, [shown, trigger]);

  if (!active) return <>{children}</>;

  const show = () => {
    const element = anchor.current;
    if (element) {
      setStyle(anchoredStyle(element.getBoundingClientRect(), placement, align, TOOLTIP_GAP_PX));
    }
  };
  const hide = () => {
    setStyle(null);
  };
  const handlers =
    trigger === "hover"
      ? { onMouseEnter: show, onMouseLeave: hide }
      : {
          onClick: (event: MouseEvent) => {
            event.stopPropagation();
            if (style) hide();
            else show();
          },
        };

  return (
    <span ref={anchor} className="tt-anchor" {...handlers}>
      {children}
      {style &&
        createPortal(
          <span className="tt-pop" role="tooltip" style={style}>
            {text}
          </span>,
          document.body,
        )}
    </span>
  );
}
