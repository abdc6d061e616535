// @vitest-environment happy-dom

import { afterEach, describe, expect, it, vi } from "vitest";
import { exportArea, exportPages, fitScale, NO_PAGES, type PageRenderer } from "./exportPages.ts";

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

/** A fake host that takes page images one by one and answers a handle for each. */
function fakeHost({ failAt = null as number | null } = {}) {
  const log: string[] = [];
  let inFlight = 0;
  let maxInFlight = 0;
  const hand = vi.fn(async (image: Blob) => {
    const [page] = new Uint8Array(await image.arrayBuffer());
    inFlight++;
    maxInFlight = Math.max(maxInFlight, inFlight);
    log.push(`hand ${page}`);
    // Slower than a render: the next page renders meanwhile.
    await new Promise((done) => setTimeout(done, 5));
    inFlight--;
    if (page === failAt) throw new Error("the host refused the bytes (413): too large");
    log.push(`handed ${page}`);
    return `handle-${page}`;
  });
  return { hand, log, maxInFlight: () => maxInFlight };
}

afterEach(() => {
  document.body.replaceChildren();
});

describe("exportPages", () => {
  it("renders only its own window's pages, each alone in the window's area, and sends them in order", async () => {
    const register = windowWithPages("register", 3);
    windowWithPages("summary", 2);
    const { renderer, rendered, alone } = fakeRenderer();
    const { hand } = fakeHost();
    const send = vi.fn(() => Promise.resolve("/tmp/Register.pdf"));
    const sandbox = exportArea("report-register");
    const answer = await exportPages({
      root: register,
      sandbox,
      exportName: "Register",
      renderer,
      hand,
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
      images: ["handle-1", "handle-2", "handle-3"],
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
    const { hand } = fakeHost();
    const send = vi.fn(() => Promise.resolve(null));
    const sandbox = exportArea("w");
    await expect(
      exportPages({ root, sandbox, exportName: "R", renderer, hand, send, ...quick }),
    ).rejects.toThrow(message);
    expect(send).not.toHaveBeenCalled();
    expect(sandbox.childElementCount).toBe(0);
  });

  it("hands each page over while the next renders, one hand-over at a time", async () => {
    const root = windowWithPages("w", 4);
    const { renderer, rendered } = fakeRenderer();
    const host = fakeHost();
    const log = host.log;
    const render = renderer.render;
    renderer.render = (page) => {
      log.push(`render ${rendered.length + 1}`);
      return render(page);
    };
    const send = vi.fn(() => {
      log.push("send");
      return Promise.resolve(null);
    });
    await exportPages({
      root,
      sandbox: exportArea("w"),
      exportName: "R",
      renderer,
      hand: host.hand,
      send,
      ...quick,
    });
    expect(log).toEqual([
      "render 1",
      "hand 1",
      "render 2",
      "handed 1",
      "hand 2",
      "render 3",
      "handed 2",
      "hand 3",
      "render 4",
      "handed 3",
      "hand 4",
      "handed 4",
      "send",
    ]);
    expect(host.maxInFlight()).toBe(1);
  });

  it("fails when the host refuses a page, sending nothing", async () => {
    const root = windowWithPages("w", 3);
    const { renderer } = fakeRenderer();
    const { hand } = fakeHost({ failAt: 2 });
    const send = vi.fn(() => Promise.resolve(null));
    const sandbox = exportArea("w");
    await expect(
      exportPages({ root, sandbox, exportName: "R", renderer, hand, send, ...quick }),
    ).rejects.toThrow("the host refused the bytes (413): too large");
    expect(send).not.toHaveBeenCalled();
    expect(sandbox.childElementCount).toBe(0);
  });

  it("shrinks a too-tall page's content to fit its page, and leaves other pages alone", async () => {
    const root = document.createElement("div");
    for (const [tooTall, full] of [
      [true, 2000],
      [false, 2000],
      [true, 900],
    ] as const) {
      const page = document.createElement("div");
      page.className = `report-page${tooTall ? " report-page--too-tall" : ""}`;
      page.innerHTML =
        '<div class="report-page__content"><table><tr><td>row</td></tr></table></div>';
      root.append(page);
      page.dataset.full = String(full);
    }
    document.body.append(root);
    const seen: { transform: string; width: string; rows: number }[] = [];
    const renderer: PageRenderer = {
      prepare: () => Promise.resolve(),
      render: (copy) => {
        const content = copy.querySelector<HTMLElement>(".report-page__content");
        const inner = content?.firstElementChild as HTMLElement | null;
        seen.push({
          transform: inner?.style.transform ?? "",
          width: inner?.style.width ?? "",
          rows: copy.querySelectorAll("td").length,
        });
        return Promise.resolve(new Blob([new Uint8Array([1])]));
      },
    };
    // No layout in this DOM: a content box is 1000 px high and its content
    // as tall as its page says.
    const full = (element: HTMLElement) =>
      Number(element.closest<HTMLElement>(".report-page")?.dataset.full ?? 0);
    Object.defineProperty(HTMLElement.prototype, "clientHeight", {
      configurable: true,
      get: () => 1000,
    });
    Object.defineProperty(HTMLElement.prototype, "scrollHeight", {
      configurable: true,
      get(this: HTMLElement) {
        return full(this);
      },
    });
    try {
      const { hand } = fakeHost();
      await exportPages({
        root,
        sandbox: exportArea("w"),
        exportName: "R",
        renderer,
        hand,
        send: () => Promise.resolve(null),
        ...quick,
      });
    } finally {
      Reflect.deleteProperty(HTMLElement.prototype, "clientHeight");
      Reflect.deleteProperty(HTMLElement.prototype, "scrollHeight");
    }
    expect(seen).toEqual([
      { transform: "scale(0.5)", width: "200%", rows: 1 },
      { transform: "", width: "", rows: 1 },
      { transform: "", width: "", rows: 1 },
    ]);
  });
});

describe("fitScale", () => {
  it.each([
    ["content twice the page", 1000, 2000, 0.5],
    ["a row a little taller than the page", 880, 1100, 0.8],
    ["content that fits", 1000, 1000, null],
    ["shorter content", 1000, 400, null],
    ["content not laid out", 0, 0, null],
  ])("%s", (_, visible, full, scale) => {
    expect(fitScale(visible, full)).toBe(scale);
  });
});
