// A menu button whose panel of sections opens while the pointer is over the
// button or the panel.
//
//   <MenuDropdown
//     label={currentTitle}
//     sections={menuState.sections}          // { menu_section, menu_section_entities: [{ menu_entity, menu_title }] }
//     activeId={lookupDoc.lookup_entity}
//     onChoose={(entity, section) => setLookup({ lookup_section: section, lookup_entity: entity })}
//   />
//
// The panel sits 4 px below the button, one 160 px column per section headed
// by the section name, one button per entry; the active entry is drawn
// inverted (`is-active`). Entering the button or the panel opens it at once;
// leaving closes it after 120 ms unless the pointer comes back first.
// Choosing an entry calls onChoose with the entry id and its section, then
// closes the panel. A click on the button also opens it, and Escape closes it,
// for keyboard use.

import { useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { anchoredStyle, type AnchoredStyle } from "./anchored.ts";
import { createHoverOpen, type HoverTimers } from "./hoverOpen.ts";

export const MENU_PANEL_GAP_PX = 4;

export interface DropdownEntry {
  menu_entity: string;
  menu_title: string;
}

/** The shape of the session menu's sections, and of the fixed administration menu. */
export interface DropdownSection {
  menu_section: string;
  menu_section_entities: readonly DropdownEntry[];
}

export interface MenuDropdownProps {
  /** What the button shows (the current entry's title). */
  label: ReactNode;
  sections: readonly DropdownSection[];
  /** The id of the entry drawn active, if any. */
  activeId?: string | null | undefined;
  onChoose: (id: string, section: string) => void;
  /** Extra classes for the button. */
  buttonClassName?: string;
  /** Timers of the close delay (tests). */
  timers?: HoverTimers;
}

export function MenuDropdown({
  label,
  sections,
  activeId,
  onChoose,
  buttonClassName,
  timers,
}: MenuDropdownProps) {
  const button = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const [style, setStyle] = useState<AnchoredStyle | null>(null);
  const [hover] = useState(() => createHoverOpen(setOpen, timers ? { timers } : {}));
  // Measured on every entry (not during render), so the panel follows the
  // button when the bar's layout changed since the last opening.
  const enter = () => {
    const element = button.current;
    if (element) {
      setStyle(anchoredStyle(element.getBoundingClientRect(), "bottom", "left", MENU_PANEL_GAP_PX));
    }
    hover.enter();
  };
  useEffect(
    () => () => {
      hover.dispose();
    },
    [hover],
  );

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") hover.close();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
    };
  }, [open, hover]);

  const classes = ["os-btn", "os-menu__button"];
  if (buttonClassName) classes.push(buttonClassName);
  if (open) classes.push("is-open");

  return (
    <>
      <button
        ref={button}
        type="button"
        className={classes.join(" ")}
        aria-haspopup="menu"
        aria-expanded={open}
        onMouseEnter={enter}
        onMouseLeave={hover.leave}
        onClick={enter}
      >
        {label}
      </button>
      {open &&
        style &&
        createPortal(
          <div
            className="os-menu__panel"
            role="menu"
            style={style}
            onMouseEnter={hover.enter}
            onMouseLeave={hover.leave}
            // React passes events up from a portal to the button's owners;
            // a press here must not start dragging the bar it was opened from.
            onMouseDown={(event) => {
              event.stopPropagation();
            }}
          >
            {sections.map((section, index) => (
              <div key={`${String(index)}:${section.menu_section}`} className="os-menu__section">
                <div className="os-menu__heading">{section.menu_section}</div>
                {section.menu_section_entities.map((entry) => (
                  <button
                    key={entry.menu_entity}
                    type="button"
                    role="menuitem"
                    className={
                      entry.menu_entity === activeId ? "os-menu__item is-active" : "os-menu__item"
                    }
                    onClick={() => {
                      onChoose(entry.menu_entity, section.menu_section);
                      hover.close();
                    }}
                  >
                    {entry.menu_title}
                  </button>
                ))}
              </div>
            ))}
          </div>,
          document.body,
        )}
    </>
  );
}
