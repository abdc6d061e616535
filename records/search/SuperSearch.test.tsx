// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { manualTimers } from "../../client/realtime/testing.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { readSearchHits, type SearchHit } from "../decode/searchHits.ts";
import { SuperSearch } from "./SuperSearch.tsx";
import { SEARCH_DELAY_MS } from "./superSearch.ts";

const HOSTILE = [
  {
    id: "1",
    document_entity: "company",
    document_number: "C-<mark>1</mark>",
    document_title: "Acme",
    highlights: [
      { field: "document_title", snippet: '<mark>Ac</mark>me <img src=x onerror="alert(1)">' },
      { field: "document_sub_title", snippet: "<script>alert(2)</script><mark>HVAC" },
      { field: "document_description", snippet: "<mark><b>bold</b></mark> &lt;i&gt;" },
    ],
    document_blob_snippet: '…<mark>gate</mark> <a href="javascript:x">code</a>…',
    document_tags: ["<b>tag</b>"],
  },
  { id: "2", document_entity: "order", document_title: "Second" },
  { id: "3", document_entity: "order", document_title: "Third" },
];

function renderSearch(hits: SearchHit[]) {
  const clock = manualTimers();
  const search = vi.fn(() => Promise.resolve(hits));
  const openHit = vi.fn();
  const { container, root } = mountRoot();
  act(() => {
    root.render(
      <SuperSearch
        search={search}
        openHit={openHit}
        entityMap={{ company: "Companies", order: "Orders" }}
        timers={clock.timers}
      />,
    );
  });
  const input = container.querySelector<HTMLInputElement>(".super-srch-input");
  if (!input) throw new Error("no input");
  const type = async (text: string) => {
    act(() => {
      input.focus();
      // React follows the value through the prototype's setter, not the instance's.
      // eslint-disable-next-line @typescript-eslint/unbound-method -- called on the input below
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
      setValue?.call(input, text);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => {
      clock.advance(SEARCH_DELAY_MS);
      await Promise.resolve();
    });
  };
  const key = (name: string) => {
    act(() => {
      input.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true }));
    });
  };
  const rows = () => [...document.querySelectorAll(".super-srch-results .srch-result")];
  return { input, type, key, rows, openHit, search };
}

describe("SuperSearch", () => {
  it("draws a hit's snippets as text, with no element but mark from the answer", async () => {
    const { type, rows } = renderSearch(readSearchHits({ hits: HOSTILE }));
    await type("acme");
    const row = rows()[0];
    if (!row) throw new Error("no row");
    const fromAnswer = [...row.querySelectorAll("*")].filter(
      (element) => !element.matches("div, span.os-tag"),
    );
    // Title, sub title, description and passage each mark one piece; the number
    // has no highlight entry, so its field text shows as typed.
    expect(fromAnswer.map((element) => element.tagName)).toEqual(["MARK", "MARK", "MARK", "MARK"]);
    expect(row.querySelector(".srch-result__number")?.textContent).toBe("C-<mark>1</mark>");
    expect(row.querySelectorAll("img, script, b, a, i")).toHaveLength(0);
    expect(row.querySelector(".srch-result__title")?.textContent).toBe(
      'Acme <img src=x onerror="alert(1)">',
    );
    expect(row.querySelector(".srch-result__desc")?.textContent).toBe("<b>bold</b> <i>");
    expect(row.querySelector(".srch-result__entity")?.textContent).toBe("Companies");
    expect(row.querySelector(".os-tag")?.textContent).toBe("<b>tag</b>");
  });

  it("opens the hit the arrow keys reach with Enter, then clears and leaves the input", async () => {
    const { input, type, key, rows, openHit } = renderSearch(readSearchHits({ hits: HOSTILE }));
    await type("o");
    expect(rows()).toHaveLength(3);
    key("ArrowDown");
    key("ArrowDown");
    key("ArrowDown");
    key("ArrowUp");
    expect(rows().map((row) => row.getAttribute("aria-selected"))).toEqual([
      "false",
      "true",
      "false",
    ]);
    expect(input.getAttribute("aria-activedescendant")).toBe(rows()[1]?.id);
    key("Enter");
    expect(openHit).toHaveBeenCalledOnce();
    expect((openHit.mock.calls[0]?.[0] as SearchHit).raw).toBe(HOSTILE[1]);
    expect(input.value).toBe("");
    expect(rows()).toHaveLength(0);
    expect(document.activeElement).not.toBe(input);
  });

  it("clears with Escape, leaves with a second Escape, and says when nothing was found", async () => {
    const { input, type, key } = renderSearch([]);
    await type("zzz");
    expect(document.querySelector(".srch-empty")?.textContent).toBe("No Results Found");
    key("Escape");
    expect(input.value).toBe("");
    expect(document.activeElement).toBe(input);
    key("Escape");
    expect(document.activeElement).not.toBe(input);
  });
});
