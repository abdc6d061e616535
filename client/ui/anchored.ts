// Where a floating element (a tooltip, a dropdown panel) sits next to the
// element it belongs to, in window coordinates for `position: fixed`. Floats
// live in a layer of their own at the end of the page, so a bar's or a
// window's stacking context cannot hide them.

export type Placement = "top" | "bottom";
export type Align = "center" | "left" | "right";

export interface AnchorRect {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface AnchoredStyle {
  top: number;
  left: number;
  transform: string;
}

/**
 * Above (`top`) or below (`bottom`) the anchor with `gap` pixels between,
 * centred on it or flush with its left or right edge.
 */
export function anchoredStyle(
  rect: AnchorRect,
  placement: Placement,
  align: Align,
  gap: number,
): AnchoredStyle {
  const top = placement === "top" ? rect.top - gap : rect.bottom + gap;
  const left =
    align === "left" ? rect.left : align === "right" ? rect.right : (rect.left + rect.right) / 2;
  const x = align === "left" ? "0" : align === "right" ? "-100%" : "-50%";
  const y = placement === "top" ? "-100%" : "0";
  return { top, left, transform: `translate(${x}, ${y})` };
}
