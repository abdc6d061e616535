// The search-render benchmark, run inside the app's own page (whose style
// sheet it uses; the window leaves that page for no other): the top-bar
// search (the real view, store and row rules) and a hand-built DOM list of
// the same hits with the same classes and markup, side by side. Each answer of 20 hits with
// highlights is resolved at the start of a frame; the time runs until that
// frame has been painted (a message posted from the frame's callback, which
// runs after the paint).

import { createRoot } from "react-dom/client";
import { readSearchHits, type SearchHit } from "../../records/decode/searchHits.ts";
import { hitDisplay, type HighlightPiece } from "../../records/search/hitDisplay.ts";
import { SuperSearch } from "../../records/search/SuperSearch.tsx";
import type { SearchTimers } from "../../records/search/superSearch.ts";

type Kind = "search" | "peer";

const ENTITY_MAP = { company: "Companies", contact: "Contacts", order: "Orders" };
const WORDS = ["harpeth", "valley", "mechanical", "cooling", "gate", "code", "north", "plumbing"];
const NOTES =
  "…called ahead, the <mark>gate</mark> code is 4411 and the service entrance is behind the loading dock…";

/** Twenty hits of one answer; `round` makes each answer's ids and texts new. */
function answer(round: number): SearchHit[] {
  const word = WORDS[round % WORDS.length] ?? "gate";
  const hits = Array.from({ length: 20 }, (_, i) => {
    const entity = (["company", "contact", "order"] as const)[i % 3];
    const n = round * 20 + i;
    return {
      id: `h${String(n)}`,
      document_entity: entity,
      document_number: `SO-${String(10000 + n)}`,
      document_title: `${word} Record ${String(n)}`,
      document_sub_title: `Franklin & Sons · ${word}`,
      document_description: `open · $${String(n * 13)}.00 · due 03/14/2026`,
      document_tags: i % 2 ? ["hvac", "emergency"] : ["billing"],
      highlights: [
        { field: "document_title", snippet: `<mark>${word}</mark> Record ${String(n)}` },
        { field: "document_sub_title", snippet: `Franklin &amp; Sons · <mark>${word}</mark>` },
      ],
      document_blob_snippet: i % 3 === 0 ? NOTES : undefined,
    };
  });
  return readSearchHits({ hits });
}

// The top-bar search runs its search at once in this page: no typing pause.
const noDelay: SearchTimers = {
  setTimeout: (run) => {
    run();
    return 0;
  },
  clearTimeout: () => undefined,
};

let release: ((hits: SearchHit[]) => void) | null = null;
const search = () =>
  new Promise<SearchHit[]>((resolve) => {
    release = resolve;
  });

// The app's own tree (its sign-in screen) steps aside.
document.getElementById("root")?.style.setProperty("display", "none");
const stage = document.createElement("div");
stage.style.cssText = "position:fixed;inset:0;";
document.body.append(stage);
const bar = document.createElement("div");
bar.className = "bar bar--top";
stage.append(bar);
createRoot(bar).render(
  <SuperSearch
    search={search}
    openHit={() => undefined}
    entityMap={ENTITY_MAP}
    timers={noDelay}
  />,
);

// The hand-built list: the same panel class, rows, classes and marks, placed
// beside the search's panel.
const peerPanel = document.createElement("div");
peerPanel.className = "super-srch-results";
peerPanel.style.cssText = "top:60px;left:600px;";
document.body.append(peerPanel);

function appendPieces(parent: HTMLElement, pieces: readonly HighlightPiece[]): void {
  for (const piece of pieces) {
    if (piece.marked) {
      const mark = document.createElement("mark");
      mark.textContent = piece.text;
      parent.append(mark);
    } else parent.append(piece.text);
  }
}

function div(className: string, pieces?: readonly HighlightPiece[] | null): HTMLDivElement {
  const element = document.createElement("div");
  element.className = className;
  if (pieces) appendPieces(element, pieces);
  return element;
}

function drawPeer(hits: readonly SearchHit[]): void {
  const rows = hits.map((hit) => {
    const shown = hitDisplay(hit, ENTITY_MAP);
    const row = div("srch-result");
    row.setAttribute("role", "option");
    const left = div("srch-result__left");
    left.append(div("srch-result__entity", [{ text: shown.entity, marked: false }]));
    left.append(div("srch-result__number", shown.number));
    const right = div("srch-result__right");
    right.append(div("srch-result__title", shown.title));
    if (shown.subTitle) right.append(div("srch-result__sub", shown.subTitle));
    if (shown.description) right.append(div("srch-result__desc", shown.description));
    if (shown.passage) right.append(div("srch-result__passage", shown.passage));
    if (shown.tags.length > 0) {
      const tags = div("srch-result__tags");
      for (const tag of shown.tags) {
        const span = document.createElement("span");
        span.className = "os-tag";
        span.textContent = tag;
        tags.append(span);
      }
      right.append(tags);
    }
    row.append(left, right);
    return row;
  });
  peerPanel.replaceChildren(...rows);
}

const frame = () =>
  new Promise<void>((done) => {
    requestAnimationFrame(() => {
      done();
    });
  });

const input = () => document.querySelector<HTMLInputElement>(".super-srch-input");

/** Types a query into the search, which asks for its answer at once. */
async function typeQuery(text: string): Promise<void> {
  const box = input();
  if (!box) throw new Error("no search input");
  box.focus();
  // React follows the value through the prototype's setter.
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  setValue?.call(box, text);
  box.dispatchEvent(new Event("input", { bubbles: true }));
  await frame();
}

/** Resolves one answer at the start of a frame; the milliseconds until that frame was painted. */
function measure(kind: Kind, hits: SearchHit[]): Promise<number> {
  return new Promise((done, fail) => {
    requestAnimationFrame(() => {
      const start = performance.now();
      if (kind === "search") {
        if (!release) {
          fail(new Error("the search asked for no answer"));
          return;
        }
        release(hits);
        release = null;
      } else {
        void Promise.resolve(hits).then(drawPeer);
      }
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        done(performance.now() - start);
      };
      channel.port2.postMessage(null);
    });
  });
}

let round = 0;

async function run(kind: Kind, answers: number): Promise<number[]> {
  const times: number[] = [];
  for (let i = 0; i < answers; i++) {
    round++;
    const hits = answer(round);
    if (kind === "search") await typeQuery(`q${String(round)}`);
    else await frame();
    times.push(await measure(kind, hits));
    const shown =
      kind === "search"
        ? document.querySelectorAll(".super-srch-results[role=listbox] .srch-result").length
        : peerPanel.querySelectorAll(".srch-result").length;
    if (shown !== 20) throw new Error(`${kind} shows ${String(shown)} rows, not 20`);
  }
  return times;
}

declare global {
  interface Window {
    __searchBench?: { run: (kind: Kind, answers: number) => Promise<number[]> };
  }
}

window.__searchBench = { run };
