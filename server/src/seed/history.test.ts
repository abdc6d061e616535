import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

let server: TestServer;
let token: string;
let firstPage: any[];

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
  const lookup = await call("api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "order" },
  });
  firstPage = lookup.body.results.hits;
});

afterAll(async () => {
  await server?.close();
});

function call(path: string, body: unknown) {
  return server.post(path, body, { token });
}

async function noteCount(id: string): Promise<number> {
  const first = await call("api/dialogueFetch", { document_id: id, page: 0 });
  const last = await call("api/dialogueFetch", { document_id: id, page: 1000 });
  return (first.body.dialogue_pages - 1) * 20 + last.body.dialogue_docs.length;
}

describe("the seeded notes and kept states", () => {
  it("give at least five first-page orders notes, one of them more than 20, by several users", async () => {
    const counts = await Promise.all(firstPage.map((order) => noteCount(order._id)));
    expect(counts.filter((n) => n >= 1).length).toBeGreaterThanOrEqual(5);
    expect(Math.max(...counts)).toBeGreaterThan(20);
    const busiest = firstPage[counts.indexOf(Math.max(...counts))]._id;
    const page = await call("api/dialogueFetch", { document_id: busiest, page: 0 });
    const authors = new Set(page.body.dialogue_docs.map((n: any) => n.created_by.user_full_name));
    expect(authors.size).toBeGreaterThan(1);
    const dates = page.body.dialogue_docs.map((n: any) => n.created_date);
    expect(dates).toEqual([...dates].sort().reverse());
  });

  it("give most companies notes", async () => {
    const lookup = await call("api/getLookup", {
      lookup: { lookup_section: "Sales", lookup_entity: "company" },
    });
    const counts = await Promise.all(lookup.body.results.hits.map((c: any) => noteCount(c._id)));
    expect(counts.filter((n) => n >= 1 && n <= 8).length).toBeGreaterThan(counts.length / 2);
  });

  it("give first-page orders histories with real differences, one over 20 states, some by the system", async () => {
    const lists = await Promise.all(
      firstPage.map((order) => call("api/snapshotsFetch", { document_id: order._id, page: 0 })),
    );
    const withHistory = lists.filter((l) => l.body.snapshot_docs.length >= 3);
    expect(withHistory.length).toBeGreaterThanOrEqual(3);
    expect(lists.some((l) => l.body.snapshot_pages > 1)).toBe(true);
    const docs = withHistory.flatMap((l) => l.body.snapshot_docs);
    expect(docs.some((d: any) => d.created_by === undefined)).toBe(true);
    expect(new Set(docs.map((d: any) => d.created_by?.user_full_name)).size).toBeGreaterThan(2);

    const diffs = await Promise.all(
      docs.map((d: any) => call("api/snapshotFetch", { snapshot_id: d._id })),
    );
    for (const { body } of diffs) {
      if (body.older_id !== null) expect(Object.keys(body.diff).length).toBeGreaterThan(0);
    }
    const paths = diffs.flatMap((d) => Object.keys(d.body.diff));
    expect(paths).toContain("order_status");
    expect(paths.some((p) => /^order_lines\[[^\]]+\]$/.test(p))).toBe(true);
  });

  it("leave a record with a history saveable at the revision it is fetched with", async () => {
    const lists = await Promise.all(
      firstPage.map((order) => call("api/snapshotsFetch", { document_id: order._id, page: 0 })),
    );
    const order = firstPage[lists.findIndex((l) => l.body.snapshot_docs.length >= 3)];
    const { box_config: _layout, ...record } = (
      await call("api/crudFetch", { document_id: order._id, entity: "order" })
    ).body;
    expect(record.document_revision).toBeGreaterThanOrEqual(3);
    const saved = await call("api/crudEdit", { document: { ...record, order_notes: "Seen" } });
    expect(saved.status).toBe(200);
    expect(saved.body.document.document_revision).toBe(record.document_revision + 1);
  });
});
