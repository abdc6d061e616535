// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MenuDropdown } from "./MenuDropdown.tsx";
import { Tooltip } from "./Tooltip.tsx";
import { mountRoot } from "../testing/reactRoot.ts";

function render(node: ReactNode) {
  const { container, root } = mountRoot();
  act(() => {
    root.render(node);
  });
  return container;
}

afterEach(() => {
  vi.useRealTimers();
});

function fire(target: Element, type: string, init: MouseEventInit = {}) {
  act(() => {
    const Kind = type.startsWith("pointer") ? PointerEvent : MouseEvent;
    target.dispatchEvent(new Kind(type, { bubbles: true, ...init }));
  });
}

/** React's enter and leave handlers follow the browser's mouseover and mouseout. */
function enter(target: Element) {
  fire(target, "mouseover", { relatedTarget: document.body });
}
function leave(target: Element) {
  fire(target, "mouseout", { relatedTarget: document.body });
}

const popup = () => document.querySelector(".tt-pop");

describe("Tooltip", () => {
  it.each([
    ["no text", { text: "" }],
    ["disabled", { text: "Close", disabled: true }],
  ])("shows the element alone with %s", (_case, props) => {
    const container = render(
      <Tooltip {...props}>
        <button type="button">x</button>
      </Tooltip>,
    );
    expect(container.innerHTML).toBe('<button type="button">x</button>');
  });

  it("shows the label while the pointer is over the element", () => {
    const container = render(
      <Tooltip text="Minimize">
        <button type="button">_</button>
      </Tooltip>,
    );
    const anchor = container.querySelector(".tt-anchor") as Element;
    expect(popup()).toBeNull();
    enter(anchor);
    expect(popup()?.textContent).toBe("Minimize");
    leave(anchor);
    expect(popup()).toBeNull();
  });

  it("toggles on click without the click reaching ancestors, and closes on an outside press", () => {
    const outer = vi.fn();
    const container = render(
      <div onClick={outer}>
        <Tooltip text="Details" trigger="click">
          <button type="button">?</button>
        </Tooltip>
      </div>,
    );
    const button = container.querySelector("button") as Element;
    fire(button, "click");
    expect(popup()?.textContent).toBe("Details");
    expect(outer).not.toHaveBeenCalled();
    fire(button, "click");
    expect(popup()).toBeNull();
    fire(button, "click");
    fire(document.body, "pointerdown");
    expect(popup()).toBeNull();
  });
});

const sections = [
  {
    menu_section: "Sales",
    menu_section_entities: [
      { menu_entity: "order", menu_title: "Orders" },
      { menu_entity: "company", menu_title: "Companies" },
    ],
  },
  {
    menu_section: "Places",
    menu_section_entities: [{ menu_entity: "location", menu_title: "Locations" }],
  },
];

describe("MenuDropdown", () => {
  function renderMenu(onChoose = vi.fn()) {
    vi.useFakeTimers();
    const container = render(
      <MenuDropdown label="Orders" sections={sections} activeId="company" onChoose={onChoose} />,
    );
    const button = container.querySelector("button") as Element;
    const panel = () => document.querySelector(".os-menu__panel");
    return { button, panel, onChoose };
  }

  it("lists one column per section with the active entry marked", () => {
    const { button, panel } = renderMenu();
    enter(button);
    const headings = [...(panel()?.querySelectorAll(".os-menu__heading") ?? [])];
    expect(headings.map((h) => h.textContent)).toEqual(["Sales", "Places"]);
    const active = [...(panel()?.querySelectorAll(".is-active") ?? [])];
    expect(active.map((a) => a.textContent)).toEqual(["Companies"]);
  });

  it("keeps the panel open while the pointer moves from the button to the panel", () => {
    const { button, panel } = renderMenu();
    enter(button);
    leave(button);
    act(() => {
      vi.advanceTimersByTime(100);
    });
    enter(panel() as Element);
    act(() => {
      vi.advanceTimersByTime(500);
    });
    expect(panel()).not.toBeNull();
    leave(panel() as Element);
    act(() => {
      vi.advanceTimersByTime(120);
    });
    expect(panel()).toBeNull();
  });

  it("passes the chosen entry and its section, then closes", () => {
    const { button, panel, onChoose } = renderMenu();
    enter(button);
    const item = [...(panel()?.querySelectorAll("button") ?? [])].find(
      (b) => b.textContent === "Locations",
    ) as Element;
    fire(item, "click");
    expect(onChoose).toHaveBeenCalledWith("location", "Places");
    expect(panel()).toBeNull();
  });
});
