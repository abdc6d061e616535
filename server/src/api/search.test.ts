import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

let server: TestServer;
let token: string;

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
});

afterAll(async () => {
  await server?.close();
});

const call = (path: string, body: unknown) => server.post(path, body, { token });

async function find(body: Record<string, unknown>): Promise<any[]> {
  const reply = await call("api/searchMaster", body);
  expect(reply.status, JSON.stringify(reply.body)).toBe(200);
  return reply.body.hits as any[];
}

/** Creates and saves a record of `entity` with `fields`; returns the saved document. */
async function create(entity: string, fields: Record<string, unknown>): Promise<any> {
  const made = await call("api/crudFetchId", { entity, document: {} });
  expect(made.status).toBe(200);
  const saved = await call("api/crudEdit", { document: { _id: made.body.document_id, ...fields } });
  expect(saved.status, JSON.stringify(saved.body)).toBe(200);
  return saved.body.document;
}

describe("api/searchMaster input", () => {
  it.each([
    [{}, "q"],
    [{ q: 5 }, "q"],
    [{ q: "x".repeat(201) }, "q"],
    [{ q: "a", entity: "invoice" }, "entity"],
    [{ q: "a", entity: 3 }, "entity"],
    [{ q: "a", parentId: 7, entity: "contact" }, "parentId"],
    [{ q: "a", parentId: "abc" }, "parentId"],
    [{ q: "a", parentId: "abc", entity: "company" }, "parentId"],
    [{ q: "a", tags: "billing" }, "tags"],
    [{ q: "a", tags: [1] }, "tags"],
    [{ q: "a", tags: Array.from({ length: 11 }, (_, i) => `t${i}`) }, "tags"],
  ])("refuses %j naming %s", async (body, field) => {
    const reply = await call("api/searchMaster", body);
    expect(reply.status).toBe(400);
    expect(reply.body.error).toContain(field);
  });

  it("takes 200 characters and any FTS syntax as plain text", async () => {
    for (const q of [
      "x".repeat(200),
      '"unbalanced',
      "title: harpeth",
      "NEAR(a b)",
      "a OR b",
      "-x AND",
      "^start",
      "a* b*",
      "( )",
      "&",
    ]) {
      const reply = await call("api/searchMaster", { q });
      expect(reply.status, q).toBe(200);
      expect(Array.isArray(reply.body.hits)).toBe(true);
    }
  });
});

