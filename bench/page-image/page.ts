// The page-image trial, run inside the app's own page: three sample report
// pages (the packaged font, a QR code as a data-URL image, an SVG chart, a
// 40-row table, a shaded heading) rendered to PNG at pixel ratio 2 by each of
// the two page-image libraries. Each call reports its time, the PNG bytes,
// and how dark the QR's box came out (a late image leaves it white).

import { toBlob as htmlToBlob } from "html-to-image";
import { domToBlob } from "modern-screenshot";

type Lib = "html-to-image" | "modern-screenshot";

function samplePage(index: number, qr: string): HTMLElement {
  const page = document.createElement("div");
  page.style.cssText =
    "width:816px;height:1056px;padding:64px;box-sizing:border-box;background:#fff;color:#111;" +
    "font-family:'JetBrains Mono',monospace;font-size:12px;overflow:hidden";
  const rows = Array.from(
    { length: 40 },
    (_, r) =>
      `<tr><td style="border:1px solid #ccc;padding:1px 4px">SO-${1000 + r + index * 40}</td>` +
      `<td style="border:1px solid #ccc;padding:1px 4px">2026-0${(r % 9) + 1}-1${r % 10}</td>` +
      `<td style="border:1px solid #ccc;padding:1px 4px">Harbour Supply ${r}</td>` +
      `<td style="border:1px solid #ccc;padding:1px 4px;text-align:right">${(r * 137.5).toFixed(2)}</td></tr>`,
  ).join("");
  const bars = Array.from(
    { length: 12 },
    (_, b) =>
      `<rect x="${20 + b * 55}" y="${180 - ((b * 37 + index * 11) % 150)}" width="40" height="${(b * 37 + index * 11) % 150}" fill="#DBE9FE" stroke="#4C8EF7"/>`,
  ).join("");
  page.innerHTML =
    `<div style="font-size:24px;border-bottom:1px solid #111;padding-bottom:6px">Spike page ${index + 1} — Quarterly ledger</div>` +
    `<div style="display:flex;gap:12px;align-items:center;margin-top:12px"><img src="${qr}" width="80" height="80" alt="QR Code"><span>SO-10042</span></div>` +
    `<div style="background:#e5e7eb;padding:6px 8px;margin-top:12px;font-weight:600">Shaded heading ${index + 1}</div>` +
    `<svg width="688" height="200" style="margin-top:12px"><line x1="0" x2="688" y1="60" y2="60" stroke="#ddd" stroke-dasharray="4 4"/>${bars}<text x="4" y="196" font-size="10" fill="#9ca3af">axis 0</text></svg>` +
    `<table style="border-collapse:collapse;margin-top:12px;width:100%">${rows}</table>`;
  return page;
}

/** The share of dark pixels in the QR's box of a rendered page (pixel ratio 2). */
async function qrInk(blob: Blob): Promise<number> {
  const bitmap = await createImageBitmap(blob);
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext("2d");
  if (!context) return -1;
  context.drawImage(bitmap, 0, 0);
  // The QR sits at x 64..144, y about 110..190 in CSS pixels.
  const data = context.getImageData(128, 200, 160, 200).data;
  let dark = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] < 100) dark++;
  return dark / (data.length / 4);
}

async function frames(n: number): Promise<void> {
  for (let i = 0; i < n; i++) await new Promise((done) => requestAnimationFrame(() => done(null)));
}

async function run(lib: Lib, index: number, qr: string) {
  const area = document.createElement("div");
  area.style.cssText = "position:fixed;left:-10000px;top:0;width:816px;height:1056px";
  document.body.appendChild(area);
  const page = samplePage(index, qr);
  area.appendChild(page);
  await document.fonts.ready;
  await frames(2);
  const start = performance.now();
  const options = { width: 816, height: 1056, backgroundColor: "#ffffff" };
  const blob =
    lib === "html-to-image"
      ? await htmlToBlob(page, { ...options, pixelRatio: 2, cacheBust: true })
      : await domToBlob(page, { ...options, scale: 2, fetch: { bypassingCache: true } });
  const ms = performance.now() - start;
  area.remove();
  if (!blob) return { ms, error: "toBlob returned null" };
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return { ms, size: bytes.length, ink: await qrInk(blob), png: btoa(binary) };
}

/** The sample page shown on screen, for a screenshot beside the images. */
function show(index: number, qr: string): void {
  document.getElementById("spike-shown")?.remove();
  const holder = document.createElement("div");
  holder.id = "spike-shown";
  holder.style.cssText = "position:fixed;left:0;top:0;z-index:99999;background:#fff";
  holder.appendChild(samplePage(index, qr));
  document.body.appendChild(holder);
}

(window as unknown as Record<string, unknown>).__pageImage = { run, show };
