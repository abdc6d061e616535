import { io as connect, type Socket } from "socket.io-client";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import {
  PRESENCE_CLOSE,
  PRESENCE_DIRTY,
  PRESENCE_OPEN,
  PRESENCE_PUSH,
  type PresencePerson,
} from "./presence";

let server: TestServer;
let demo: string;
let demoElsewhere: string;
let other: string;
const sockets: Socket[] = [];

beforeAll(async () => {
  server = await startTestServer();
  demo = await server.signIn();
  demoElsewhere = await server.signIn();
  other = await server.signIn("wyatt.campbell@vantle.test");
});

afterEach(() => {
  for (const socket of sockets.splice(0)) socket.close();
});

afterAll(async () => {
  await server?.close();
});

interface Client {
  socket: Socket;
  /** Every presence push received, in order. */
  pushes: { docId: string; people: PresencePerson[] }[];
}

async function client(token: string): Promise<Client> {
  const socket = connect(server.url, {
    path: "/socket.io/",
    transports: ["websocket"],
    reconnection: false,
    auth: { token },
  });
  sockets.push(socket);
  const pushes: Client["pushes"] = [];
  socket.on(PRESENCE_PUSH, (payload: Client["pushes"][number]) => pushes.push(payload));
  await new Promise<void>((resolve, reject) => {
    socket.once("connect", resolve);
    socket.once("connect_error", reject);
  });
  return { socket, pushes };
}

/**
 * Waits until the server has handled everything `actor` sent, then until
 * each watcher has received what that caused: the server answers a socket's
 * acknowledgements in order, after the pushes it sent that socket before.
 */
async function settle(actor: Client, ...watchers: Client[]): Promise<void> {
  for (const c of [actor, ...watchers]) {
    await c.socket.timeout(5000).emitWithAck("join-user", {});
  }
}

