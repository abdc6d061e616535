// @vitest-environment happy-dom

import { act, useState } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { LotDragProvider } from "../../collab/index.ts";
import { mountRoot, type TestRoot } from "../../client/testing/reactRoot.ts";
import type { Section } from "../decode/schema.ts";
import type { DifferenceMap } from "../document/rules.ts";
import { typeInto } from "../fields/typeInto.ts";
import { ListSectionView } from "./ListSectionView.tsx";
import { cardRenderCount } from "./renderCount.ts";
import { defaultListServices, ListServicesContext, type ListServices } from "./services.tsx";

let mount: TestRoot;
let changes: [string, unknown][];
let services: ListServices;
let clock: number;
let ticks: (() => void)[];
beforeEach(() => {
  mount = mountRoot();
  changes = [];
  clock = Date.parse("2026-03-02T15:00:00Z");
  ticks = [];
  services = {
    ...defaultListServices,
    request: vi.fn(() => Promise.resolve({ document_id: "new-1" })),
    openBox: vi.fn(),
    log: vi.fn(),
    now: () => clock,
    everySecond: (callback) => {
      ticks.push(callback);
      return () => {
        ticks = ticks.filter((tick) => tick !== callback);
      };
    },
  };
});

interface Options {
  readOnly?: boolean;
  differences?: DifferenceMap;
}

/** Draws a section over a record it keeps, as the workspace would. */
function show(section: Section, initial: Record<string, unknown>, options: Options = {}) {
  let current = initial;
  function Holder() {
    const [record, setRecord] = useState(initial);
    return (
      <LotDragProvider>
        <ListServicesContext.Provider value={services}>
          <ListSectionView
            section={section}
            record={record}
            readOnly={options.readOnly ?? false}
            differences={options.differences}
            entity="order"
            onChange={(name, value) => {
              changes.push([name, value]);
              current = { ...current, [name]: value };
              setRecord(current);
            }}
          />
        </ListServicesContext.Provider>
      </LotDragProvider>
    );
  }
  act(() => {
    mount.root.render(<Holder />);
  });
  return { record: () => current };
}

const $ = (selector: string) => mount.container.querySelector<HTMLElement>(selector);
const $$ = (selector: string) => [...mount.container.querySelectorAll<HTMLElement>(selector)];
const click = (element: HTMLElement | null | undefined) => {
  act(() => {
    element?.click();
  });
};

const LINES: Section = {
  section_type: "tab_fragment",
  section_list_key: "lines",
  section_card_schema: {
    card_draggable: true,
    card_header_left: [{ card_header_label: "$sku", section_key: "sku" }],
    card_sections: [
      {
        section_type: "text_fragment",
        section_key: "memo",
        section_label: "Memo",
        section_span: 4,
      },
      { section_type: "text_fragment", section_key: "address.city", section_label: "City" },
      {
        section_type: "compute",
        section_label: "Amount",
        section_compute: { op: "mul", a: { key: "qty" }, b: { key: "price", fallback_value: 2.5 } },
      },
    ],
  },
};

describe("a list card", () => {
  it.each([
    ["a saved row", { _id: "1", sku: "A-1" }, { readOnly: false }, ["lc"], "handle", "×"],
    ["a temp row", { _tempId: "t", temp: true, sku: "A-1" }, {}, ["lc", "lc--temp"], "plus", "×"],
    ["a removed row", { _id: "1", inactive: true }, {}, ["lc", "lc--removed"], "handle", "+"],
    [
      "a row removed in a snapshot",
      { _id: "1", _snapshot_removed: true },
      { readOnly: true },
      ["lc", "lc--snapshot-removed"],
      "none",
      null,
    ],
    ["a row in a read-only view", { _id: "1" }, { readOnly: true }, ["lc"], "none", null],
  ])("shows %s with its classes and header", (_name, row, options, classes, lead, remove) => {
    show(LINES, { _id: "doc", lines: [row] }, options);
    expect($(".lc")?.className.split(" ")).toEqual(classes);
    expect(Boolean($(".lc__handle"))).toBe(lead === "handle");
    expect(Boolean($(".lc__plus"))).toBe(lead === "plus");
    expect($(".lc__remove")?.textContent ?? null).toBe(remove);
  });

  it("marks its header and cells by the snapshot's statuses of its row", () => {
    show(
      LINES,
      { _id: "doc", lines: [{ _id: "9", sku: "B-2", memo: "x" }] },
      { readOnly: true, differences: { "lines[9]": "changed", "lines[9].memo": "added" } },
    );
    expect($(".lc__header")?.classList.contains("lc__header--added")).toBe(true);
    expect($(".lc__cell")?.classList.contains("sw-slot--added")).toBe(true);
  });

  it("hides its body when removed and shows it again when restored", () => {
    const held = show(LINES, { _id: "doc", lines: [{ _id: "1", memo: "Pipe" }] });
    expect($(".lc__body")).not.toBeNull();
    click($(".lc__remove"));
    expect($(".lc")?.classList.contains("lc--removed")).toBe(true);
    expect($(".lc__body")).toBeNull();
    expect(held.record().lines).toEqual([{ _id: "1", memo: "Pipe", inactive: true }]);
    click($(".lc__remove"));
    expect($(".lc__body")).not.toBeNull();
    expect(held.record().lines).toEqual([{ _id: "1", memo: "Pipe", inactive: false }]);
  });

  it("writes a dotted cell into the nested object of its own row only", () => {
    const first = { _id: "1", address: { city: "Tupelo", zip: "38801" } };
    const second = { _id: "2", address: { city: "Natchez", zip: "39120" } };
    const held = show(LINES, { _id: "doc", lines: [first, second] });
    const cities = $$("input[aria-label=City]");
    typeInto(cities[1] as HTMLInputElement, "Jackson");
    const lines = held.record().lines as unknown[];
    expect(lines[0]).toBe(first);
    expect(lines[1]).toEqual({ _id: "2", address: { city: "Jackson", zip: "39120" } });
    expect(second.address.city).toBe("Natchez");
  });

  it("shows a compute cell as money, with b falling back to its value", () => {
    show(LINES, { _id: "doc", lines: [{ _id: "1", qty: 3 }] });
    expect($(".lc__box--compute")?.textContent).toBe("$7.50");
  });

  it("draws only the card whose row changed on each keystroke", () => {
    const rows = Array.from({ length: 40 }, (_, index) => ({ _id: String(index), memo: "" }));
    show(LINES, { _id: "doc", lines: rows });
    const memo = $$("input[aria-label=Memo]")[7] as HTMLInputElement;
    for (const text of ["a", "ab", "abc"]) {
      const before = cardRenderCount();
      typeInto(memo, text);
      expect(cardRenderCount() - before).toBe(1);
    }
  });
});

