import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

// Saves that carry the revision they started from: merged with what others
// saved since, or refused with 409 where both changed the same thing.

let server: TestServer;
let alice: string;
let bob: string;
let orderIds: string[];
/** Two companies as references are sent. */
let companies: any[];
/** The full names of the two users. */
const ALICE = "Demo User";
const BOB = "Evelyn Ingram";

beforeAll(async () => {
  server = await startTestServer();
  alice = await server.signIn();
  bob = await server.signIn("evelyn.ingram@vantle.test");
  const lookup = await call(alice, "api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "order" },
  });
  orderIds = lookup.body.results.hits
    .filter((hit: any) => hit.order_lines.length > 0)
    .map((hit: any) => hit._id);
  const companyLookup = await call(alice, "api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "company" },
  });
  companies = companyLookup.body.results.hits
    .slice(0, 2)
    .map(({ _id, document_title, document_number }: any) => ({
      _id,
      document_title,
      document_number,
    }));
});

afterAll(async () => {
  await server?.close();
});

function call(token: string, path: string, body: unknown) {
  return server.post(path, body, { token });
}

/** A fresh order for each test, as `api/crudFetch` sends it, without its layout. */
let next = 0;
async function openOrder(token = alice, id = orderIds[next++]!): Promise<any> {
  const reply = await call(token, "api/crudFetch", { document_id: id, entity: "order" });
  expect(reply.status).toBe(200);
  const { box_config: _layout, ...record } = reply.body;
  return record;
}

function save(token: string, document: unknown) {
  return call(token, "api/crudEdit", { document });
}

async function snapshotCount(id: string): Promise<number> {
  const reply = await call(alice, "api/snapshotsFetch", { document_id: id, page: 0 });
  return reply.body.snapshot_docs.length;
}

describe("document_revision", () => {
  it("comes with every record sent, and grows by one with each stored change only", async () => {
    const order = await openOrder();
    expect(order.document_revision).toEqual(expect.any(Number));
    const lookup = await call(alice, "api/getLookup", {
      lookup: { lookup_section: "Sales", lookup_entity: "order" },
    });
    expect(
      lookup.body.results.hits.every((hit: any) => Number.isInteger(hit.document_revision)),
    ).toBe(true);

    const saved = await save(alice, { ...order, order_notes: "Revision one" });
    expect(saved.body.document.document_revision).toBe(order.document_revision + 1);
    const same = await save(alice, saved.body.document);
    expect(same.body.document.document_revision).toBe(order.document_revision + 1);
  });

  it("starts at 0 for a new record", async () => {
    const order = await openOrder();
    const created = await call(alice, "api/crudFetchId", {
      entity: "order",
      document: { order_company: order.order_company },
    });
    expect(created.body.document.document_revision).toBe(0);
  });
});