async function waitFor(check: () => boolean): Promise<void> {
  for (let waited = 0; !check(); waited += 20) {
    if (waited > 5000) throw new Error("no push arrived");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/** The last push about `docId`, as initials with "*" for those editing. */
function seen(c: Client, docId: string): string[] | undefined {
  const last = c.pushes.filter((p) => p.docId === docId).at(-1);
  return last?.people.map((p) => p.initials + (p.editing ? "*" : ""));
}

type Actor = "demo" | "demoElsewhere";
type Step = [Actor, "open" | "openDirty" | "dirty" | "clean" | "close" | "disconnect"];

describe("presence", () => {
  it.each<[string, Step[], string[]]>([
    ["an open", [["demo", "open"]], ["WC", "DU"]],
    ["an open of a dirty workspace", [["demo", "openDirty"]], ["WC", "DU*"]],
    [
      "a workspace turning dirty",
      [
        ["demo", "open"],
        ["demo", "dirty"],
      ],
      ["WC", "DU*"],
    ],
    [
      "a workspace turning clean again",
      [
        ["demo", "open"],
        ["demo", "dirty"],
        ["demo", "clean"],
      ],
      ["WC", "DU"],
    ],
    [
      "a close",
      [
        ["demo", "open"],
        ["demo", "close"],
      ],
      ["WC"],
    ],
    [
      "a disconnect",
      [
        ["demo", "openDirty"],
        ["demo", "disconnect"],
      ],
      ["WC"],
    ],
    [
      "two opens of one client, counted once",
      [
        ["demo", "open"],
        ["demo", "open"],
      ],
      ["WC", "DU"],
    ],
    [
      "one close after two opens of one client",
      [
        ["demo", "open"],
        ["demo", "open"],
        ["demo", "close"],
      ],
      ["WC"],
    ],
    [
      "the same user in two clients, one of them editing",
      [
        ["demo", "open"],
        ["demoElsewhere", "openDirty"],
      ],
      ["WC", "DU*"],
    ],
    [
      "the same user in two clients, the editing one closing",
      [
        ["demo", "open"],
        ["demoElsewhere", "openDirty"],
        ["demoElsewhere", "close"],
      ],
      ["WC", "DU"],
    ],
  ])("follows %s", async (name, steps, expected) => {
    const docId = `doc-${name.replaceAll(" ", "-")}`.slice(0, 64);
    const watcher = await client(other);
    watcher.socket.emit(PRESENCE_OPEN, { docId, dirty: false });
    await settle(watcher);
    expect(seen(watcher, docId)).toEqual(["WC"]);

    const actors = { demo: await client(demo), demoElsewhere: await client(demoElsewhere) };
    for (const [who, action] of steps) {
      const actor = actors[who];
      if (action === "disconnect") {
        const before = watcher.pushes.length;
        actor.socket.close();
        await waitFor(() => watcher.pushes.length > before);
        continue;
      }
      const [event, payload] = {
        open: [PRESENCE_OPEN, { docId, dirty: false }],
        openDirty: [PRESENCE_OPEN, { docId, dirty: true }],
        dirty: [PRESENCE_DIRTY, { docId, dirty: true }],
        clean: [PRESENCE_DIRTY, { docId, dirty: false }],
        close: [PRESENCE_CLOSE, { docId }],
      }[action] as [string, unknown];
      actor.socket.emit(event, payload);
      await settle(actor, watcher);
    }
    expect(seen(watcher, docId)).toEqual(expected);
  });

  it("tells a user who opens a record who is there, and nobody who has another record open", async () => {
    const first = await client(demo);
    const elsewhere = await client(demoElsewhere);
    first.socket.emit(PRESENCE_OPEN, { docId: "shared", dirty: true });
    elsewhere.socket.emit(PRESENCE_OPEN, { docId: "unrelated", dirty: false });
    await settle(first);
    await settle(elsewhere);

    const second = await client(other);
    second.socket.emit(PRESENCE_OPEN, { docId: "shared" });
    await settle(second, first, elsewhere);

    expect(second.pushes.at(-1)?.people).toEqual([
      { userId: expect.any(String), name: "Demo User", initials: "DU", editing: true },
      { userId: expect.any(String), name: "Wyatt Campbell", initials: "WC", editing: false },
    ]);
    expect(seen(first, "shared")).toEqual(["DU*", "WC"]);
    expect(elsewhere.pushes.map((p) => p.docId)).toEqual(["unrelated"]);
  });

  it.each<[string, string, unknown]>([
    ["a payload that is no object", PRESENCE_OPEN, "doc-ignored"],
    ["no payload", PRESENCE_OPEN, undefined],
    ["an id that is no text", PRESENCE_OPEN, { docId: 42 }],
    ["an empty id", PRESENCE_OPEN, { docId: "" }],
    ["an id over 64 characters", PRESENCE_OPEN, { docId: "d".repeat(65) }],
    ["a dirty flag that is no boolean", PRESENCE_OPEN, { docId: "doc-ignored", dirty: "yes" }],
    ["a dirty message without a flag", PRESENCE_DIRTY, { docId: "doc-watched" }],
    [
      "a dirty message for a record not open",
      PRESENCE_DIRTY,
      { docId: "doc-ignored", dirty: true },
    ],
    ["a close of a record not open", PRESENCE_CLOSE, { docId: "doc-ignored" }],
  ])("ignores %s", async (_case, event, payload) => {
    const watcher = await client(other);
    watcher.socket.emit(PRESENCE_OPEN, { docId: "doc-watched" });
    watcher.socket.emit(PRESENCE_OPEN, { docId: "doc-ignored" });
    const actor = await client(demo);
    actor.socket.emit(PRESENCE_OPEN, { docId: "doc-watched", dirty: false });
    await settle(actor, watcher);
    const before = watcher.pushes.length;

    actor.socket.emit(event, payload);
    await settle(actor, watcher);

    expect(watcher.pushes.length).toBe(before);
    expect(seen(watcher, "doc-watched")).toEqual(["WC", "DU"]);
  });
});
