// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { testToolContext } from "../windows/testing.ts";
import type { ToolContext } from "../windows/tools.ts";
import { createLastNotes } from "./lastNotes.ts";
import { LastNotesProvider } from "./LastNotesProvider.tsx";
import { NotesButton } from "./NotesButton.tsx";
import { NotesTool } from "./NotesTool.tsx";

const note = (id: string, text: string, name?: string) => ({
  _id: id,
  dialogue_html: text,
  created_date: new Date(Date.now() - 3 * 60 * 1000).toISOString(),
  created_by: name === undefined ? {} : { user_full_name: name, user_code: "AL" },
});

function contextWith(postFetch: ToolContext["postFetch"]): ToolContext {
  return testToolContext({ postFetch });
}

const settle = () =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

function typeInto(area: HTMLTextAreaElement, text: string) {
  // React follows the value through the element's own setter.
  // eslint-disable-next-line @typescript-eslint/unbound-method
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
  setter?.call(area, text);
  area.dispatchEvent(new Event("input", { bubbles: true }));
}

describe("the notes tool", () => {
  it("shows notes as plain text with their line breaks, the author or a dash, and the pager", async () => {
    const { container, root } = mountRoot();
    const postFetch = vi.fn(() =>
      Promise.resolve({
        dialogue_docs: [note("a", "<b>not bold</b>\nsecond line", "Ann Lee"), note("b", "plain")],
        dialogue_page: 1,
        dialogue_pages: 5,
      }),
    );
    act(() => {
      root.render(<NotesTool context={contextWith(postFetch)} />);
    });
    expect(container.textContent).toContain("Loading…");
    await settle();
    const texts = [...container.querySelectorAll(".notes-tool__text")];
    expect(texts[0]?.textContent).toBe("<b>not bold</b>\nsecond line");
    expect(container.querySelector("b")).toBeNull();
    const heads = [...container.querySelectorAll(".notes-tool__note-head")].map(
      (h) => h.textContent,
    );
    expect(heads).toEqual(["Ann Lee3 mins", "—3 mins"]);
    expect(container.querySelector(".tool-pager")?.textContent).toBe("‹2 / 5›");
  });

  it("shows no pager with one page, and posts only through Add", async () => {
    const { container, root } = mountRoot();
    const store = createLastNotes({ postFetch: () => Promise.resolve({ dialogue_doc: null }) });
    const postFetch = vi.fn((path: string) =>
      Promise.resolve(
        path === "api/postDialogue"
          ? {
              dialogue_docs: [note("n", "a fresh note for everyone", "Ann Lee")],
              dialogue_pages: 1,
            }
          : { dialogue_docs: [], dialogue_pages: 1 },
      ),
    );
    act(() => {
      root.render(
        <LastNotesProvider store={store}>
          <NotesButton documentId="o1" active={false} onToggle={vi.fn()} />
          <NotesTool context={contextWith(postFetch)} />
        </LastNotesProvider>,
      );
    });
    await settle();
    expect(container.textContent).toContain("No notes yet");
    expect(container.querySelector(".tool-pager")).toBeNull();
    const button = container.querySelector<HTMLButtonElement>('button[data-tool-button="notes"]');
    expect(button?.textContent).toBe("add note");

    const area = container.querySelector("textarea");
    const add = container.querySelector<HTMLButtonElement>(".notes-tool__add");
    if (!area || !add) throw new Error("no form");
    expect(area.placeholder).toBe("Add a note…");
    expect(add.disabled).toBe(true);
    act(() => {
      typeInto(area, "a fresh note");
    });
    act(() => {
      area.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(postFetch.mock.calls.some(([path]) => path === "api/postDialogue")).toBe(false);
    act(() => {
      add.click();
    });
    expect(add.textContent).toBe("…");
    await settle();
    expect(add.textContent).toBe("Add");
    expect(area.value).toBe("");
    expect(button?.textContent).toBe("AL 3m: a fresh note fo…");
  });
});