describe("api/searchMaster", () => {
  it("finds a save at once, with the hit's fields and highlights", async () => {
    const company = await create("company", {
      company_name: "Quillfeather Mechanical",
      company_industry: "Trades",
    });
    const hits = await find({ q: "quillfeath" });
    expect(hits).toHaveLength(1);
    expect(hits[0]).toMatchObject({
      _id: company._id,
      id: company._id,
      document_entity: "company",
      document_model: "company",
      document_number: company.document_number,
      document_title: "Quillfeather Mechanical",
      document_sub_title: "Trades",
      document_tags: [],
      highlights: [{ field: "document_title", snippet: "<mark>Quillfeather</mark> Mechanical" }],
    });
    expect(hits[0]).not.toHaveProperty("document_blob_snippet");
  });

  it("requires every word, each as a prefix, ignoring case and accents", async () => {
    await create("company", { company_name: "Brambleköpf Café Supply" });
    expect(await find({ q: "BRAMBLEKOPF caf" })).toHaveLength(1);
    expect(await find({ q: "bramblekopf zzzz" })).toHaveLength(0);
    expect(await find({ q: "bramblekopf OR zzzz" })).toHaveLength(0);
    expect(await find({ q: "rambleko" })).toHaveLength(0);
  });

  it("never finds a temp record, nor a removed one", async () => {
    const temp = await call("api/crudFetchId", {
      entity: "contact",
      document: { contact_first_name: "Xylotemp" },
    });
    expect(temp.status).toBe(200);
    expect(await find({ q: "xylotemp" })).toHaveLength(0);
    const selected = await call("api/selectedDocument", {
      document_id: temp.body.document_id,
      document_model: "contact",
    });
    expect(selected.status).toBe(404);

    const saved = await create("company", { company_name: "Vorpalwick Removals" });
    expect(await find({ q: "vorpalwick" })).toHaveLength(1);
    await call("api/crudEdit", { document: { _id: saved._id, inactive: true } });
    expect(await find({ q: "vorpalwick" })).toHaveLength(0);
    await call("api/crudEdit", { document: { _id: saved._id, inactive: false } });
    expect(await find({ q: "vorpalwick" })).toHaveLength(1);
  });

  it("ranks an exact document number first, then title matches before notes", async () => {
    const inNotes = await create("company", {
      company_name: "Ashgrove Storage",
      company_notes: "Referred to us by the team at Glimmerdune, who handle their fleet.",
    });
    const inTitle = await create("company", { company_name: "Glimmerdune Fleet Care" });
    const hits = await find({ q: "glimmerdune" });
    expect(hits.map((h) => h._id)).toEqual([inTitle._id, inNotes._id]);
    expect(hits[1].document_blob_snippet).toContain("<mark>Glimmerdune</mark>");
    expect(hits[1].highlights).toEqual([]);

    // A record whose title holds another's number ranks below that record.
    const order = await create("order", { order_company: inTitle._id });
    const namesake = await create("company", {
      company_name: `${order.document_number} ${order.document_number} Depot`,
    });
    const byNumber = await find({ q: order.document_number });
    expect(byNumber[0]._id).toBe(order._id);
    expect(byNumber.map((h) => h._id)).toContain(namesake._id);
  });

  it("cuts a long note passage with ellipses around the match", async () => {
    const words = Array.from({ length: 60 }, (_, i) => `word${i}`);
    words[30] = "Snickerwhump";
    await create("company", { company_name: "Passage Test Co", company_notes: words.join(" ") });
    const [hit] = await find({ q: "snickerwhump" });
    expect(hit.document_blob_snippet).toMatch(/^….*<mark>Snickerwhump<\/mark>.*…$/);
    expect(hit.document_blob_snippet.split(" ").length).toBeLessThanOrEqual(21);
  });

  it("escapes record text before marking matches", async () => {
    await create("company", {
      company_name: `Tom & Jerry's <img src=x onerror="alert(1)"> Zanzibarco`,
    });
    const [hit] = await find({ q: "zanzibarco" });
    expect(hit.highlights[0].snippet).toBe(
      "Tom &amp; Jerry&#39;s &lt;img src=x onerror=&quot;alert(1)&quot;&gt; <mark>Zanzibarco</mark>",
    );
    expect(hit.document_title).toBe(`Tom & Jerry's <img src=x onerror="alert(1)"> Zanzibarco`);
  });

  it("scopes by entity, parent and tags", async () => {
    const parent = await create("company", { company_name: "Parentella Holdings" });
    const other = await create("company", { company_name: "Otherella Holdings" });
    const billing = await create("contact", {
      contact_first_name: "Wren",
      contact_last_name: "Parentella",
      contact_company: parent._id,
      document_tags: ["billing", "site"],
    });
    const site = await create("contact", {
      contact_first_name: "Ivo",
      contact_last_name: "Parentella",
      contact_company: parent._id,
      document_tags: ["site"],
    });
    await create("contact", {
      contact_first_name: "Uma",
      contact_last_name: "Parentella",
      contact_company: other._id,
      document_tags: ["billing"],
    });
    const ids = async (body: Record<string, unknown>) =>
      (await find(body)).map((h) => h._id).sort();

    expect(await ids({ q: "parentella" })).toHaveLength(4);
    expect(await ids({ q: "parentella", entity: "company" })).toEqual([parent._id]);
    expect(await ids({ q: "parentella", entity: "contact", parentId: parent._id })).toEqual(
      [billing._id, site._id].sort(),
    );
    expect(
      await ids({ q: "parentella", entity: "contact", parentId: parent._id, tags: ["billing"] }),
    ).toEqual([billing._id]);
    expect(await ids({ q: "parentella", tags: ["billing", "site"] })).toEqual([billing._id]);
    expect(await ids({ q: "*", entity: "contact", parentId: parent._id })).toEqual(
      [billing._id, site._id].sort(),
    );
    // One scoped hit among records of other entities that match the same words
    // carries its own texts.
    const [company] = await find({ q: "Parentella Holdings", entity: "company" });
    expect([company._id, company.document_title]).toEqual([parent._id, "Parentella Holdings"]);
    const [tagged] = await find({ q: "wren parentella" });
    expect(tagged.document_tags).toEqual(["billing", "site"]);
    expect(tagged.document_sub_title).toContain("Parentella Holdings");
  });

  it("lists the newest records for an empty query or *, at most 20", async () => {
    const newest = await create("zone", { zone_title: "Newest Zone", zone_code: "NZ" });
    for (const q of ["", "*", "  *  "]) {
      const hits = await find({ q });
      expect(hits.length).toBeLessThanOrEqual(20);
      expect(hits[0]._id, q).toBe(newest._id);
      expect(hits[0].highlights).toEqual([]);
    }
    expect((await find({ q: "a" })).length).toBeLessThanOrEqual(20);
  });

  it("follows a company's rename into its orders and contacts", async () => {
    const company = await create("company", { company_name: "Oldnamia Works" });
    const order = await create("order", { order_company: company._id });
    const contact = await create("contact", {
      contact_first_name: "Pia",
      contact_last_name: "Quill",
      contact_company: company._id,
    });
    await call("api/crudEdit", { document: { _id: company._id, company_name: "Newnamia Works" } });
    expect(await find({ q: "oldnamia" })).toEqual([]);
    const hits = await find({ q: "newnamia" });
    expect(hits.map((h) => h._id).sort()).toEqual([company._id, order._id, contact._id].sort());
    const orderHit = hits.find((h) => h._id === order._id);
    expect(orderHit.document_title).toBe(`${order.document_number} Newnamia Works`);
  });
});

