import { useSyncExternalStore } from "react";

/** Follows the document element's `data-theme`, so the logo matches the theme as it changes. */
export function useDarkTheme(): boolean {
  return useSyncExternalStore(
    (onChange) => {
      const observer = new MutationObserver(onChange);
      observer.observe(document.documentElement, { attributeFilter: ["data-theme"] });
      return () => {
        observer.disconnect();
      };
    },
    () => document.documentElement.getAttribute("data-theme") === "dark",
  );
}
