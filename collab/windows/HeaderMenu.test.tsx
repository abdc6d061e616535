// @vitest-environment happy-dom

import { act, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import type { DocumentAction } from "../../records/index.ts";
import { HeaderMenu } from "./HeaderMenu.tsx";

const ENTRIES = [
  {
    header_menu_type: "menu_fetch_id",
    header_menu_label: "Copy as new order",
    header_menu_value: "order",
    header_menu_defaults: { order_company: "$order_company" },
  },
  {
    header_menu_type: "menu_fetch_id",
    header_menu_label: "New contact",
    header_menu_value: "contact",
  },
  {
    header_menu_type: "menu_report",
    header_menu_label: "Work order",
    header_menu_value: "work_order",
  },
  { header_menu_type: "menu_break" },
  { header_menu_type: "menu_unknown", header_menu_label: "Never" },
  "not an entry",
  {
    header_menu_type: "toggle_inactive",
    header_menu_labels: { active: "Remove order", inactive: "Restore order" },
  },
];

/** The menu over a record whose `inactive` follows the toggle, as the workspace does. */
function render(entries: readonly unknown[] = ENTRIES) {
  const { container, root } = mountRoot();
  const actions: DocumentAction[] = [];
  const openReport = vi.fn();
  function Record() {
    const [inactive, setInactive] = useState(false);
    return (
      <HeaderMenu
        entries={entries}
        inactive={inactive}
        documentId="o1"
        openReport={openReport}
        onAction={(action) => {
          actions.push(action);
          if (action.type === "toggle_inactive") setInactive((was) => !was);
        }}
      />
    );
  }
  act(() => {
    root.render(<Record />);
  });
  const q = (selector: string) => container.querySelector<HTMLElement>(selector);
  const click = (selector: string) => {
    act(() => {
      q(selector)?.click();
    });
  };
  return {
    container,
    actions,
    openReport,
    q,
    click,
    openMenu: () => {
      click("button[data-header-menu]");
    },
  };
}

describe("HeaderMenu", () => {
  it("lists the entries it knows, in order, each a window action", () => {
    const t = render();
    expect(t.q(".win__menu")).toBeNull();
    t.openMenu();
    const menu = t.q(".win__menu");
    const parts = Array.from(menu?.children ?? []).map((child) =>
      child.classList.contains("win__menu-break")
        ? "—"
        : `${child.getAttribute("data-menu-type") ?? ""}:${child.textContent}`,
    );
    expect(parts).toEqual([
      "menu_fetch_id:Copy as new order",
      "menu_fetch_id:New contact",
      "menu_report:Work order",
      "—",
      "toggle_inactive:Remove order",
    ]);
    const all = [
      t.q(".win__menu-anchor"),
      t.q("button[data-header-menu]"),
      menu,
      ...(menu?.children ?? []),
    ];
    for (const element of all) expect(element?.getAttribute("data-win-action")).toBe("true");
  });

  it.each([
    [
      "Copy as new order",
      { type: "fetch_id", entity: "order", defaults: { order_company: "$order_company" } },
    ],
    ["New contact", { type: "fetch_id", entity: "contact", defaults: {} }],
  ])("runs %s as a fetch_id action and closes", (label, action) => {
    const t = render();
    t.openMenu();
    const entry = Array.from(t.container.querySelectorAll<HTMLElement>(".win__menu button")).find(
      (button) => button.textContent === label,
    );
    act(() => {
      entry?.click();
    });
    expect(t.actions).toEqual([action]);
    expect(t.q(".win__menu")).toBeNull();
  });

  it("opens the report with the document and the entry's label as title", () => {
    const t = render();
    t.openMenu();
    t.click('[data-menu-type="menu_report"]');
    expect(t.openReport).toHaveBeenCalledWith("work_order", "o1", "Work order");
  });

  it("reads the inactive label after the toggle was used, and the active one after it is used again", () => {
    const t = render();
    t.openMenu();
    t.click('[data-menu-type="toggle_inactive"]');
    expect(t.actions).toEqual([{ type: "toggle_inactive" }]);
    t.openMenu();
    expect(t.q('[data-menu-type="toggle_inactive"]')?.textContent).toBe("Restore order");
    t.click('[data-menu-type="toggle_inactive"]');
    t.openMenu();
    expect(t.q('[data-menu-type="toggle_inactive"]')?.textContent).toBe("Remove order");
  });

  it("closes on a press outside and stays open on a press inside", () => {
    const t = render();
    t.openMenu();
    act(() => {
      t.q(".win__menu")?.dispatchEvent(new Event("pointerdown", { bubbles: true }));
    });
    expect(t.q(".win__menu")).not.toBeNull();
    act(() => {
      document.body.dispatchEvent(new Event("pointerdown", { bubbles: true }));
    });
    expect(t.q(".win__menu")).toBeNull();
  });

  it.each([
    ["no entries", []],
    ["only unknown entries", [{ header_menu_type: "menu_unknown" }, null]],
  ])("draws nothing for %s", (_name, entries) => {
    const t = render(entries);
    expect(t.container.innerHTML).toBe("");
  });
});