describe("a long card list", () => {
  it("draws every card in list order, in runs, and keeps each drawn card when a row is added", () => {
    const rows = Array.from({ length: 120 }, (_, index) => ({
      _id: String(index),
      sku: `S-${index}`,
    }));
    const section = { ...LINES, section_list_push: { list_push_label: "ADD LINE" } };
    show(section, { _id: "doc", lines: rows });
    const keys = () => $$(".lc").map((card) => card.dataset.rowKey);
    expect(keys()).toEqual(rows.map((row) => `id:${row._id}`));
    expect($$(".lc-list > .lc-chunk").length).toBeGreaterThan(1);
    const before = $$(".lc");
    click($$("button").find((button) => button.textContent.includes("ADD LINE")));
    const after = $$(".lc");
    expect(after).toHaveLength(121);
    after.slice(0, 120).forEach((card, index) => {
      expect(card).toBe(before[index]);
    });
  });
});

describe("a list section", () => {
  const RELATED: Section = {
    section_type: "tab_fragment",
    section_list_key: "related",
    section_list_push: { list_push_label: "ADD ROW", title: "$name" },
    section_table_schema: {
      section_table_columns: [{ section_key: "title" }],
      section_table_removable: true,
    },
  };

  it("removes exactly the one unsaved row whose cross is pressed", () => {
    const held = show(RELATED, { _id: "doc", name: "Acme", related: [] });
    click($$("button").find((button) => button.textContent.includes("ADD ROW")));
    click($$("button").find((button) => button.textContent.includes("ADD ROW")));
    const [first, second] = held.record().related as Record<string, unknown>[];
    expect(first?._tempId).not.toBe(second?._tempId);
    click($$(".lc-table__remove button")[0]);
    expect(held.record().related).toEqual([second]);
    expect($$(".lc-table tr")).toHaveLength(1);
  });

  it("offers no way to add rows in a read-only view", () => {
    show(
      { ...RELATED, section_list_fetch_id: { list_fetch_id_entity: "order" } },
      { _id: "doc", related: [{ _id: "1", title: "x" }] },
      { readOnly: true },
    );
    expect($$("button").map((button) => button.textContent)).toEqual([]);
  });

  it("labels the fetch-id button by its entity and opens the new record", async () => {
    show(
      {
        section_type: "tab_fragment",
        section_list_key: "orders",
        section_list_fetch_id: {
          list_fetch_id_entity: "order",
          list_fetch_id_defaults: { order_company: "$_id" },
        },
      },
      { _id: "c-1", orders: [] },
    );
    const button = $(".lc-add");
    expect(button?.textContent).toBe("+ADD ORDER");
    await act(async () => {
      button?.click();
      await Promise.resolve();
    });
    expect(services.request).toHaveBeenCalledWith("api/crudFetchId", {
      document: { order_company: "c-1" },
      entity: "order",
    });
    expect(services.openBox).toHaveBeenCalledWith("order", "new-1", {
      extra: { order_company: "c-1" },
    });
  });

  it("counts a running time entry up every second and keeps a finished one fixed", () => {
    const section: Section = {
      section_type: "tab_fragment",
      section_list_key: "time",
      section_table_schema: {
        section_table_columns: [{ section_key: "time_in_date", section_type: "live_duration" }],
      },
    };
    show(section, { _id: "doc", time: [{ _id: "1", time_in_date: "2026-03-02T13:58:55Z" }] });
    expect($(".lc-table td")?.textContent).toBe("1:01:05");
    clock += 1000;
    act(() => {
      for (const tick of ticks) tick();
    });
    expect($(".lc-table td")?.textContent).toBe("1:01:06");

    show(section, {
      _id: "doc",
      time: [
        { _id: "1", time_in_date: "2026-03-02T13:58:55Z", time_out_date: "2026-03-02T14:00:00Z" },
      ],
    });
    expect(ticks).toHaveLength(0);
    expect($(".lc-table td")?.textContent).toBe("0:01:05");
  });
});

