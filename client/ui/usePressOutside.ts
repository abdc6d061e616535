// Closes a pop-over on any press outside its area: the press is seen in the
// capture phase, so views that stop it still close the pop-over.

import { useEffect, type RefObject } from "react";

export function usePressOutside(
  area: RefObject<HTMLElement | null>,
  active: boolean,
  onOutside: () => void,
) {
  useEffect(() => {
    if (!active) return;
    const onPress = (event: PointerEvent) => {
      if (!area.current?.contains(event.target as Node)) onOutside();
    };
    window.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [area, active, onOutside]);
}
