// @vitest-environment happy-dom

import { act, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { typeInto } from "./typeInto.ts";
import { MultiSearchBox } from "./MultiSearchBox.tsx";
import type { SearchTimers } from "./searchController.ts";
import { SearchBox, type SearchBoxProps } from "./SearchBox.tsx";
import type { SearchRecord } from "./searchHits.ts";

/** Timers the test runs by hand: `flush` runs every one due. */
function handTimers() {
  const due = new Map<number, () => void>();
  let next = 0;
  const timers: SearchTimers = {
    setTimeout: (run) => {
      due.set(++next, run);
      return next;
    },
    clearTimeout: (handle) => {
      due.delete(handle as number);
    },
  };
  const flush = () => {
    act(() => {
      for (const [handle, run] of [...due]) {
        due.delete(handle);
        run();
      }
    });
  };
  return { timers, flush };
}

/** A request function whose answers the test gives, in any order. */
function heldRequests() {
  const calls: { body: Record<string, unknown>; answer: (hits: unknown[]) => Promise<void> }[] = [];
  const request = vi.fn(
    (_path: string, body?: unknown) =>
      new Promise<unknown>((resolve) => {
        calls.push({
          body: body as Record<string, unknown>,
          answer: async (hits) => {
            await act(async () => {
              resolve({ hits });
              await Promise.resolve();
            });
          },
        });
      }),
  );
  return { request, calls };
}

function click(element: Element | null | undefined) {
  if (!element) throw new Error("nothing to click");
  act(() => {
    (element as HTMLElement).click();
  });
}

const options = () => [...document.querySelectorAll<HTMLElement>(".ac__dropdown .ac__option")];

function render(props: Partial<SearchBoxProps> = {}) {
  const { container, root } = mountRoot();
  const { timers, flush } = handTimers();
  const { request, calls } = heldRequests();
  const reported: (SearchRecord | null)[] = [];
  function Holder() {
    const [value, setValue] = useState<SearchRecord | null>(props.value ?? null);
    return (
      <SearchBox
        request={request}
        timers={timers}
        {...props}
        value={value}
        onChange={(next) => {
          reported.push(next);
          setValue(next);
        }}
      />
    );
  }
  act(() => {
    root.render(<Holder />);
  });
  const input = container.querySelector("input");
  if (!input) throw new Error("no input");
  return { input, flush, calls, request, reported };
}

describe("SearchBox", () => {
  it("searches the typed text and, after a pick, a late answer does not reopen the list", async () => {
    const { input, flush, calls, reported } = render({ entity: "company" });
    typeInto(input, "ac");
    flush();
    expect(calls.map((call) => call.body)).toEqual([{ q: "ac", entity: "company" }]);
    await calls[0]?.answer([{ _id: "c1", document_title: "Acme" }]);
    expect(options().map((option) => option.textContent)).toEqual(["Acme"]);

    typeInto(input, "acm");
    flush();
    click(options()[0]);
    expect(reported.at(-1)).toEqual({ _id: "c1", document_title: "Acme" });
    expect(input.value).toBe("Acme");
    expect(document.querySelector(".ac__dropdown")).toBeNull();

    await calls[1]?.answer([{ _id: "c2", document_title: "Acme West" }]);
    expect(options()).toEqual([]);
    expect(input.getAttribute("aria-busy")).toBe("false");
  });

  it("shows the latest search's hits whatever order the answers come in", async () => {
    const { input, flush, calls } = render();
    typeInto(input, "a");
    flush();
    typeInto(input, "ab");
    flush();
    await calls[1]?.answer([{ _id: "2", document_title: "Abbot" }]);
    await calls[0]?.answer([{ _id: "1", document_title: "Alder" }]);
    expect(options().map((option) => option.textContent)).toEqual(["Abbot"]);
  });

  it("renders a hit's markup as text, with no element other than mark", async () => {
    const { input, flush, calls } = render({ resultsDepth: 3 });
    typeInto(input, "x");
    flush();
    await calls[0]?.answer([
      {
        _id: "1",
        document_entity: "company",
        document_title: "<img src=x onerror=alert(1)>",
        document_description: "plain",
        highlights: [
          {
            field: "document_title",
            snippet: '<mark>Ac</mark>me <img src=x onerror="alert(1)"><script>1</script>',
          },
          { field: "document_sub_title", snippet: "<em>Ha</em>rbor <b>bold</b> &lt;i&gt;" },
        ],
      },
    ]);
    const [option] = options();
    const fields = [...(option?.querySelectorAll(".ac__title, .ac__subtitle, .ac__desc") ?? [])];
    expect(fields.map((field) => field.textContent)).toEqual([
      'Acme <img src=x onerror="alert(1)"><script>1</script>',
      "Harbor <b>bold</b> <i>",
      "plain",
    ]);
    const inside = fields.flatMap((field) => [...field.querySelectorAll("*")]);
    expect(inside.map((element) => element.tagName)).toEqual(["MARK", "MARK"]);
    expect(option?.className).toBe("ac__option ac__option--rich ac__option--full");
  });

  it("closes only its list on Escape while the list shows", async () => {
    const { input, flush, calls } = render();
    const around = vi.fn();
    window.addEventListener("keydown", around);
    try {
      typeInto(input, "a");
      flush();
      await calls[0]?.answer([{ _id: "1", document_title: "Alder" }]);
      const escape = () => {
        act(() => {
          input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
        });
      };
      escape();
      expect(options()).toEqual([]);
      expect(around).not.toHaveBeenCalled();
      escape();
      expect(around).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener("keydown", around);
    }
  });

  it("searches `*` on focus of an empty box and is readonly when disabled", () => {
    const { input, flush, calls } = render();
    act(() => {
      input.focus();
    });
    flush();
    expect(calls.map((call) => call.body)).toEqual([{ q: "*" }]);

    const disabled = render({ disabled: true, disabledPlaceholder: "choose first" });
    expect(disabled.input.disabled).toBe(true);
    expect(disabled.input.className).toBe("sw-input sw-input-readonly");
    expect(disabled.input.placeholder).toBe("choose first");
  });
});

describe("MultiSearchBox", () => {
  it("adds a picked hit once by its id, empties the text, and removes a chip when pressed", async () => {
    const { container, root } = mountRoot();
    const { timers, flush } = handTimers();
    const { request, calls } = heldRequests();
    function Holder() {
      const [value, setValue] = useState<SearchRecord[]>([]);
      return <MultiSearchBox request={request} timers={timers} value={value} onChange={setValue} />;
    }
    act(() => {
      root.render(<Holder />);
    });
    const input = container.querySelector("input");
    if (!input) throw new Error("no input");
    const chips = () =>
      [...container.querySelectorAll(".sw-chips button")].map((chip) => chip.textContent);
    const hits = [
      { _id: "1", document_title: "Ann" },
      { _id: "2", document_title: "Bo" },
    ];

    for (const [index, pick] of [0, 0, 1].entries()) {
      typeInto(input, "a");
      flush();
      await calls[index]?.answer(hits);
      click(options()[pick]);
      expect(input.value).toBe("");
    }
    expect(chips()).toEqual(["Ann", "Bo"]);
    click(container.querySelector(".sw-chips button"));
    expect(chips()).toEqual(["Bo"]);
  });
});
