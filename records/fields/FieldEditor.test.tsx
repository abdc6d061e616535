// @vitest-environment happy-dom

import { act, useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { mountRoot, type TestRoot } from "../../client/testing/reactRoot.ts";
import type { Section } from "../decode/schema.ts";
import { FieldEditor } from "./FieldEditor.tsx";
import { FieldServicesContext, type FieldServices } from "./services.tsx";
import { OPEN_URL_ERROR } from "./UrlField.tsx";

let mount: TestRoot;
let changes: [string, unknown][];
let services: FieldServices;
beforeEach(() => {
  mount = mountRoot();
  changes = [];
  services = { log: vi.fn(), openUrl: vi.fn(() => Promise.resolve(null)) };
});

const SERVICES = [
  { select_value: "hvac", select_label: "HVAC" },
  { select_value: "plumbing", select_label: "Plumbing" },
  { select_value: "electrical", select_label: "Electrical" },
];

/** Draws one field over a value it keeps, as the workspace would. */
function show(section: Section, initial: unknown, readOnly = false) {
  function Holder() {
    const [value, setValue] = useState(initial);
    return (
      <FieldServicesContext.Provider value={services}>
        <FieldEditor
          section={section}
          value={value}
          record={{}}
          readOnly={readOnly}
          globalSelects={{ shared: SERVICES }}
          onChange={(name, next) => {
            changes.push([name, next]);
            if (name === section.section_key) setValue(next);
          }}
        />
      </FieldServicesContext.Provider>
    );
  }
  act(() => {
    mount.root.render(<Holder />);
  });
}

const $ = (css: string) => document.querySelector<HTMLElement>(css);
const $$ = (css: string) => [...document.querySelectorAll<HTMLElement>(css)];
const key = (target: Element, name: string) => {
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
  });
};
const click = (target: Element | null) => {
  act(() => {
    (target as HTMLElement).click();
  });
};
function type(input: HTMLInputElement, text: string) {
  act(() => {
    // eslint-disable-next-line @typescript-eslint/unbound-method
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    setter?.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("the select field", () => {
  const multi: Section = {
    section_type: "select_fragment",
    section_key: "services",
    section_label: "Services",
    section_select_multi: true,
    section_select_options: SERVICES,
  };
  const single: Section = {
    section_type: "select_fragment",
    section_key: "kind",
    section_label: "Kind",
    section_global_select: "shared",
  };
  const trigger = () => $(".sf__trigger") as HTMLElement;
  const options = () => $$(".sf__popover .os-popover-option");

  it("opens with Enter, moves with the arrows, picks with Enter and closes on Escape, keeping the focus", () => {
    show(single, null);
    trigger().focus();
    key(trigger(), "Enter");
    expect(options().map((option) => option.textContent)).toEqual([
      "HVAC",
      "Plumbing",
      "Electrical",
    ]);
    key(trigger(), "ArrowDown");
    key(trigger(), "ArrowDown");
    expect(trigger().getAttribute("aria-activedescendant")).toBe(options()[1]?.id);
    key(trigger(), "Enter");
    expect(changes).toEqual([["kind", "plumbing"]]);
    expect(options()).toHaveLength(0);
    expect(trigger().textContent).toBe("Plumbing");

    key(trigger(), " ");
    expect(options()).toHaveLength(3);
    expect($(".os-popover-option--selected")?.textContent).toBe("Plumbing");
    const outside = vi.fn();
    window.addEventListener("keydown", outside);
    key(trigger(), "Escape");
    window.removeEventListener("keydown", outside);
    expect(options()).toHaveLength(0);
    expect(outside).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger());
    expect(changes).toHaveLength(1);
  });

  it("keeps a multiple list open while picking, with tags and check marks", () => {
    show(multi, "hvac");
    expect($$(".sf__tag").map((tag) => tag.textContent)).toEqual(["HVAC"]);
    click(trigger());
    click(options()[2] ?? null);
    expect(changes.at(-1)).toEqual(["services", ["hvac", "electrical"]]);
    expect(options()).toHaveLength(3);
    expect($$(".os-popover-option--selected").map((option) => option.textContent)).toEqual([
      "HVAC✓",
      "Electrical✓",
    ]);
    trigger().focus();
    key(trigger(), "ArrowDown");
    key(trigger(), "Enter");
    expect(changes.at(-1)).toEqual(["services", ["electrical"]]);
    expect(options()).toHaveLength(3);
    expect($$(".sf__tag").map((tag) => tag.textContent)).toEqual(["Electrical"]);
  });

  it.each([
    ["multiple", multi, ["hvac"], []],
    ["single", single, { _id: "hvac" }, ""],
  ])("clears a %s choice without opening the list", (_name, section, value, cleared) => {
    show(section, value);
    click($(".sf__clear"));
    expect(changes).toEqual([[section.section_key, cleared]]);
    expect(options()).toHaveLength(0);
    expect($(".sf__clear")).toBeNull();
  });

  it("shows a stored record by its id's option, and read-only only the labels", () => {
    show({ ...multi }, [{ _id: "plumbing" }, "gone"], true);
    expect($(".sf__trigger")).toBeNull();
    expect($(".sf--readonly")?.textContent).toBe("Plumbinggone");
    expect($(".sf__clear")).toBeNull();
  });
});

describe("the number field", () => {
  const section: Section = {
    section_type: "money_fragment",
    section_key: "total",
    section_label: "Total",
  };
  const input = () => $("[data-field=total] input") as HTMLInputElement;

  it("reports numbers and null, keeps a text that is not a number yet, and shows the stored value on leaving", () => {
    show(section, 5);
    type(input(), "-");
    expect(input().value).toBe("-");
    expect(input().classList.contains("sw-input--invalid")).toBe(true);
    type(input(), "-2");
    expect(input().classList.contains("sw-input--invalid")).toBe(false);
    type(input(), "-2e");
    type(input(), "");
    type(input(), "abc");
    expect(changes).toEqual([
      ["total", -2],
      ["total", null],
    ]);
    act(() => {
      input().dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
    });
    expect(input().value).toBe("");
    expect(input().classList.contains("sw-input--invalid")).toBe(false);
  });
});

describe("the URL field", () => {
  const section: Section = {
    section_type: "url_fragment",
    section_key: "site",
    section_label: "Site",
  };

  it("opens the address through the host with a scheme put in front, and logs a failure", async () => {
    show(section, " example.com ");
    expect(($("[data-field=site] input") as HTMLInputElement).placeholder).toBe("https://");
    click($("[title='Open in browser']"));
    expect(services.openUrl).toHaveBeenCalledWith("https://example.com");
    services.openUrl = vi.fn(() => Promise.reject(new Error("no browser")));
    show(section, "HTTP://EXAMPLE.COM");
    click($("[title='Open in browser']"));
    await act(() => Promise.resolve());
    expect(services.openUrl).toHaveBeenCalledWith("HTTP://EXAMPLE.COM");
    expect(services.log).toHaveBeenCalledWith(OPEN_URL_ERROR, new Error("no browser"));
  });

  it("has no open button without an address", () => {
    show(section, "");
    expect($("[title='Open in browser']")).toBeNull();
  });
});

describe("the image field", () => {
  it("shows the unsupported box in place of a bad address and keeps the others", () => {
    show({ section_type: "image_fragment", section_key: "photos", section_label: "Photo" }, [
      "https://example.com/a.png",
      "javascript:alert(1)",
      "data:image/png;base64,AAAA",
    ]);
    const shown = $$("[data-field=photos] .sw-images > *");
    expect(shown.map((node) => node.tagName)).toEqual(["IMG", "DIV", "IMG"]);
    expect(
      shown.map((node) => node.getAttribute("alt") ?? node.getAttribute("aria-label")),
    ).toEqual(["Photo 1", "Photo 2", "Photo 3"]);
    expect(shown[1]?.textContent).toBe("unsupported image address");
    expect(shown[1]?.getAttribute("src")).toBeNull();
  });
});

describe("the toggle, breadcrumbs and location fields", () => {
  it("flips a toggle and ignores clicks when read-only", () => {
    show(
      { section_type: "toggle_fragment", section_key: "active", section_label: "Active" },
      "true",
    );
    const toggle = () => $(".wt-toggle") as HTMLElement;
    expect(toggle().getAttribute("data-win-action")).toBe("true");
    expect(toggle().classList.contains("wt-toggle--on")).toBe(true);
    click(toggle());
    expect(changes).toEqual([["active", false]]);
    expect(toggle().classList.contains("wt-toggle--on")).toBe(false);
    show({ section_type: "toggle_fragment", section_key: "on", section_readonly: true }, false);
    click(toggle());
    expect(changes).toHaveLength(1);
  });

  it("draws a trail with its label button, which sets another field", () => {
    show(
      {
        section_type: "breadcrumbs_fragment",
        section_key: "trail",
        section_label: "Zone",
        section_helper_button: {
          section_button_label: "unassign",
          section_button_key: "zone",
          section_button_vale: null,
        },
      },
      [{ zone_title: "North" }, { document_number: "Z-2" }],
    );
    expect($$(".bc__trail .bc__crumb").map((crumb) => crumb.textContent)).toEqual(["North", "Z-2"]);
    click($(".os-btn--label"));
    expect(changes).toEqual([["zone", null]]);
  });

  it("clears a location from its card, and draws nothing without one", () => {
    const section: Section = {
      section_type: "location_fragment",
      section_key: "site",
      section_label: "Site",
    };
    show(section, { location_name: "Plant", location_city: "Austin", location_country: "USA" });
    expect($$(".location-card__line").map((line) => line.textContent)).toEqual(["Plant", "Austin"]);
    click($(".location-card__clear"));
    expect(changes).toEqual([["site", null]]);
    expect($("[data-field=site]")).toBeNull();
  });
});