describe("a save from an older revision", () => {
  it("keeps the others' changes to fields it did not change", async () => {
    const mine = await openOrder(bob);
    const theirs = await openOrder(alice, mine._id);
    expect((await save(alice, { ...theirs, order_notes: "Alice's note" })).status).toBe(200);

    const reply = await save(bob, { ...mine, order_status: "confirmed" });
    expect(reply.status).toBe(200);
    expect(reply.body.document).toMatchObject({
      order_notes: "Alice's note",
      order_status: "confirmed",
      document_revision: mine.document_revision + 2,
    });
  });

  it("answers 409 with the conflicting fields and the current record, and writes nothing", async () => {
    const mine = await openOrder(bob);
    const theirs = await openOrder(alice, mine._id);
    const first = await save(alice, {
      ...theirs,
      order_notes: "Alice's note",
      order_company: companies.find((c) => c._id !== mine.order_company._id),
    });
    expect(first.status).toBe(200);
    const snapshots = await snapshotCount(mine._id);

    const reply = await save(bob, {
      ...mine,
      order_notes: "Bob's note",
      order_status: "scheduled",
      order_company: { ...mine.order_company },
    });
    expect(reply.status).toBe(409);
    expect(reply.body).toEqual({
      error: "This order was changed by someone else since you opened it: order_notes",
      conflicts: [
        {
          field: "order_notes",
          mine: "Bob's note",
          theirs: "Alice's note",
          base: mine.order_notes ?? null,
          changed_by: ALICE,
        },
      ],
      current: first.body.document,
    });
    expect(reply.body.current.box_config).toBeUndefined();
    const now = await openOrder(alice, mine._id);
    expect(now).toEqual(first.body.document);
    expect(await snapshotCount(mine._id)).toBe(snapshots);
  });

  it("shows references in a conflict as clients hold them", async () => {
    const mine = await openOrder(bob);
    const theirs = await openOrder(alice, mine._id);
    const [companyA, companyB] = companies;
    if (mine.order_company._id === companyA._id) mine.order_company = companyB;
    await save(alice, { ...theirs, order_company: companyA });
    const reply = await save(bob, { ...mine, order_company: companyB._id });
    expect(reply.status).toBe(409);
    expect(reply.body.conflicts).toEqual([
      {
        field: "order_company",
        mine: companyB,
        theirs: companyA,
        base: mine.order_company,
        changed_by: ALICE,
      },
    ]);
  });

  it("names who last changed each conflicting field, not just who saved last", async () => {
    const stale = await openOrder(alice);
    const line = stale.order_lines[0];
    const byBob = await openOrder(bob, stale._id);
    await save(bob, {
      ...byBob,
      order_notes: "Bob's note",
      order_lines: [
        { ...line, line_quantity: line.line_quantity + 1 },
        ...byBob.order_lines.slice(1),
      ],
    });
    const byAlice = await openOrder(alice, stale._id);
    await save(alice, { ...byAlice, order_notes: "Alice's note", order_status: "cancelled" });
    const byBobAgain = await openOrder(bob, stale._id);
    expect((await save(bob, { ...byBobAgain, order_status: "scheduled" })).status).toBe(200);

    const reply = await save(alice, {
      ...stale,
      order_notes: "Stale note",
      order_status: "completed",
      order_lines: [
        { ...line, line_quantity: line.line_quantity + 5 },
        ...stale.order_lines.slice(1),
      ],
    });
    expect(reply.status).toBe(409);
    const named = Object.fromEntries(reply.body.conflicts.map((c: any) => [c.field, c.changed_by]));
    expect(named).toEqual({
      order_notes: ALICE,
      order_status: BOB,
      [`order_lines[${line._id}].line_quantity`]: BOB,
    });
  });

  it("is no conflict when both set a field to the same value", async () => {
    const mine = await openOrder(bob);
    const theirs = await openOrder(alice, mine._id);
    await save(alice, { ...theirs, order_status: "completed", order_notes: "Done" });
    const reply = await save(bob, { ...mine, order_status: "completed" });
    expect(reply.status).toBe(200);
    expect(reply.body.document).toMatchObject({ order_status: "completed", order_notes: "Done" });
  });

  it("keeps the lines both sides added, with the total of all of them", async () => {
    const mine = await openOrder(bob);
    const theirs = await openOrder(alice, mine._id);
    const added = (description: string, price: number) => ({
      line_description: description,
      line_quantity: 1,
      line_unit_price: price,
      temp: true,
    });
    await save(alice, {
      ...theirs,
      order_lines: [...theirs.order_lines, added("Alice's line", 7)],
    });
    const reply = await save(bob, {
      ...mine,
      order_lines: [
        { ...mine.order_lines[0], line_quantity: mine.order_lines[0].line_quantity + 1 },
        ...mine.order_lines.slice(1),
        added("Bob's line", 11),
      ],
    });
    expect(reply.status).toBe(200);
    const lines = reply.body.document.order_lines;
    expect(lines.map((l: any) => l.line_description).slice(-2)).toEqual([
      "Alice's line",
      "Bob's line",
    ]);
    expect(lines[0].line_quantity).toBe(mine.order_lines[0].line_quantity + 1);
    const total = lines
      .filter((l: any) => l.inactive !== true)
      .reduce((sum: number, l: any) => sum + l.line_amount, 0);
    expect(reply.body.document.order_total).toBeCloseTo(total, 2);
  });

  it("answers 409 when the record was removed since, unless the save removes it too", async () => {
    const mine = await openOrder(bob);
    const theirs = await openOrder(alice, mine._id);
    await save(alice, { ...theirs, inactive: true });

    const edited = await save(bob, { ...mine, order_notes: "Too late" });
    expect(edited.status).toBe(409);
    expect(edited.body).toMatchObject({
      error: "This order was removed by someone else since you opened it",
      conflicts: [{ field: "inactive", mine: false, theirs: true, base: false, changed_by: ALICE }],
      current: { _id: mine._id, inactive: true },
    });
    expect((await save(bob, { ...mine, inactive: true })).status).toBe(200);
    await save(alice, { ...(await openOrder(alice, mine._id)), inactive: false });
  });

  it("without a revision overwrites as before, for clients that do not send one", async () => {
    const mine = await openOrder(bob);
    const theirs = await openOrder(alice, mine._id);
    await save(alice, { ...theirs, order_notes: "Alice's note" });
    const { document_revision: _revision, ...old } = mine;
    const reply = await save(bob, { ...old, order_notes: "Bob's note" });
    expect(reply.status).toBe(200);
    expect(reply.body.document.order_notes).toBe("Bob's note");
  });

  it("refuses a revision the record has not reached", async () => {
    const order = await openOrder();
    const reply = await save(alice, { ...order, document_revision: order.document_revision + 5 });
    expect(reply.status).toBe(400);
    expect(reply.body.error).toMatch(/^Field document.document_revision names revision/);
  });

  it("answers 409 when its starting state was never kept (a new record saved since)", async () => {
    const order = await openOrder();
    const created = await call(alice, "api/crudFetchId", {
      entity: "order",
      document: { order_company: order.order_company, order_notes: "fresh" },
    });
    const draft = created.body.document;
    expect((await save(alice, { ...draft, order_notes: "First save" })).status).toBe(200);
    const reply = await save(bob, { ...draft, order_notes: "Stale" });
    expect(reply.status).toBe(409);
    expect(reply.body.conflicts).toEqual([
      { field: "order_notes", mine: "Stale", theirs: "First save", base: null, changed_by: ALICE },
    ]);
  });
});

