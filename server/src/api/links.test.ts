import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import {
  readRecordIds,
  readStaff,
  settle,
  watchSocket,
  type StaffMember,
  type Watcher,
} from "../testing/people";

let server: TestServer;
let staff: StaffMember[];
let orderIds: string[];
const watchers: Watcher[] = [];

beforeAll(async () => {
  server = await startTestServer();
  staff = readStaff(server);
  orderIds = readRecordIds(server, "order");
});

afterAll(async () => {
  for (const w of watchers) w.socket.close();
  await server?.close();
});

function withAccount(): StaffMember[] {
  return staff.filter((s) => s.userId !== null && s.email !== "demo@vantle.test");
}

function share(token: string, documentId: string, picks: unknown[], message = "Have a look") {
  return server.post(
    "api/linkEdit",
    {
      boxData: {
        link_entity: "order",
        link_document_id: documentId,
        link_message: message,
        link_users: picks,
        title: "An order",
      },
    },
    { token },
  );
}

describe("sharing a record", () => {
  it("makes one link per recipient, answers the record's shares and pushes their counts", async () => {
    const me = await server.signIn();
    const [first, second] = withAccount();
    const firstToken = await server.signIn(first!.email!);
    const firstSocket = await watchSocket(server, firstToken);
    const mySocket = await watchSocket(server, me);
    watchers.push(firstSocket, mySocket);
    const id = orderIds.pop()!;

    const reply = await share(me, id, [
      { _id: first!.staffId, document_title: first!.title },
      second!.staffId,
    ]);
    expect(reply.status).toBe(200);
    expect(reply.body.link_docs).toHaveLength(2);
    expect(reply.body.link_docs[0]).toMatchObject({
      link_entity: "order",
      link_document_id: id,
      link_message: "Have a look",
      link_seen_date: null,
      created_by: { user_full_name: "Demo User" },
    });
    expect(reply.body.link_docs.map((l: any) => l.link_user.document_title).sort()).toEqual(
      [first!.title, second!.title].sort(),
    );

    const before = (await server.post("api/userConfig", {}, { token: firstToken })).body.linkCount;
    const push = await firstSocket.next(
      (event, payload) => event === "emitUserUpdate" && payload.action?.label === "linkCount",
    );
    expect(push.action.count).toBe(before);
    await settle();
    // The sharer received nothing.
    expect(mySocket.events.filter((e) => e.payload?.action?.label === "linkCount")).toEqual([]);

    const fetched = await server.post("api/linkFetch", { document_id: id }, { token: me });
    expect(fetched.body.link_docs).toEqual(reply.body.link_docs);

    const received = await server.post("api/linksFetch", {}, { token: firstToken });
    const link = received.body.hits.find((l: any) => l.link_document_id === id);
    expect(link).toMatchObject({
      link_entity: "order",
      created_by: { user_full_name: "Demo User" },
    });

    // Only the recipient may open it; opening it twice keeps the first date.
    expect((await server.post("api/linkSeen", { link_id: link._id }, { token: me })).status).toBe(
      404,
    );
    const seen = await server.post("api/linkSeen", { link_id: link._id }, { token: firstToken });
    expect(seen.body).toEqual({ linkCount: before - 1 });
    const again = await server.post("api/linkSeen", { link_id: link._id }, { token: firstToken });
    expect(again.body).toEqual({ linkCount: before - 1 });
    const after = await server.post("api/linkFetch", { document_id: id }, { token: me });
    const opened = after.body.link_docs.find((l: any) => l._id === link._id);
    expect(typeof opened.link_seen_date).toBe("string");
  });

  it("stores nothing when one pick cannot sign in", async () => {
    const me = await server.signIn();
    const [first] = withAccount();
    const noAccount = staff.find((s) => s.userId === null)!;
    const id = orderIds.pop()!;
    const reply = await share(me, id, [first!.staffId, noAccount.staffId]);
    expect(reply).toMatchObject({
      status: 400,
      body: { error: `${noAccount.title} has no sign-in to share with` },
    });
    const fetched = await server.post("api/linkFetch", { document_id: id }, { token: me });
    expect(fetched.body.link_docs).toEqual([]);
  });

  it.each([
    ["no boxData", {}, 400, "Field boxData must be an object"],
    ["no picks", { link_users: [] }, 400, "Field link_users must list at least one staff member"],
    ["an unknown entity", { link_entity: "ship" }, 400, "Unknown entity: ship"],
    ["an unknown record", { link_document_id: "nope" }, 404, "No record with id nope"],
    ["an unknown pick", { link_users: ["nope"] }, 400, "No staff member with id nope"],
    [
      "a message too long",
      { link_message: "x".repeat(1001) },
      400,
      "A message holds at most 1000 characters",
    ],
  ])("refuses %s", async (_case, change, status, error) => {
    const me = await server.signIn();
    const boxData = {
      link_entity: "order",
      link_document_id: orderIds[0],
      link_message: "",
      link_users: [withAccount()[0]!.staffId],
      ...change,
    };
    const reply = await server.post("api/linkEdit", _case === "no boxData" ? {} : { boxData }, {
      token: me,
    });
    expect(reply).toMatchObject({ status, body: { error } });
  });

  it.each([
    ["api/linkFetch", { document_id: "nope" }, 404],
    ["api/linkFetch", {}, 400],
    ["api/linkSeen", { link_id: "nope" }, 404],
    ["api/linkSeen", {}, 400],
  ])("%s with %j answers %i", async (apiPath, body, status) => {
    const reply = await server.post(apiPath, body, { token: await server.signIn() });
    expect(reply.status).toBe(status);
  });
});
