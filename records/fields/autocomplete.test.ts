import { describe, expect, it, vi } from "vitest";
import {
  autocompleteSettings,
  createNewRecord,
  NEW_ERROR,
  parentIdOf,
  storedRecord,
} from "./autocomplete.ts";

describe("autocompleteSettings", () => {
  it("reads the section with its defaults", () => {
    expect(autocompleteSettings({ section_type: "autocomplete_fragment" })).toEqual({
      entity: "",
      displayKey: "document_title",
      parentKey: null,
      disabledPlaceholder: "",
      tags: [],
      depth: 1,
      canNew: false,
      helper: null,
    });
  });

  it("reads every setting, the label button under its `vale` key", () => {
    expect(
      autocompleteSettings({
        section_entity: "contact",
        section_display_key: "contact_name",
        section_parent_id_key: "order_company",
        section_disabled_placeholder: "choose the company first",
        section_search_tags: ["billing", 3],
        section_results_depth: 2,
        section_new: true,
        section_helper_button: {
          section_button_label: "unassign",
          section_button_key: "order_staff",
          section_button_vale: null,
        },
      }),
    ).toEqual({
      entity: "contact",
      displayKey: "contact_name",
      parentKey: "order_company",
      disabledPlaceholder: "choose the company first",
      tags: ["billing"],
      depth: 2,
      canNew: true,
      helper: { label: "unassign", key: "order_staff", value: null },
    });
  });
});

describe("parentIdOf", () => {
  it.each([
    [{ order_company: { _id: "c1" } }, "c1"],
    [{ order_company: { _id: 5 } }, "5"],
    [{ order_company: null }, null],
    [{ order_company: "c1" }, null],
    [{}, null],
    [null, null],
  ])("in %j is %j", (record, id) => {
    expect(parentIdOf(record, "order_company")).toBe(id);
  });
});

describe("storedRecord", () => {
  const hit = { _id: "h1", document_title: "Ann", document_model: "contact" };

  it.each([
    ["no hit", null, () => Promise.resolve({}), null],
    [
      "a hit without a model",
      { _id: "h1" },
      () => Promise.reject(new Error("unused")),
      { _id: "h1" },
    ],
    [
      "the server's record",
      hit,
      () => Promise.resolve({ doc: { _id: "h1", full: true } }),
      { _id: "h1", full: true },
    ],
    ["an answer without a record", hit, () => Promise.resolve({}), hit],
    ["a failed request", hit, () => Promise.reject(new Error("down")), hit],
  ])("stores %s", async (_name, given, answer, stored) => {
    const request = vi.fn(answer);
    expect(await storedRecord(given, request)).toEqual(stored);
  });

  it("asks for the hit's record by id and model", async () => {
    const request = vi.fn(() => Promise.resolve({ doc: {} }));
    await storedRecord(hit, request);
    expect(request).toHaveBeenCalledWith("api/selectedDocument", {
      document_id: "h1",
      document_model: "contact",
    });
  });
});

describe("createNewRecord", () => {
  it("makes one record at a time and opens it", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const request = vi.fn(() => new Promise((resolve) => (answer = resolve)));
    const openBox = vi.fn();
    const log = vi.fn();
    const makeNew = createNewRecord();
    const first = makeNew("contact", { request, openBox, log });
    await makeNew("contact", { request, openBox, log });
    answer({ document_id: 41 });
    await first;
    expect(request).toHaveBeenCalledTimes(1);
    expect(request).toHaveBeenCalledWith("api/crudFetchId", { document: {}, entity: "contact" });
    expect(openBox).toHaveBeenCalledWith("contact", "41");
    expect(log).not.toHaveBeenCalled();
  });

  it.each([
    ["a failed request", () => Promise.reject(new Error("down"))],
    ["an answer without an id", () => Promise.resolve({})],
  ])("logs %s and can try again", async (_name, answer) => {
    const request = vi.fn(answer);
    const openBox = vi.fn();
    const log = vi.fn();
    const makeNew = createNewRecord();
    await makeNew("contact", { request, openBox, log });
    await makeNew("contact", { request, openBox, log });
    expect(request).toHaveBeenCalledTimes(2);
    expect(openBox).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith(NEW_ERROR, expect.any(Error));
  });
});