describe("20 parallel saves of one stale copy", () => {
  it("let the first change of a field win and refuse the others with 409", async () => {
    const stale = await openOrder();
    const replies = await Promise.all(
      Array.from({ length: 20 }, (_, i) =>
        save(i % 2 ? bob : alice, { ...stale, order_notes: `Note ${i}` }),
      ),
    );
    const won = replies.filter((r) => r.status === 200);
    expect(won).toHaveLength(1);
    expect(replies.filter((r) => r.status === 409)).toHaveLength(19);
    const stored = await openOrder(alice, stale._id);
    expect(stored.order_notes).toBe(won[0]!.body.document.order_notes);
    expect(stored.document_revision).toBe(stale.document_revision + 1);
  });

  it("keep every line when each adds its own", async () => {
    const stale = await openOrder();
    const replies = await Promise.all(
      Array.from({ length: 20 }, (_, i) =>
        save(alice, {
          ...stale,
          order_lines: [
            ...stale.order_lines,
            { line_description: `Parallel ${i}`, line_quantity: 1, line_unit_price: 1 },
          ],
        }),
      ),
    );
    expect(replies.map((r) => r.status)).toEqual(Array(20).fill(200));
    const stored = await openOrder(alice, stale._id);
    expect(stored.order_lines).toHaveLength(stale.order_lines.length + 20);
    expect(stored.document_revision).toBe(stale.document_revision + 20);
  });
});
