import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import { readRecordIds, readStaff, settle, watchSocket, type Watcher } from "../testing/people";

let server: TestServer;
let orderIds: string[];
let otherEmail: string;
const watchers: Watcher[] = [];

beforeAll(async () => {
  server = await startTestServer();
  orderIds = readRecordIds(server, "order");
  otherEmail = readStaff(server).find(
    (s) => s.email !== null && s.email !== "demo@vantle.test",
  )!.email!;
});

afterAll(async () => {
  for (const w of watchers) w.socket.close();
  await server?.close();
});

async function setFlag(token: string, id: string, flagged: boolean) {
  const reply = await server.post(
    "api/crudEdit",
    { entity: "order", document: { _id: id, document_flagged: flagged } },
    { token },
  );
  expect(reply.status).toBe(200);
}

async function flagsOf(token: string, id: string) {
  const reply = await server.post("api/flagFetch", { document_id: id }, { token });
  expect(reply.status).toBe(200);
  return reply.body.flags as any[];
}

describe("flags", () => {
  it("follow the record's flag, and a mute is the user's own, pushed to all their sockets", async () => {
    const me = await server.signIn();
    const meElsewhere = await server.signIn();
    const other = await server.signIn(otherEmail);
    const id = orderIds.pop()!;

    await setFlag(me, id, true);
    const [flag] = await flagsOf(me, id);
    expect(flag).toMatchObject({
      flag_message: "Flagged by Demo User",
      flag_document_entity: "order",
      flag_document_id: id,
      flag_muted_at: null,
    });
    // Flagging again with a flag present adds none.
    await setFlag(me, id, false);
    expect(await flagsOf(me, id)).toEqual([]);
    await setFlag(me, id, true);
    const [current] = await flagsOf(me, id);

    const mine = await watchSocket(server, me);
    const mineElsewhere = await watchSocket(server, meElsewhere);
    const theirs = await watchSocket(server, other);
    watchers.push(mine, mineElsewhere, theirs);
    const toggle = () =>
      server.post(
        "api/flagToggleMute",
        { flag_id: current._id, flag_document_entity: "order", flag_document_id: id },
        { token: me },
      );
    expect((await toggle()).body).toEqual({});
    for (const socket of [mine, mineElsewhere]) {
      const push = await socket.next(
        (event, payload) => event === "emitWorkspacePatch" && payload.workspaceId === id,
      );
      expect(push.dirty).toBe(false);
      expect(push.patch.flag_docs).toHaveLength(1);
      expect(typeof push.patch.flag_docs[0].flag_muted_at).toBe("string");
    }
    await settle();
    expect(theirs.events.filter((e) => e.event === "emitWorkspacePatch")).toEqual([]);
    expect((await flagsOf(other, id))[0].flag_muted_at).toBeNull();

    const listed = await server.post("api/flagsFetch", {}, { token: me });
    expect(listed.body.hits.find((h: any) => h._id === current._id).flag_muted_at).toEqual(
      expect.any(String),
    );

    await toggle();
    expect((await flagsOf(me, id))[0].flag_muted_at).toBeNull();
  });

  it("lists no flag of a removed record", async () => {
    const me = await server.signIn();
    const id = orderIds.pop()!;
    await setFlag(me, id, true);
    const [flag] = await flagsOf(me, id);
    await server.post(
      "api/crudEdit",
      { entity: "order", document: { _id: id, inactive: true } },
      {
        token: me,
      },
    );
    const listed = await server.post("api/flagsFetch", {}, { token: me });
    expect(listed.body.hits.map((h: any) => h._id)).not.toContain(flag._id);
  });

  it.each([
    ["a flag of another record", { flag_document_id: "other" }, 400],
    ["a flag of another entity", { flag_document_entity: "company" }, 400],
    ["an unknown flag", { flag_id: "nope" }, 404],
    ["no flag id", { flag_id: undefined }, 400],
  ])("a mute of %s answers %i", async (_case, change, status) => {
    const me = await server.signIn();
    const id = orderIds.pop()!;
    await setFlag(me, id, true);
    const [flag] = await flagsOf(me, id);
    const reply = await server.post(
      "api/flagToggleMute",
      { flag_id: flag._id, flag_document_entity: "order", flag_document_id: id, ...change },
      { token: me },
    );
    expect(reply.status).toBe(status);
    expect((await flagsOf(me, id))[0].flag_muted_at).toBeNull();
  });

  it("flagFetch answers 404 for an unknown record", async () => {
    const reply = await server.post(
      "api/flagFetch",
      { document_id: "nope" },
      {
        token: await server.signIn(),
      },
    );
    expect(reply.status).toBe(404);
  });
});
