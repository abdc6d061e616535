// The page of the list-edit benchmark, injected into the app's own page: an
// order's Lines section with 1,000 line cards, drawn by the list section the
// document view uses, over a record held as the workspace holds it (every
// edit is a new record with a new list in which untouched rows stay the same
// objects). With `memo` off, every card draws again on every change: the
// peer. Each key is timed from its keydown to the first moment after the
// frame that shows it (an animation frame, then a message), and the cards
// drawn for it are counted.

import { useLayoutEffect, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { ListSectionView } from "../../records/lists/ListSectionView.tsx";
import { cardRenderCount } from "../../records/lists/renderCount.ts";

export const LINES = 1000;

const SECTION = {
  section_type: "tab_fragment",
  section_list_key: "order_lines",
  section_span: 4,
  section_list_push: { list_push_label: "ADD LINE", line_quantity: 1 },
  section_card_schema: {
    card_draggable: true,
    card_ghost_line1: "$line_description",
    card_ghost_line2: "$line_sku",
    card_header_left: [{ card_header_label: "$line_sku", section_key: "line_sku" }],
    card_sections: [
      { section_type: "text_fragment", section_key: "line_description", section_label: "Description", section_span: 4 },
      { section_type: "text_fragment", section_key: "line_sku", section_label: "SKU", section_span: 1 },
      { section_type: "number_fragment", section_key: "line_quantity", section_label: "Qty", section_span: 1 },
      { section_type: "money_fragment", section_key: "line_unit_price", section_label: "Unit price", section_span: 1 },
      {
        section_type: "compute",
        section_key: "line_amount",
        section_label: "Amount",
        section_span: 1,
        section_compute: {
          op: "mul",
          a: { key: "line_quantity", fallback_value: 0 },
          b: { key: "line_unit_price", fallback_value: 0 },
        },
      },
    ],
  },
};

function makeRecord(count: number): Record<string, unknown> {
  const lines = Array.from({ length: count }, (_, index) => ({
    _id: `line-${index}`,
    line_number: index + 1,
    line_sku: `SKU-${String(10000 + index)}`,
    line_description: `Stock item number ${index + 1}`,
    line_unit: "each",
    line_quantity: (index % 17) + 1,
    line_unit_price: 3.25 + (index % 50),
  }));
  return { _id: "bench-order", document_title: "Benchmark order", order_lines: lines };
}

function Order({ memo, lines }: { memo: boolean; lines: number }) {
  const [record, setRecord] = useState(() => makeRecord(lines));
  useLayoutEffect(() => {
    if (keyAt !== null) commits.push(performance.now() - keyAt);
  }, [record]);
  return (
    <ListSectionView
      section={SECTION}
      record={record}
      readOnly={false}
      entity="order"
      memoRows={memo}
      onChange={(name, value) => {
        setRecord((current) => ({ ...current, [name]: value }));
      }}
    />
  );
}

const host = document.createElement("div");
host.id = "list-edit-bench";
host.style.cssText =
  "position:fixed;inset:0;z-index:2147483647;overflow:auto;background:white;padding:12px;width:900px";
document.body.appendChild(host);
const root = createRoot(host);

let samples: number[] = [];
/** From each key to the start of the frame that shows it (before its style, layout and paint). */
let frames: number[] = [];
let renders: number[] = [];
/** From each key to React's commit of the change it made. */
let commits: number[] = [];
let keyAt: number | null = null;

document.addEventListener(
  "keydown",
  () => {
    const start = performance.now();
    keyAt = start;
    const before = cardRenderCount();
    requestAnimationFrame(() => {
      frames.push(performance.now() - start);
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        samples.push(performance.now() - start);
        renders.push(cardRenderCount() - before);
      };
      channel.port2.postMessage(null);
    });
  },
  true,
);

function afterPaint(): Promise<number> {
  return new Promise((done) => {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        done(performance.now());
      };
      channel.port2.postMessage(null);
    });
  });
}

declare global {
  interface Window {
    __listEditBench?: {
      /** Draws a fresh order of `lines` lines (1,000 unless told); resolves to the times until React committed it, until its first frame was painted and until a frame showing every card was. */
      open: (memo: boolean, lines?: number) => Promise<{ commit: number; paint: number; whole: number }>;
      results: () => { samples: number[]; frames: number[]; renders: number[]; commits: number[]; cards: number };
      painted: (count: number) => Promise<void>;
      close: () => void;
    };
  }
}

window.__listEditBench = {
  async open(memo, lines = LINES) {
    root.render(null);
    await afterPaint();
    samples = [];
    frames = [];
    renders = [];
    commits = [];
    keyAt = null;
    const start = performance.now();
    flushSync(() => {
      root.render(<Order memo={memo} lines={lines} />);
    });
    const committed = performance.now();
    const painted = await afterPaint();
    // A long list shows its first cards at once and the rest right after.
    while (host.querySelectorAll(".lc").length < lines) await afterPaint();
    const whole = await afterPaint();
    return { paint: painted - start, commit: committed - start, whole: whole - start };
  },
  results: () => ({ samples, frames, renders, commits, cards: host.querySelectorAll(".lc").length }),
  painted(count) {
    const until = performance.now() + 3000;
    return new Promise((done) => {
      const check = () => {
        if (samples.length >= count || performance.now() > until) done();
        else setTimeout(check, 1);
      };
      check();
    });
  },
  close() {
    root.render(null);
  },
};
