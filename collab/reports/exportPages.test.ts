// @vitest-environment happy-dom

import { afterEach, describe, expect, it, vi } from "vitest";
import { exportArea, exportPages, NO_PAGES, type PageRenderer } from "./exportPages.ts";

function windowWithPages(owner: string, count: number): HTMLElement {
  const root = document.createElement("div");
  root.dataset.owner = owner;
  for (let i = 1; i <= count; i++) {
    const page = document.createElement("div");
    page.className = "report-page";
    page.textContent = `${owner} page ${i}`;
    root.append(page);
  }
  document.body.append(root);
  return root;
}

function fakeRenderer(nullAt: number | null = null) {
  const rendered: string[] = [];
  const alone: boolean[] = [];
  const renderer: PageRenderer = {
    prepare: vi.fn(() => Promise.resolve()),
    render: (page) => {
      rendered.push(page.textContent);
      alone.push(page.parentElement?.childElementCount === 1);
      if (rendered.length === nullAt) return Promise.resolve(null);
      return Promise.resolve(new Blob([new Uint8Array([rendered.length, 0xff])]));
    },
  };
  return { renderer, rendered, alone };
}

const quick = { settle: () => Promise.resolve(), fontsReady: () => Promise.resolve() };

afterEach(() => {
  document.body.replaceChildren();
});

describe("exportPages", () => {
  it("renders only its own window's pages, each alone in the window's area, and sends them in order", async () => {
    const register = windowWithPages("register", 3);
    windowWithPages("summary", 2);
    const { renderer, rendered, alone } = fakeRenderer();
    const send = vi.fn(() => Promise.resolve("/tmp/Register.pdf"));
    const sandbox = exportArea("report-register");
    const answer = await exportPages({
      root: register,
      sandbox,
      exportName: "Register",
      renderer,
      send,
      ...quick,
    });
    expect(answer).toBe("/tmp/Register.pdf");
    expect(rendered).toEqual(["register page 1", "register page 2", "register page 3"]);
    expect(alone).toEqual([true, true, true]);
    expect(renderer.prepare).toHaveBeenCalledTimes(1);
    expect(send).toHaveBeenCalledWith({
      title: "Register.pdf",
      pageWidthPx: 816,
      pageHeightPx: 1056,
      images: [
        [1, 255],
        [2, 255],
        [3, 255],
      ],
    });
    // The area is left empty, and each window keeps an area of its own.
    expect(sandbox.childElementCount).toBe(0);
    expect(exportArea("report-register")).toBe(sandbox);
    expect(exportArea("report-summary")).not.toBe(sandbox);
  });

  it.each([
    ["a window without pages", 0, null, NO_PAGES],
    ["a page that yields no image", 3, 2, "toBlob returned null for page 2"],
  ])("fails for %s and sends nothing", async (_, pages, nullAt, message) => {
    const root = windowWithPages("w", pages);
    const { renderer } = fakeRenderer(nullAt);
    const send = vi.fn(() => Promise.resolve(null));
    const sandbox = exportArea("w");
    await expect(
      exportPages({ root, sandbox, exportName: "R", renderer, send, ...quick }),
    ).rejects.toThrow(message);
    expect(send).not.toHaveBeenCalled();
    expect(sandbox.childElementCount).toBe(0);
  });
});
