import { io as connect, type Socket } from "socket.io-client";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";

type LockMap = Record<string, { user_id: string; user_full_name: string }>;

let server: TestServer;
let orderIds: string[];
const sockets: Socket[] = [];

beforeAll(async () => {
  server = await startTestServer();
  const token = await server.signIn();
  const lookup = await server.post(
    "api/getLookup",
    { lookup: { lookup_section: "Sales", lookup_entity: "order" } },
    { token },
  );
  const seeded = await locks(token);
  orderIds = lookup.body.results.hits
    .map((hit: any) => hit._id)
    .filter((id: string) => seeded[id] === undefined);
});

afterEach(() => {
  for (const socket of sockets.splice(0)) socket.close();
});

afterAll(async () => {
  await server?.close();
});

/** A joined socket of `token` that records every `lockedDocs` push after joining. */
async function watch(token: string): Promise<{ socket: Socket; pushes: LockMap[] }> {
  const socket = connect(server.url, {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth: { token },
  });
  sockets.push(socket);
  const pushes: LockMap[] = [];
  socket.on("emitAllUpdate", (update: { updateName: string; updateDoc: any }) => {
    if (update.updateName === "lockedDocs") pushes.push(update.updateDoc);
  });
  await new Promise<void>((resolve, reject) => {
    socket.once("connect", resolve);
    socket.once("connect_error", reject);
  });
  await socket.emitWithAck("join-user", {});
  pushes.length = 0;
  return { socket, pushes };
}

/** The current lock map, as a socket that joins now is greeted with. */
async function locks(token: string): Promise<LockMap> {
  const { socket, pushes } = await watch(token);
  // A second join is greeted again; its greeting arrives before the ack.
  await socket.emitWithAck("join-user", {});
  socket.close();
  return pushes.at(-1)!;
}

const staffEmails = [
  "hudson.ellis@vantle.test",
  "evelyn.ingram@vantle.test",
  "lucas.keller@vantle.test",
  "levi.crawford@vantle.test",
];

type Who = "me" | "meElsewhere" | "other";
type Step = [Who, "toggle" | "close" | "logout", number?];

describe("lock holders", () => {
  it.each<[string, Step[], Who | null]>([
    ["a toggle takes a free lock", [["me", "toggle"]], "me"],
    [
      "a second toggle releases it",
      [
        ["me", "toggle"],
        ["me", "toggle"],
      ],
      null,
    ],
    [
      "the same user from another sign-in releases it",
      [
        ["me", "toggle"],
        ["meElsewhere", "toggle"],
      ],
      null,
    ],
    [
      "another user's toggle is refused",
      [
        ["me", "toggle"],
        ["other", "toggle", 400],
      ],
      "me",
    ],
    [
      "a close from another sign-in changes nothing",
      [
        ["me", "toggle"],
        ["meElsewhere", "close"],
        ["other", "close"],
      ],
      "me",
    ],
    [
      "a close from the sign-in that took it releases it",
      [
        ["me", "toggle"],
        ["me", "close"],
      ],
      null,
    ],
    [
      "signing out releases the sign-in's locks",
      [
        ["me", "toggle"],
        ["me", "logout"],
      ],
      null,
    ],
    [
      "signing out elsewhere keeps them",
      [
        ["me", "toggle"],
        ["meElsewhere", "logout"],
      ],
      "me",
    ],
  ])("%s", async (_case, steps, holder) => {
    const id = orderIds.pop()!;
    const tokens: Record<Who, string> = {
      me: await server.signIn(),
      meElsewhere: await server.signIn(),
      other: await server.signIn("wyatt.campbell@vantle.test"),
    };
    const names: Record<Who, string> = {
      me: "Demo User",
      meElsewhere: "Demo User",
      other: "Wyatt Campbell",
    };
    for (const [who, action, status = 200] of steps) {
      const path = { toggle: "api/toggleLock", close: "api/closeLock", logout: "api/logout" }[
        action
      ];
      const reply = await server.post(path, { document_id: id }, { token: tokens[who] });
      expect(reply.status).toBe(status);
      if (status === 400) expect(reply.body.error).toBe(`Locked by ${names.me}`);
      else expect(reply.body).toEqual({});
    }
    const map = await locks(await server.signIn());
    expect(map[id]?.user_full_name ?? null).toBe(holder === null ? null : names[holder]);
  });

  it("keeps a seeded lock from anyone but its holder, who releases it by toggling", async () => {
    const me = await server.signIn();
    const seeded = await locks(me);
    const [id, entry] = Object.entries(seeded)[0]!;
    const refused = await server.post("api/toggleLock", { document_id: id }, { token: me });
    expect(refused).toMatchObject({
      status: 400,
      body: { error: `Locked by ${entry.user_full_name}` },
    });
    expect((await server.post("api/closeLock", { document_id: id }, { token: me })).status).toBe(
      200,
    );
    expect((await locks(me))[id]).toEqual(entry);

    let holder: string | undefined;
    for (const email of staffEmails) {
      const token = await server.signIn(email);
      const config = await server.post("api/userConfig", {}, { token });
      if (config.body.currentUserId === entry.user_id) holder = token;
    }
    expect(holder).toBeDefined();
    expect(
      (await server.post("api/closeLock", { document_id: id }, { token: holder })).status,
    ).toBe(200);
    expect((await locks(me))[id]).toEqual(entry);
    expect(
      (await server.post("api/toggleLock", { document_id: id }, { token: holder })).status,
    ).toBe(200);
    expect((await locks(me))[id]).toBeUndefined();
  });
});

describe("lock requests", () => {
  it.each([
    ["api/toggleLock", { document_id: "nope" }, 404, undefined],
    ["api/toggleLock", {}, 400, undefined],
    ["api/closeLock", { document_id: "nope" }, 200, {}],
  ])("%s with %j answers %i", async (path, body, status, answer) => {
    const reply = await server.post(path, body, { token: await server.signIn() });
    expect(reply.status).toBe(status);
    if (answer !== undefined) expect(reply.body).toEqual(answer);
  });

  it("pushes the whole map to every socket, the caller's own included", async () => {
    const me = await server.signIn();
    const other = await server.signIn("wyatt.campbell@vantle.test");
    const mine = await watch(me);
    const theirs = await watch(other);
    const id = orderIds.pop()!;
    await server.post(
      "api/toggleLock",
      { document_id: id },
      { token: me, headers: { "X-Socket-Id": mine.socket.id! } },
    );
    await mine.socket.emitWithAck("join-user", {});
    await theirs.socket.emitWithAck("join-user", {});
    for (const { pushes } of [mine, theirs]) {
      const pushed = pushes[0]!;
      expect(pushed[id]).toMatchObject({ user_full_name: "Demo User" });
      expect(Object.keys(pushed).length).toBeGreaterThan(1);
    }
  });
});
