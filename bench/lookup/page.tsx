// The page of the lookup benchmark: the real lookup table (with the session
// configuration and window placement it reads) and a table built by hand
// with the same cells and classes, both drawn into the same page. Each
// sample answers milliseconds from "the page of rows is here" until the
// browser has laid the table out.

import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { SignInProvider } from "../../client/auth/SignInProvider.tsx";
import { createSignInState } from "../../client/auth/signInState.ts";
import { createShellBridge } from "../../client/shell-bridge/index.ts";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";
import { ConfigProvider } from "../../records/config/ConfigProvider.tsx";
import { createConfigStore } from "../../records/config/configStore.ts";
import type { HitDoc } from "../../records/config/types.ts";
import { cellContent } from "../../records/lookup/cellRules.ts";
import { tableColumnsFor } from "../../records/lookup/columns.ts";
import { LookupTable } from "../../records/lookup/LookupTable.tsx";
import { createPlacementStore } from "../../records/placement/placementStore.ts";
import { WorkSpaceProvider } from "../../records/placement/WorkSpaceProvider.tsx";
import "../../assets/style.css";
import "../../records/lookup/lookup.css";

const ROWS = 1000;
const COLUMNS = [
  { table_column_type: "icon_lock" },
  { table_column_type: "icon_flag", tile_table_key: "document_flagged" },
  { table_column_key: "document_number", table_column_label: "No.", table_column_width: "90px" },
  { table_column_key: "document_title", table_column_label: "Name", table_column_width: "200px" },
  { table_column_key: "next", table_column_label: "Next contact", table_column_type: "next_contact" },
  {
    table_column_key: "status",
    table_column_label: "Status",
    table_column_type: "status_tag",
    tile_table_tag_colors: { active: "os-bg--green", prospect: "os-bg--blue", closed: "os-bg--gray" },
  },
  { table_column_key: "company", table_column_label: "Company", tile_table_object_key: "document_title" },
  { table_column_key: "ordered", table_column_label: "Ordered", table_column_type: "date_short" },
  { table_column_key: "total", table_column_label: "Total", table_column_type: "money" },
  { table_column_key: "$address.city", table_column_label: "City" },
];
const STATUSES = ["active", "prospect", "closed"];
const HOUR = 3_600_000;

function makeRows(): HitDoc[] {
  const now = Date.now();
  return Array.from({ length: ROWS }, (_, i) => ({
    _id: `row${i}`,
    document_number: `SO-${10001 + i}`,
    document_title: `Record number ${i}`,
    document_flagged: i % 17 === 0,
    next: i % 5 === 0 ? null : new Date(now + (i - 300) * HOUR).toISOString(),
    status: STATUSES[i % 3],
    company: { _id: `c${i % 40}`, document_title: `Company ${i % 40}` },
    ordered: new Date(now - i * 24 * HOUR).toISOString(),
    total: (i * 1234.5) % 100000,
    address: { city: ["Franklin", "Murfreesboro", "Nashville"][i % 3] },
  }));
}

const stage = document.getElementById("stage") as HTMLDivElement;
stage.style.cssText = "position:fixed;inset:0;display:flex;";

function layout(): void {
  // Reading a layout value makes the browser lay the table out now.
  void stage.offsetHeight;
}

function answer(rows: HitDoc[]) {
  return Promise.resolve({
    lookupDoc: { _id: "L", lookup_section: "Bench", lookup_entity: "contact", lookup_page: 0 },
    tableColumns: COLUMNS,
    results: { hits: rows, hits_pages: 40, hits_count: rows.length * 40 },
  });
}

/**
 * Resolves once the page's rows are drawn (checked after each DOM change):
 * the first row is there, and with it every row the table draws (all of
 * them by hand; those in view, when the lookup table draws a window).
 */
function rowsDrawn(): Promise<void> {
  const drawn = () => stage.querySelector("tbody tr[data-id=row0]") !== null;
  if (drawn()) return Promise.resolve();
  return new Promise((done) => {
    const observer = new MutationObserver(() => {
      if (drawn()) {
        observer.disconnect();
        done();
      }
    });
    observer.observe(stage, { childList: true, subtree: true });
  });
}

interface Mounted {
  config: ReturnType<typeof createConfigStore>;
  unmount: () => void;
}

function mountLookupTable(rows: HitDoc[]): Mounted {
  const backend = memoryStore({ systemEnv: "main", mainAccessToken: "bench" });
  const storage = createClientStorage(() => backend);
  const config = createConfigStore({ postFetch: () => answer(rows), log: () => undefined });
  const placement = createPlacementStore({ storage });
  const root = createRoot(stage);
  flushSync(() => {
    root.render(
      <SignInProvider state={createSignInState({ storage, reload: () => undefined })}>
        <WorkSpaceProvider store={placement} bridge={createShellBridge()}>
          <ToastProvider>
            <ConfigProvider surface="vantle" storage={storage} store={config}>
              <div className="tile-view tile-view--cap-0">
                <div className="tile-view__data">
                  <LookupTable onRowChosen={() => undefined} onNew={() => undefined} />
                </div>
              </div>
            </ConfigProvider>
          </ToastProvider>
        </WorkSpaceProvider>
      </SignInProvider>,
    );
  });
  return {
    config,
    unmount: () => {
      root.unmount();
    },
  };
}

/** How many rows the lookup table drew for the last page. */
let drawnRows = 0;

/** The lookup table: from the page's answer until its rows are laid out. */
async function lookupPage(): Promise<number> {
  const rows = makeRows();
  const mounted = mountLookupTable(rows);
  layout();
  const start = performance.now();
  await mounted.config.setLookup({ lookup_section: "Bench", lookup_entity: "contact" });
  await rowsDrawn();
  layout();
  const ms = performance.now() - start;
  drawnRows = stage.querySelectorAll("tbody tr[data-id]").length;
  mounted.unmount();
  return ms;
}

