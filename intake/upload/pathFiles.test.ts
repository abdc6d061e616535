import { describe, expect, it } from "vitest";
import { createUploadEngine } from "./engine.ts";
import {
  intakeFilesOf,
  intakeRangeReader,
  MAX_RANGE_BYTES,
  readPathRange,
  type IntakeFile,
  type PathFile,
} from "./pathFiles.ts";
import type { IntakeTransport, RawAnswer } from "./transport.ts";

const MIB = 1024 * 1024;

const ok = (value: unknown): RawAnswer => ({ status: 200, text: JSON.stringify(value) });

/** A file of `size` bytes on a fake disk; reads are logged in `events`. */
function fakeDisk(size: number, events: string[]) {
  return (path: string, offset: number, length: number) => {
    events.push(`read ${path} ${String(offset / MIB)}+${String(length / MIB)}`);
    const count = Math.max(0, Math.min(length, size - offset));
    return Promise.resolve(new Uint8Array(count).fill(offset / MIB));
  };
}

function engineOver(size: number) {
  const events: string[] = [];
  const transport: IntakeTransport = {
    ready: () => true,
    postJson(path) {
      events.push(path);
      if (path === "api/intakeUploadStart") {
        return Promise.resolve(ok({ key: "k", uploadId: "u", intake_id: 1 }));
      }
      return Promise.resolve(ok(path === "api/intakeFetch" ? { files: [] } : {}));
    },
    postForm(path, fields) {
      const blobs = fields.flatMap(([name, value]) =>
        typeof value === "string" ? [] : [`${name}=${String(value.blob.size / MIB)}`],
      );
      const n = fields.find(([name]) => name === "partNumber")?.[1];
      events.push(`${path} ${blobs.join(" ")}`);
      return Promise.resolve(ok({ part: { partNumber: Number(n), size: 0, sha256: "x" } }));
    },
  };
  const engine = createUploadEngine<IntakeFile>({
    transport,
    readRange: intakeRangeReader(fakeDisk(size, events)),
    sha256: (bytes) => Promise.resolve(`sha-${String(bytes.size)}`),
    sleep: () => Promise.resolve(),
    now: () => 0,
    log: () => undefined,
  });
  const file: PathFile = { path: "/data/big.bin", name: "big.bin", type: "", size };
  return { engine, events, file };
}

describe("dropped files in the upload engine", () => {
  it("reads a large dropped file one part at a time, each just before it is sent", async () => {
    const { engine, events, file } = engineOver(70 * MIB);
    await engine.upload([file]);
    expect(events).toEqual([
      "api/intakeUploadStart",
      "read /data/big.bin 0+16",
      "api/intakeUploadPart chunk=16",
      "read /data/big.bin 16+16",
      "api/intakeUploadPart chunk=16",
      "read /data/big.bin 32+16",
      "api/intakeUploadPart chunk=16",
      "read /data/big.bin 48+16",
      "api/intakeUploadPart chunk=16",
      "read /data/big.bin 64+6",
      "api/intakeUploadPart chunk=6",
      "api/intakeUploadComplete",
      "api/intakeFetch",
    ]);
    expect(engine.rows()).toEqual([]);
  });

  it("reads a small dropped file whole, in host reads of at most 16 MiB", async () => {
    const { engine, events, file } = engineOver(40 * MIB);
    await engine.upload([file]);
    expect(events).toEqual([
      "read /data/big.bin 0+16",
      "read /data/big.bin 16+16",
      "read /data/big.bin 32+8",
      "api/intakeUpload file=40",
      "api/intakeFetch",
    ]);
  });
});

describe("readPathRange", () => {
  const file: PathFile = { path: "/f", name: "f.bin", type: "", size: 20 * MIB };

  it("joins the host's reads in order", async () => {
    const events: string[] = [];
    const blob = await readPathRange(fakeDisk(40 * MIB, events), file, 10 * MIB, 30 * MIB);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    expect(events).toEqual(["read /f 10+16", "read /f 26+4"]);
    expect(bytes.length).toBe(20 * MIB);
    // Each read is filled with its offset in MiB.
    expect([bytes[0], bytes[MAX_RANGE_BYTES - 1], bytes[MAX_RANGE_BYTES]]).toEqual([10, 10, 26]);
  });

  it("fails when the file has shrunk since it was dropped", async () => {
    await expect(readPathRange(fakeDisk(10 * MIB, []), file, 0, 20 * MIB)).rejects.toThrow(
      "f.bin is shorter than when it was dropped",
    );
  });
});

describe("intakeFilesOf", () => {
  it("takes page files and sized desktop files, and leaves out desktop entries without a size", () => {
    const page = new File(["abc"], "a.csv");
    const sized = { path: "/d/b.csv", name: "b.csv", type: "application/octet-stream", size: 9 };
    const folder = { path: "/d/sub", name: "sub", type: "application/octet-stream" };
    expect(intakeFilesOf([page, sized, folder])).toEqual([page, sized]);
  });
});