describe("api/selectedDocument", () => {
  it("answers the record as a lookup row with its entity", async () => {
    const company = await create("company", { company_name: "Selectable Widgets" });
    const reply = await call("api/selectedDocument", {
      document_id: company._id,
      document_model: "company",
    });
    expect(reply.status).toBe(200);
    expect(reply.body.doc).toMatchObject({
      _id: company._id,
      document_title: "Selectable Widgets",
      document_entity: "company",
      document_revision: 1,
    });
    expect(reply.body.doc).not.toHaveProperty("company_contacts");
  });

  it.each([
    [{ document_model: "company" }, 400, "document_id"],
    [{ document_id: "x" }, 400, "document_model"],
    [{ document_id: "x", document_model: "invoice" }, 400, "document_model"],
    [{ document_id: "000000000000000000000000", document_model: "company" }, 404, "company"],
  ])("answers %j with %i", async (body, status, text) => {
    const reply = await call("api/selectedDocument", body);
    expect(reply.status).toBe(status);
    expect(reply.body.error).toContain(text);
  });
});

describe("the search index at start", () => {
  it("indexes a database again when its index is missing or from another version", async () => {
    const { mkdtemp } = await import("node:fs/promises");
    const { tmpdir } = await import("node:os");
    const path = await import("node:path");
    const { openDatabase } = await import("../db/database");
    const dir = await mkdtemp(path.join(tmpdir(), "vantle-search-stale-"));
    const first = await startTestServer(dir, true);
    const before = (
      await first.post("api/searchMaster", { q: "harpeth" }, { token: await first.signIn() })
    ).body.hits;
    await first.close();

    const db = openDatabase(dir);
    db.exec(
      "DELETE FROM search_docs; DELETE FROM search_text; DELETE FROM meta WHERE key = 'search_index_version';",
    );
    db.close();

    const again = await startTestServer(dir);
    try {
      const reply = await again.post(
        "api/searchMaster",
        { q: "harpeth" },
        { token: await again.signIn() },
      );
      expect(before.length).toBeGreaterThan(0);
      expect(reply.body.hits).toEqual(before);
    } finally {
      await again.close();
    }
  });
});
