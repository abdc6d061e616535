// @vitest-environment happy-dom

import { act, type ReactNode } from "react";
import { type Root } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { createWorkspaceRegistry } from "../workspace/registry.ts";
import type { DocRecord } from "../workspace/types.ts";
import { WorkspaceRegistryProvider } from "../workspace/WorkspaceRegistryProvider.tsx";
import { COMPILE_ERROR } from "./calculations.ts";
import { DocumentView, type DocumentViewProps } from "./DocumentView.tsx";
import { createInProcessEvaluator } from "./evaluator.ts";
import type { BoxConfigCtx, SaveCtx, WindowController } from "./windowController.ts";

let container: HTMLDivElement;
let root: Root;
let show: (node: ReactNode) => void;
beforeEach(() => {
  ({ container, root } = mountRoot());
  const registry = createWorkspaceRegistry();
  show = (node) => {
    root.render(<WorkspaceRegistryProvider registry={registry}>{node}</WorkspaceRegistryProvider>);
  };
});

const TITLES = { section_table_columns: [{ section_key: "document_title" }] };

const SCHEMA = {
  sections: [
    { section_type: "text_fragment", section_key: "name", section_label: "Name", section_span: 2 },
    { section_type: "number_fragment", section_key: "qty", section_label: "Quantity" },
    { section_type: "section_break" },
    {
      section_type: "section_tabs",
      section_tabs: [
        { tab_label: "Orders", tab_value: "orders" },
        { tab_label: "Notes", tab_value: "notes" },
      ],
      section_default_tab: "orders",
    },
    { section_type: "tab_fragment", section_list_key: "orders", section_table_schema: TITLES },
    { section_type: "tab_fragment", section_list_key: "notes", section_table_schema: TITLES },
    { section_type: "chart_fragment", section_key: "name" },
  ],
  calculations: [] as unknown[],
  can_save: true,
  can_files: true,
  header_menu: [{ header_menu_type: "menu_break" }],
};

const RECORD: DocRecord = {
  _id: "7",
  document_title: "Acme",
  name: "Acme",
  qty: 2,
  orders: [{ document_title: "Order 1" }],
  notes: [{ document_title: "Called them" }],
};

interface Setup {
  record?: DocRecord;
  schema?: Record<string, unknown> | null;
  props?: Partial<DocumentViewProps>;
}

