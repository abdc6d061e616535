// Exporting a report window's pages as a PDF: each page of this window only
// (never another window's) is copied alone into the window's own export
// area, rendered to a PNG at pixel ratio 2 on white, and handed to the host
// (in binary, see client/host/bytes.ts) before the next page renders, so the
// page holds at most two page images whatever the page count. Then the
// host's `export_report_pdf` gets the pages' handles, asks where to save and
// writes the file. The page-image library loads on the first export; the
// packaged fonts are embedded once per export, not once per page.

import type { ByteArg, CommandArgs } from "../../client/host/index.ts";
import { PAGE_HEIGHT, PAGE_WIDTH } from "./paginate.ts";
import { frames } from "./measure.ts";
import { pageFontCss } from "./pageFonts.ts";
import { PAGE_STYLE_PROPERTIES } from "./pageStyles.ts";

export const NO_PAGES = "No .report-page elements found.";
export const PIXEL_RATIO = 2;

export interface PageRenderer {
  /** Called once per export with the first page in place, before any page renders. */
  prepare: (page: HTMLElement) => Promise<void>;
  render: (page: HTMLElement) => Promise<Blob | null>;
}

/** The page-image library, loaded on first use. */
export async function loadPageRenderer(): Promise<PageRenderer> {
  const library = await import("html-to-image");
  let fontEmbedCSS: string | undefined;
  return {
    async prepare() {
      fontEmbedCSS = await pageFontCss();
    },
    render: (page) =>
      library.toBlob(page, {
        width: PAGE_WIDTH,
        height: PAGE_HEIGHT,
        pixelRatio: PIXEL_RATIO,
        backgroundColor: "#ffffff",
        cacheBust: true,
        includeStyleProperties: [...PAGE_STYLE_PROPERTIES],
        ...(fontEmbedCSS === undefined ? {} : { fontEmbedCSS }),
      }),
  };
}

export interface ExportDeps {
  /** The window's own view: its pages are the ones exported. */
  root: HTMLElement;
  /** The window's own export area. */
  sandbox: HTMLElement;
  /** The export's name; ".pdf" is added. */
  exportName: string;
  renderer: PageRenderer;
  /** Hands one page image to the host; answers what names it in `send`'s images. */
  hand: (image: Blob) => Promise<ByteArg>;
  send: (args: CommandArgs<"export_report_pdf">) => Promise<string | null>;
  /** Waits for display frames; tests pass one that returns at once. */
  settle?: (frameCount: number) => Promise<void>;
  fontsReady?: () => Promise<unknown>;
}

async function browserSettle(frameCount: number): Promise<void> {
  await frames(frameCount);
}

/**
 * The scale that fits content `fullHeight` px tall into `visibleHeight` px,
 * or null when it already fits (or is not laid out).
 */
export function fitScale(visibleHeight: number, fullHeight: number): number | null {
  if (visibleHeight <= 0 || fullHeight <= visibleHeight) return null;
  return visibleHeight / fullHeight;
}

/** Shrinks a too-tall page's content to fit its page, so the image holds all of it. */
function fitTooTall(copy: HTMLElement): void {
  if (!copy.classList.contains("report-page--too-tall")) return;
  const content = copy.querySelector<HTMLElement>(".report-page__content");
  if (!content) return;
  const scale = fitScale(content.clientHeight, content.scrollHeight);
  if (scale === null) return;
  // Scaled from the top left and widened by the inverse, so the content
  // keeps its line breaks and fills the page's width once shrunk.
  const inner = document.createElement("div");
  inner.style.transformOrigin = "top left";
  inner.style.transform = `scale(${scale})`;
  inner.style.width = `${100 / scale}%`;
  inner.append(...content.childNodes);
  content.style.overflow = "hidden";
  content.append(inner);
}

/** Renders this window's pages and hands them to the host; the saved path, or null when cancelled. */
export async function exportPages({
  root,
  sandbox,
  exportName,
  renderer,
  hand,
  send,
  settle = browserSettle,
  fontsReady = () => document.fonts.ready,
}: ExportDeps): Promise<string | null> {
  await settle(2);
  await fontsReady();
  await settle(2);
  const pages = [...root.querySelectorAll<HTMLElement>(".report-page")];
  if (pages.length === 0) throw new Error(NO_PAGES);
  const images: ByteArg[] = [];
  // One hand-over at a time, overlapping the next page's rendering: the page
  // holds the image being handed over and the one being rendered, no more.
  let handing: Promise<void> = Promise.resolve();
  // Marks for the export benchmark: rendering (with the hand-overs beside
  // it), the last hand-over, then writing.
  performance.mark("report-export:start");
  try {
    for (const [index, page] of pages.entries()) {
      // Let input and painting in between pages.
      await new Promise((done) => setTimeout(done, 0));
      const copy = page.cloneNode(true) as HTMLElement;
      sandbox.replaceChildren(copy);
      fitTooTall(copy);
      await settle(2);
      if (index === 0) await renderer.prepare(copy);
      const blob = await renderer.render(copy);
      if (blob === null) throw new Error(`toBlob returned null for page ${index + 1}`);
      await handing;
      handing = handOver(hand, blob, index, images);
      // Failures surface at the next await of `handing`, not as unhandled.
      handing.catch(() => undefined);
    }
    performance.mark("report-export:rendered");
    await handing;
  } finally {
    sandbox.replaceChildren();
  }
  performance.mark("report-export:handed");
  const answer = await send({
    title: `${exportName}.pdf`,
    pageWidthPx: PAGE_WIDTH,
    pageHeightPx: PAGE_HEIGHT,
    images,
  });
  performance.mark("report-export:written");
  return answer;
}

async function handOver(
  hand: (image: Blob) => Promise<ByteArg>,
  blob: Blob,
  index: number,
  images: ByteArg[],
): Promise<void> {
  const start = performance.now();
  images[index] = await hand(blob);
  performance.measure("report-export:hand", { start, end: performance.now() });
}

/** The window's export area: one per window, made on first use, kept off screen. */
export function exportArea(owner: string): HTMLElement {
  const existing = document.querySelector<HTMLElement>(
    `.report-export-sandbox[data-owner="${CSS.escape(owner)}"]`,
  );
  if (existing) return existing;
  const area = document.createElement("div");
  area.className = "report-export-sandbox";
  area.dataset.owner = owner;
  area.setAttribute("aria-hidden", "true");
  document.body.append(area);
  return area;
}
