import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import { initials } from "./notes";

let server: TestServer;
let token: string;
let contactId: string;
let orderId: string;

beforeAll(async () => {
  server = await startTestServer();
  token = await server.signIn();
  const contacts = await call("api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "contact" },
  });
  contactId = contacts.body.results.hits[3]._id;
  const orders = await call("api/getLookup", {
    lookup: { lookup_section: "Sales", lookup_entity: "order" },
  });
  orderId = orders.body.results.hits[0]._id;
});

afterAll(async () => {
  await server?.close();
});

function call(path: string, body: unknown) {
  return server.post(path, body, { token });
}

describe("initials", () => {
  it.each([
    ["Demo User", "DU"],
    ["evelyn  ingram", "EI"],
    ["Mary-Ann O'Neil", "MO"],
    ["", ""],
  ])("of %j is %j", (name, code) => {
    expect(initials(name)).toBe(code);
  });
});

describe("notes", () => {
  it("keeps the trimmed text as typed, newest first, with the author's initials", async () => {
    const text = "  Gate code <b>1234</b> & ring\ntwice  ";
    const posted = await call("api/postDialogue", {
      document_id: orderId,
      entity: "order",
      dialogue_html: text,
    });
    expect(posted.status).toBe(200);
    expect(posted.body.dialogue_page).toBe(0);
    expect(posted.body.dialogue_docs[0]).toMatchObject({
      dialogue_html: text.trim(),
      created_by: { user_full_name: "Demo User", user_code: "DU" },
    });
    const last = await call("api/dialogueFetchLast", { document_id: orderId });
    expect(last.body.dialogue_doc._id).toBe(posted.body.dialogue_docs[0]._id);
  });

  it("pages by 20 and clamps a page past the last", async () => {
    const before = await call("api/dialogueFetch", { document_id: contactId, page: 0 });
    expect(before.body).toEqual({ dialogue_docs: [], dialogue_page: 0, dialogue_pages: 1 });
    expect((await call("api/dialogueFetchLast", { document_id: contactId })).body).toEqual({
      dialogue_doc: null,
    });
    for (let n = 1; n <= 21; n++) {
      const reply = await call("api/postDialogue", {
        document_id: contactId,
        entity: "contact",
        dialogue_html: `note ${n}`,
      });
      expect(reply.status).toBe(200);
    }
    const first = await call("api/dialogueFetch", { document_id: contactId, page: 0 });
    expect(first.body.dialogue_pages).toBe(2);
    expect(first.body.dialogue_docs).toHaveLength(20);
    expect(first.body.dialogue_docs[0].dialogue_html).toBe("note 21");
    const past = await call("api/dialogueFetch", { document_id: contactId, page: 9 });
    expect(past.body.dialogue_page).toBe(1);
    expect(past.body.dialogue_docs.map((n: any) => n.dialogue_html)).toEqual(["note 1"]);
  });

  it.each([
    ["a blank text", { entity: "order", dialogue_html: " \n\t " }, 400],
    ["a text over 4,000 characters", { entity: "order", dialogue_html: "x".repeat(4001) }, 400],
    ["a text that is not text", { entity: "order", dialogue_html: 5 }, 400],
    ["another entity than the record's", { entity: "company", dialogue_html: "hi" }, 400],
    ["no entity", { dialogue_html: "hi" }, 400],
    ["an unknown record", { document_id: "nope", entity: "order", dialogue_html: "hi" }, 404],
  ])("refuses a post with %s", async (_case, body, status) => {
    const reply = await call("api/postDialogue", { document_id: orderId, ...body });
    expect(reply.status).toBe(status);
    expect(typeof reply.body.error).toBe("string");
  });

  it("takes exactly 4,000 characters after trimming", async () => {
    const reply = await call("api/postDialogue", {
      document_id: orderId,
      entity: "order",
      dialogue_html: ` ${"y".repeat(4000)} `,
    });
    expect(reply.status).toBe(200);
  });

  it.each([
    ["api/dialogueFetch", { document_id: "nope", page: 0 }, 404],
    ["api/dialogueFetch", { page: 0 }, 400],
    ["api/dialogueFetch", { document_id: "x", page: -1 }, 400],
    ["api/dialogueFetchLast", { document_id: "nope" }, 404],
    ["api/dialogueFetchLast", {}, 400],
  ])("%s refuses %j", async (path, body, status) => {
    expect((await call(path, body)).status).toBe(status);
  });
});