async function render({ record = RECORD, schema = SCHEMA, props = {} }: Setup = {}) {
  const saveCtx: SaveCtx[] = [];
  const boxCtx: BoxConfigCtx[] = [];
  const controller: WindowController = {
    setTitle: vi.fn(),
    setSaveCtx: (ctx) => saveCtx.push(ctx),
    setBoxConfigCtx: (ctx) => boxCtx.push(ctx),
  };
  const log = vi.fn();
  const postFetch = vi.fn((path: string) =>
    path === "api/crudFetch"
      ? Promise.resolve({
          ...record,
          ...(schema ? { box_config: { workspaceSchema: schema } } : {}),
        })
      : Promise.reject(new Error(`unexpected ${path}`)),
  );
  const view = (extra: Partial<DocumentViewProps>) => (
    <DocumentView
      entity="company"
      documentId="7"
      controller={controller}
      postFetch={postFetch}
      log={log}
      createEvaluator={createInProcessEvaluator}
      {...props}
      {...extra}
    />
  );
  await act(async () => {
    show(view({}));
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  await settle();
  return {
    controller,
    log,
    postFetch,
    saveCtx,
    boxCtx,
    lastSave: () => saveCtx[saveCtx.length - 1],
    rerender: async (extra: Partial<DocumentViewProps>) => {
      await act(async () => {
        show(view(extra));
        await Promise.resolve();
      });
    },
  };
}

async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

const $ = (css: string) => container.querySelector<HTMLElement>(css);
const texts = (css: string) =>
  [...container.querySelectorAll(css)].map((node) => node.textContent.trim());

async function type(css: string, value: string) {
  const field = $(css) as HTMLInputElement;
  await act(async () => {
    // eslint-disable-next-line @typescript-eslint/unbound-method
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    setter?.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    await Promise.resolve();
  });
  await settle();
}

describe("DocumentView", () => {
  it("shows Loading… until the record comes, then its sections in schema order", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const postFetch = vi.fn(() => new Promise((resolve) => (answer = resolve)));
    await act(async () => {
      show(<DocumentView entity="company" documentId="7" postFetch={postFetch} />);
      await Promise.resolve();
    });
    expect($(".sw-loading")?.textContent).toBe("Loading…");
    await act(async () => {
      answer({ ...RECORD, box_config: { workspaceSchema: SCHEMA } });
      await Promise.resolve();
    });
    expect(texts(".sw-section-slot .os-label")).toEqual(["Name", "Quantity"]);
    expect($(".sw-break")).not.toBeNull();
    // The unknown section type gets no slot; one list shows, under its tab.
    expect(container.querySelectorAll(".sw-section-slot")).toHaveLength(5);
  });

  it("says the document failed to load when the fetch fails", async () => {
    const postFetch = vi.fn(() => Promise.reject(new Error("offline")));
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await act(async () => {
      show(<DocumentView entity="company" documentId="7" postFetch={postFetch} log={vi.fn()} />);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect($(".sw-loading")?.textContent).toBe("Failed to load document.");
    expect(consoleError).toHaveBeenCalledWith("WorkSpaceResolver fetch error:", expect.any(Error));
    consoleError.mockRestore();
  });

  it("switches tabs as view state, which never counts as unsaved", async () => {
    const t = await render();
    expect(texts(".sw-tabs .is-active")).toEqual(["Orders"]);
    expect(texts(".lc-table td")).toEqual(["Order 1"]);
    await act(async () => {
      [...container.querySelectorAll<HTMLElement>(".sw-tabs button")][1]?.click();
      await Promise.resolve();
    });
    expect(texts(".sw-tabs .is-active")).toEqual(["Notes"]);
    expect(texts(".lc-table td")).toEqual(["Called them"]);
    expect(t.lastSave()?.hasUnsavedChanges).toBe(false);
  });

  it("marks the document unsaved after an edit and tells the frame its title and save offer", async () => {
    const t = await render();
    expect(t.controller.setTitle).toHaveBeenLastCalledWith("Acme");
    expect(t.boxCtx.at(-1)).toMatchObject({
      canSave: true,
      canFiles: true,
      documentId: "7",
      entity: "company",
    });
    expect(t.lastSave()).toMatchObject({
      hasUnsavedChanges: false,
      saving: false,
      temp: true,
      inactive: false,
    });

    await type("[data-field=name] input", "Acme Ltd");
    expect(($("[data-field=name] input") as HTMLInputElement).value).toBe("Acme Ltd");
    expect(t.lastSave()?.hasUnsavedChanges).toBe(true);
  });

  it("offers no save, files or menu in read-only mode, and its fields take no edits", async () => {
    const t = await render({
      props: {
        readOnly: true,
        documentId: null,
        record: { data: RECORD, boxConfig: { workspaceSchema: SCHEMA } },
      },
    });
    expect(t.boxCtx.at(-1)).toMatchObject({ canSave: false, canFiles: false, headerMenu: [] });
    expect(($("[data-field=name] input") as HTMLInputElement).readOnly).toBe(true);
    expect(t.postFetch).not.toHaveBeenCalled();
  });

  it("changes nothing when a calculation returns the record's own values", async () => {
    const schema = {
      ...SCHEMA,
      calculations: ["function (doc) { return { qty: doc.qty, name: doc.name }; }"],
    };
    const t = await render({ schema });
    await settle();
    expect(t.saveCtx.every((ctx) => !ctx.hasUnsavedChanges)).toBe(true);
    expect(t.log).not.toHaveBeenCalled();
  });

  it("applies a calculation's result as an unsaved change, and again after an edit", async () => {
    const schema = {
      ...SCHEMA,
      calculations: [{ calculation_fn: "(doc) => ({ name: String(doc.qty * 10) })" }],
    };
    const t = await render({ schema });
    await settle();
    expect(($("[data-field=name] input") as HTMLInputElement).value).toBe("20");
    expect(t.lastSave()?.hasUnsavedChanges).toBe(true);
    await type("[data-field=qty] input", "3");
    await settle();
    expect(($("[data-field=name] input") as HTMLInputElement).value).toBe("30");
  });

  it("stays usable with one log line when a calculation does not compile", async () => {
    const schema = { ...SCHEMA, calculations: ["function (doc) { return {"] };
    const t = await render({ schema });
    await type("[data-field=name] input", "Renamed");
    expect(t.log).toHaveBeenCalledTimes(1);
    expect(t.log).toHaveBeenCalledWith(COMPILE_ERROR, expect.stringContaining("SyntaxError"));
    expect(($("[data-field=name] input") as HTMLInputElement).value).toBe("Renamed");
  });

  it("shows the record with its meta__ fields as indented JSON in raw mode", async () => {
    const record = { ...RECORD, meta__active_tab: "notes" };
    await render({ record, props: { raw: true } });
    const raw = $(".sw-raw");
    expect(raw?.textContent).toBe(JSON.stringify(record, null, 2));
    expect($(".sw-body")).toBeNull();
  });

  it("shows a record without a layout as raw JSON", async () => {
    await render({ schema: null });
    expect(JSON.parse($(".sw-raw")?.textContent ?? "")).toEqual(RECORD);
  });

  it("marks snapshot slots and tabs by their difference status", async () => {
    await render({
      props: {
        readOnly: true,
        documentId: null,
        record: { data: RECORD, boxConfig: { workspaceSchema: SCHEMA } },
        differences: { name: "changed", "orders[1].x": "added" },
        tabSummaries: { notes: "removed" },
      },
    });
    expect($("[data-field=name]")?.closest(".sw-section-slot")?.className).toContain(
      "sw-slot--changed",
    );
    expect($("[data-field=qty]")?.closest(".sw-section-slot")?.className).not.toContain(
      "sw-slot--",
    );
    expect(texts(".sw-tabs .sw-slot--removed")).toEqual(["Notes"]);
  });
});
