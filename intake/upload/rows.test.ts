import { describe, expect, it } from "vitest";
import { contentTypeOf, queueRow, serverRows, sizeText, statusTag } from "./rows.ts";

describe("upload rows", () => {
  it.each([
    ["waiting", "Waiting", "os-tag-alt"],
    ["uploading", "Uploading", "os-bg--blue"],
    ["uploaded", "Uploaded", "os-bg--green"],
    ["failed", "Failed", "os-bg--red"],
    ["Uploaded", "Uploaded", "os-bg--green"],
    ["Ready", "Ready", "os-bg--green"],
    ["Processing", "Processing", "os-bg--blue"],
    ["Uploading", "Uploading", "os-bg--blue"],
    ["Failed", "Failed", "os-bg--red"],
    ["Deleted", "Deleted", "os-bg--red"],
    ["Queued", "Queued", ""],
    ["", "—", ""],
    ["toString", "toString", ""],
  ])("labels status %j as %j", (status, label, className) => {
    expect(statusTag(status)).toEqual({ label, className });
  });

  it.each([
    [0, ""],
    [-5, ""],
    [Number.NaN, ""],
    [1, "1 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1024 * 1024 - 1, "1024.0 KB"],
    [1024 * 1024, "1.0 MB"],
    [64 * 1024 * 1024, "64.0 MB"],
    [1024 ** 3, "1.0 GB"],
    [5 * 1024 ** 4, "5120.0 GB"],
  ])("writes %d bytes as %j", (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });

  it.each([
    ["data.csv", "", "text/csv"],
    ["DATA.CSV", "", "text/csv"],
    ["book.tar.XLSX", "", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"],
    ["ledger.accdb", "", "application/msaccess"],
    ["ledger.mdb", "", "application/msaccess"],
    ["photo.jpeg", "", "image/jpeg"],
    ["notes", "", "application/octet-stream"],
    ["archive.7z", "", "application/octet-stream"],
    ["data.csv", "application/x-custom", "application/x-custom"],
  ])("gives %j (own type %j) the content type %j", (name, own, expected) => {
    expect(contentTypeOf(name, own)).toBe(expected);
  });

  it("numbers queue rows and starts them waiting", () => {
    expect(queueRow({ name: "a.csv", type: "", size: 3 }, 2, 1700)).toEqual({
      id: "q2-1700",
      name: "a.csv",
      type: "",
      sizeBytes: 3,
      status: "waiting",
      source: "",
      createdAt: "",
      queued: true,
    });
  });

  it("maps server files with their defaults and skips entries that are no objects", () => {
    const rows = serverRows(
      {
        files: [
          {
            _id: "f1",
            intake_name: "a.csv",
            intake_type: "text/csv",
            intake_size: 10,
            intake_status: "Ready",
            intake_source: "Mail",
            intake_date: "2026-01-02T03:04:05Z",
          },
          { _id: 7 },
          "junk",
        ],
      },
      (text) => `local ${text}`,
    );
    expect(rows).toEqual([
      {
        id: "f1",
        name: "a.csv",
        type: "text/csv",
        sizeBytes: 10,
        status: "Ready",
        source: "Mail",
        createdAt: "local 2026-01-02T03:04:05Z",
        queued: false,
      },
      {
        id: "7",
        name: "",
        type: "",
        sizeBytes: 0,
        status: "Uploaded",
        source: "DesktopApp",
        createdAt: "",
        queued: false,
      },
    ]);
  });

  it.each([[{}], [null], [{ files: "x" }]])(
    "an answer without a files list gives no rows: %j",
    (answer) => {
      expect(serverRows(answer, String)).toEqual([]);
    },
  );
});
