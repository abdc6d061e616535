import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { samplePdf, sampleJpeg, samplePng } from "../seed/sampleFiles";
import { inspectFile } from "./inspect";

let dir: string;
beforeAll(async () => {
  dir = await mkdtemp(path.join(tmpdir(), "vantle-inspect-"));
});
afterAll(async () => {
  await rm(dir, { recursive: true, force: true });
});

describe("inspectFile", () => {
  it.each([
    ["a PDF", samplePdf(3), "application/pdf", "a.pdf", { status: "Processed", pages: 3 }],
    [
      "a PNG",
      samplePng(64, 48),
      "image/png",
      "a.png",
      { status: "Processed", width: 64, height: 48 },
    ],
    ["a JPEG", sampleJpeg(640, 480), "", "a.JPG", { status: "Processed", width: 640, height: 480 }],
    ["text", Buffer.from("hello"), "text/plain", "a.txt", { status: "Processed" }],
    ["a PNG named .pdf", samplePng(2, 2), "", "a.pdf", { status: "Failed" }],
    ["text typed as PNG", Buffer.from("hello"), "image/png", "a", { status: "Failed" }],
    ["an empty JPEG", Buffer.alloc(0), "", "a.jpeg", { status: "Failed" }],
  ])("reads %s", async (_case, data, type, name, facts) => {
    const file = path.join(dir, name.replace(/\W/g, "_") + _case.length);
    await writeFile(file, data);
    expect(await inspectFile(file, type, name)).toEqual(facts);
  });

  it("counts pages across read chunks", async () => {
    const file = path.join(dir, "big.pdf");
    // Page objects straddling the 1 MB chunk edges are counted once.
    const filler = Buffer.alloc(1024 * 1024 - 5, 0x20);
    await writeFile(
      file,
      Buffer.concat([
        Buffer.from("%PDF-1.4\n"),
        filler,
        Buffer.from("/Type /Page\n"),
        filler,
        Buffer.from("/Type /Page /Type /Pages"),
      ]),
    );
    expect(await inspectFile(file, "application/pdf", "big.pdf")).toEqual({
      status: "Processed",
      pages: 2,
    });
  });
});
