// The column count of a document body, following the body's width as it
// changes (a dock narrowed by its neighbour, a floating window resized).

import { useEffect, useState } from "react";
import { columnCount, FULL_COLUMNS } from "./rules.ts";

export function useColumnCount(body: HTMLElement | null): number {
  const [columns, setColumns] = useState(FULL_COLUMNS);
  useEffect(() => {
    if (!body) return;
    // An observer reports the element's size once when it starts observing.
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      if (entry) setColumns(columnCount(entry.target.getBoundingClientRect().width));
    });
    observer.observe(body);
    return () => {
      observer.disconnect();
    };
  }, [body]);
  return columns;
}
