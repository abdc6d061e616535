import { describe, expect, it } from "vitest";
import { daysAgo, readFileDocs, statusClass } from "./fileDocs.ts";

describe("a pushed file list", () => {
  it("reads each file with an id and leaves the others out", () => {
    expect(
      readFileDocs([
        {
          _id: "f1",
          file_name: "scan.pdf",
          file_upload_status: "Processed",
          file_document_id: "d1",
          created_date: "2026-12-01T10:00:00.000Z",
          created_by: { user_full_name: "Ann Lee" },
        },
        { _id: 7, file_name: "a.png", created_by: "someone" },
        { file_name: "no id" },
        "not a file",
      ]),
    ).toEqual([
      {
        id: "f1",
        name: "scan.pdf",
        status: "Processed",
        documentId: "d1",
        createdDate: "2026-12-01T10:00:00.000Z",
        uploader: "Ann Lee",
      },
      { id: "7", name: "a.png", status: "", documentId: null, createdDate: null, uploader: null },
    ]);
  });

  it.each([undefined, null, {}, "x"])("is no list for %j", (value) => {
    expect(readFileDocs(value)).toBeNull();
  });
});

describe("a file card's texts", () => {
  it.each([
    ["Processing", "os-bg--blue"],
    ["Extracting", "os-bg--orange"],
    ["Processed", "os-bg--green"],
    ["Failed", "os-bg--red"],
    ["Queued", null],
    ["toString", null],
  ])("the %s tag is %s", (status, colour) => {
    expect(statusClass(status)).toBe(colour);
  });

  const now = Date.parse("2026-12-16T12:00:00.000Z");
  it.each([
    ["2026-12-16T11:00:00.000Z", "Today"],
    ["2026-12-15T12:00:01.000Z", "Today"],
    ["2026-12-15T12:00:00.000Z", "1d"],
    ["2026-12-06T09:00:00.000Z", "10d"],
    ["2026-12-17T09:00:00.000Z", "Today"],
    ["not a date", ""],
    [null, ""],
  ])("uploaded at %s reads %j", (date, text) => {
    expect(daysAgo(date, now)).toBe(text);
  });
});