function handCell(td: HTMLTableCellElement, column: (typeof COLUMNS)[number], row: HitDoc, now: number) {
  const content = cellContent(column, row, {
    locked: false,
    flagged: undefined,
    narrow: false,
    now,
  });
  let node: Node | null = null;
  if (content.kind === "text") node = document.createTextNode(content.text);
  else if (content.kind === "tag") {
    const tag = document.createElement("span");
    tag.className = `os-tag ${content.className}`.trimEnd();
    tag.textContent = content.text;
    node = tag;
  } else if (content.kind === "flag" || content.kind === "lock" || content.kind === "dot") {
    const icon = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    icon.setAttribute("class", "lk-icon");
    icon.setAttribute("width", "12");
    icon.setAttribute("height", "12");
    icon.setAttribute("viewBox", "0 0 16 16");
    const shape = document.createElementNS("http://www.w3.org/2000/svg", "path");
    shape.setAttribute("d", "M4 2h9l-2 3.5L13 9H4z");
    icon.append(shape);
    node = icon;
  }
  return node;
}

function handRow(row: HitDoc, columns: ReturnType<typeof tableColumnsFor>, now: number) {
  const tr = document.createElement("tr");
  tr.className = "os-data-table__row";
  tr.dataset.id = row._id;
  tr.addEventListener("click", () => undefined);
  fillHandRow(tr, row, columns, now);
  return tr;
}

function fillHandRow(
  tr: HTMLTableRowElement,
  row: HitDoc,
  columns: ReturnType<typeof tableColumnsFor>,
  now: number,
) {
  tr.replaceChildren();
  for (const column of columns) {
    const td = document.createElement("td");
    const node = handCell(td, column.def, row, now);
    if (column.className !== "") {
      td.className = column.className;
      if (node) td.append(node);
    } else {
      const clip = document.createElement("div");
      clip.className = "lk-cell";
      clip.style.maxWidth = `${column.cellMaxWidth ?? 200}px`;
      if (node) clip.append(node);
      td.append(clip);
    }
    tr.append(td);
  }
}

/** The same page built by hand with the DOM: from the page's answer until it is laid out. */
async function handPage(): Promise<number> {
  const shell = document.createElement("div");
  shell.className = "tile-view tile-view--cap-0";
  shell.innerHTML =
    '<div class="tile-view__data"><div class="tile-left"><div class="tile-left__header"></div><div class="tile-left__body"></div></div></div>';
  stage.append(shell);
  const body = shell.querySelector(".tile-left__body") as HTMLDivElement;
  layout();
  const rows = makeRows();
  const start = performance.now();
  const page = (await answer(rows)).results.hits;
  const now = Date.now();
  const columns = tableColumnsFor(COLUMNS, Math.round(body.getBoundingClientRect().width));
  const table = document.createElement("table");
  table.className = "ui-table os-data-table";
  const headRow = table.createTHead().insertRow();
  for (const column of columns) {
    const th = document.createElement("th");
    if (column.className) th.className = column.className;
    if (column.headerWidth) th.style.width = column.headerWidth;
    th.textContent = column.label;
    headRow.append(th);
  }
  const tbody = table.createTBody();
  for (const row of page) tbody.append(handRow(row, columns, now));
  body.append(table);
  layout();
  const ms = performance.now() - start;
  shell.remove();
  return ms;
}

/** A pushed change of one record: the lookup table's row, and the same row redone by hand. */
async function refresh(kind: "lookup" | "hand", samples: number): Promise<number[]> {
  const times: number[] = [];
  if (kind === "lookup") {
    const mounted = mountLookupTable(makeRows());
    await mounted.config.setLookup({ lookup_section: "Bench", lookup_entity: "contact" });
    await rowsDrawn();
    for (let i = 0; i < samples; i++) {
      layout();
      const start = performance.now();
      mounted.config.socketUpdateTableRow("contact", { _id: "row10", document_title: `Renamed ${i}` }, false);
      await Promise.resolve();
      const cell = stage.querySelector("tr[data-id=row10]");
      if (!cell?.textContent.includes(`Renamed ${i}`)) await Promise.resolve();
      layout();
      times.push(performance.now() - start);
    }
    mounted.unmount();
  } else {
    await handPage(); // warms the same code
    const shell = document.createElement("div");
    shell.className = "tile-view tile-view--cap-0";
    stage.append(shell);
    const table = document.createElement("table");
    table.className = "ui-table os-data-table";
    shell.append(table);
    const rows = makeRows();
    const columns = tableColumnsFor(COLUMNS, 1200);
    const tbody = table.createTBody();
    const now = Date.now();
    for (const row of rows) tbody.append(handRow(row, columns, now));
    for (let i = 0; i < samples; i++) {
      layout();
      const start = performance.now();
      const tr = tbody.querySelector<HTMLTableRowElement>("tr[data-id=row10]");
      if (tr) fillHandRow(tr, { ...rows[10], document_title: `Renamed ${i}` } as HitDoc, columns, Date.now());
      layout();
      times.push(performance.now() - start);
    }
    shell.remove();
  }
  return times;
}

declare global {
  interface Window {
    __lookupBench?: {
      page: (kind: "lookup" | "hand") => Promise<number>;
      drawnRows: () => number;
      refresh: (kind: "lookup" | "hand", samples: number) => Promise<number[]>;
    };
  }
}

window.__lookupBench = {
  page: (kind) => (kind === "lookup" ? lookupPage() : handPage()),
  drawnRows: () => drawnRows,
  refresh,
};