describe("a single card", () => {
  const SITE: Section = {
    section_type: "card_fragment",
    section_key: "site",
    section_card_schema: {
      card_empty_placeholder: "No site",
      card_header_left: [{ card_header_label: "Site of $name in $missing.path town" }],
      card_sections: [
        { section_type: "text_fragment", section_key: "street", section_label: "Street" },
      ],
    },
  };

  it("shows the object's cells read-only, with a header label filled in", () => {
    show(SITE, { _id: "doc", site: { _id: "s1", name: "Depot", street: "1 Main St" } });
    expect($("input")).toBeNull();
    expect($(".lc__box")?.textContent).toBe("1 Main St");
    expect($(".lc__item")?.textContent).toBe("Site of Depot in  town");
  });

  it.each([
    ["an editable view", false, "No site", true],
    ["a read-only view", true, null, false],
  ])("without an object shows in %s the placeholder %s", (_name, readOnly, text, handle) => {
    show(SITE, { _id: "doc", site: null }, { readOnly });
    expect($(".lc .os-tag")?.textContent ?? null).toBe(text);
    expect(Boolean($(".lc__handle"))).toBe(handle);
  });
});

describe("the item selector", () => {
  const SELECT: Section = {
    section_type: "tab_fragment",
    section_list_key: "lines",
    section_item_select: { item_select_entity: "item", new_item_defaults: { item_unit: "$unit" } },
  };

  it("starts one new record however often 'new' is pressed while it runs", async () => {
    let answer: (value: unknown) => void = () => undefined;
    services.request = vi.fn(() => new Promise((resolve) => (answer = resolve)));
    show(SELECT, { _id: "doc", unit: "box", lines: [] });
    const button = $(".lc-select__new");
    click(button);
    click(button);
    expect(button?.textContent).toBe("…");
    expect(services.request).toHaveBeenCalledTimes(1);
    await act(async () => {
      answer({ document_id: "item-9" });
      await Promise.resolve();
    });
    expect(services.openBox).toHaveBeenCalledWith("item", "item-9", {
      extra: { item_unit: "box" },
    });
    expect(button?.textContent).toBe("new");
  });

  it("logs a failed new record and changes nothing else", async () => {
    services.request = vi.fn(() => Promise.reject(new Error("refused")));
    show(SELECT, { _id: "doc", lines: [] });
    await act(async () => {
      $(".lc-select__new")?.click();
      await Promise.resolve();
    });
    expect(services.log).toHaveBeenCalledWith("ItemSelector new error:", expect.any(Error));
    expect(services.openBox).not.toHaveBeenCalled();
    expect(changes).toEqual([]);
  });

  it("is idle until an entity is chosen from several", () => {
    show(
      {
        ...SELECT,
        section_item_select: {
          item_select_entities: [
            { value: "company", label: "Company" },
            { value: "contact", label: "Contact" },
          ],
        },
      },
      { _id: "doc", lines: [] },
    );
    expect($("select.lc-select__entity option")?.textContent).toBe("select item");
    expect($(".lc-select__search")?.classList.contains("lc-select__search--idle")).toBe(true);
    expect(($(".lc-select__new") as HTMLButtonElement | null)?.disabled).toBe(true);
  });
});

describe("a table of list rows", () => {
  it("opens a row's record and marks the rows whose record is open", () => {
    services.openIds = new Set(["c-2"]);
    services.entityName = (entity) => (entity === "company" ? "Company" : undefined);
    show(
      {
        section_type: "tab_fragment",
        section_list_key: "related",
        section_table_schema: {
          section_table_columns: [
            { section_key: "related_entity", section_type: "entity_map" },
            { section_key: "related_title" },
          ],
          section_table_open: {
            table_open_entity: "$related_entity",
            table_open_key: "$related_id",
          },
          table_is_opened_id: "$related_id",
        },
      },
      {
        _id: "doc",
        related: [
          { _id: "1", related_id: "c-1", related_entity: "company", related_title: "Acme" },
          { _id: "2", related_id: "c-2", related_entity: "company", related_title: "Birch" },
        ],
      },
    );
    const rows = $$(".lc-table tr");
    expect(rows.map((row) => row.querySelector("td")?.className)).toEqual([
      "td-btn td-indicator",
      "td-btn td-indicator td-indicator--open",
    ]);
    expect(
      rows.map((row) => [...row.querySelectorAll("td")].slice(1).map((cell) => cell.textContent)),
    ).toEqual([
      ["Company", "Acme"],
      ["Company", "Birch"],
    ]);
    click(rows[1]?.querySelector("button"));
    expect(services.openBox).toHaveBeenCalledWith("company", "c-2");
  });
});
