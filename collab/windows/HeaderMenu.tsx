// The window header's menu: a hamburger button whose pop-over lists the
// layout's header menu entries (reports, new related records, remove or
// restore). Drawn by the frame only for a pane that is not read-only and has
// entries. The pop-over hangs right-aligned 2 px under the button, closes on
// a press anywhere else and after an entry is chosen. Every part of it is a
// window action, so pressing it never drags a floating window.

import { useEffect, useRef, useState, type CSSProperties } from "react";
import type { DocumentAction } from "../../records/index.ts";
import "./headerMenu.css";

export interface HeaderMenuProps {
  /** The layout's `header_menu` entries, as the server sent them. */
  entries: readonly unknown[];
  /** Whether the record is inactive now (the `toggle_inactive` label). */
  inactive: boolean;
  documentId: string | null;
  onAction: (action: DocumentAction) => void;
  openReport: (reportName: string, documentId: string | null, title: string) => void;
}

/** One entry as the menu draws it. */
type MenuItem =
  { kind: "break" } | { kind: "button"; type: string; label: string; choose: () => void };

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function objectOf(value: unknown): Record<string, unknown> | null {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

/** The entries of the layout's menu that the menu draws, by `header_menu_type`. */
function menuItems(props: HeaderMenuProps): MenuItem[] {
  return props.entries.flatMap((raw): MenuItem[] => {
    const entry = objectOf(raw);
    if (entry === null) return [];
    const type = entry.header_menu_type;
    const label = text(entry.header_menu_label);
    switch (type) {
      case "menu_break":
        return [{ kind: "break" }];
      case "menu_report":
        return [
          {
            kind: "button",
            type,
            label,
            choose: () => {
              props.openReport(text(entry.header_menu_value), props.documentId, label);
            },
          },
        ];
      case "menu_fetch_id":
        return [
          {
            kind: "button",
            type,
            label,
            choose: () => {
              props.onAction({
                type: "fetch_id",
                entity: text(entry.header_menu_value),
                defaults: objectOf(entry.header_menu_defaults) ?? {},
              });
            },
          },
        ];
      case "toggle_inactive": {
        const labels = objectOf(entry.header_menu_labels);
        return [
          {
            kind: "button",
            type,
            label: text(props.inactive ? labels?.inactive : labels?.active),
            choose: () => {
              props.onAction({ type: "toggle_inactive" });
            },
          },
        ];
      }
      default:
        return [];
    }
  });
}

/** Where the pop-over hangs: its right edge under the button's, 2 px below it. */
function popoverPlace(button: HTMLElement): CSSProperties {
  const box = button.getBoundingClientRect();
  return { top: box.bottom + 2, right: Math.max(0, window.innerWidth - box.right) };
}

export function HeaderMenu(props: HeaderMenuProps) {
  // Where the open pop-over hangs; null while it is closed.
  const [place, setPlace] = useState<CSSProperties | null>(null);
  const open = place !== null;
  const root = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: Event) => {
      if (!(event.target instanceof Node) || !root.current?.contains(event.target)) setPlace(null);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, [open]);

  const items = menuItems(props);
  if (items.length === 0) return null;
  return (
    <span className="win__menu-anchor" ref={root} data-win-action="true">
      <button
        type="button"
        className="os-btn os-btn--muted win__menu-button"
        aria-label="Menu"
        aria-expanded={open}
        data-header-menu="true"
        data-win-action="true"
        onClick={(event) => {
          setPlace(open ? null : popoverPlace(event.currentTarget));
        }}
      >
        ☰
      </button>
      {place !== null && (
        <div
          className="win__menu win__menu--header"
          role="menu"
          style={place}
          data-win-action="true"
        >
          {items.map((item, index) =>
            item.kind === "break" ? (
              <div
                key={index}
                className="win__menu-break"
                role="separator"
                data-win-action="true"
              />
            ) : (
              <button
                key={index}
                type="button"
                role="menuitem"
                className="win__menu-item"
                data-menu-type={item.type}
                data-win-action="true"
                onClick={() => {
                  setPlace(null);
                  item.choose();
                }}
              >
                {item.label}
              </button>
            ),
          )}
        </div>
      )}
    </span>
  );
}
