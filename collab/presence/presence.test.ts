import { describe, expect, it } from "vitest";
import type { ConnectionStatus } from "../../client/realtime/channel.ts";
import {
  createPresenceStore,
  decodePresence,
  PRESENCE_CLOSE,
  PRESENCE_DIRTY,
  PRESENCE_OPEN,
  type PresencePerson,
} from "./presence.ts";

/** A channel the test connects and drops; it records what was sent while connected. */
function fakeChannel() {
  let status: ConnectionStatus = "connecting";
  const listeners = new Set<() => void>();
  const sent: [string, unknown][] = [];
  return {
    sent,
    channel: {
      status: () => status,
      subscribe(listener: () => void) {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      emit(event: string, payload: unknown) {
        if (status !== "connected") return false;
        sent.push([event, payload]);
        return true;
      },
    },
    set: (next: ConnectionStatus) => {
      status = next;
      for (const listener of [...listeners]) listener();
    },
  };
}

const person = (userId: string, editing = false): PresencePerson => ({
  userId,
  name: `User ${userId}`,
  initials: userId.toUpperCase(),
  editing,
});

function setup(self: string | null = "me") {
  const fake = fakeChannel();
  let user = self;
  const store = createPresenceStore({ channel: fake.channel, currentUserId: () => user });
  const stop = store.start();
  fake.set("connected");
  let changes = 0;
  store.subscribe(() => (changes += 1));
  return {
    ...fake,
    store,
    stop,
    changes: () => changes,
    signedInAs: (id: string) => {
      user = id;
    },
  };
}

describe("presence store", () => {
  it("tells the server once per record however many panes show it, and closes with the last", () => {
    const { store, sent } = setup();
    const first = store.register("doc-1", false);
    const second = store.register("doc-1", false);
    const other = store.register("doc-2", false);
    first();
    first();
    expect(sent).toEqual([
      [PRESENCE_OPEN, { docId: "doc-1", dirty: false }],
      [PRESENCE_OPEN, { docId: "doc-2", dirty: false }],
    ]);
    second();
    other();
    expect(sent.slice(2)).toEqual([
      [PRESENCE_CLOSE, { docId: "doc-1" }],
      [PRESENCE_CLOSE, { docId: "doc-2" }],
    ]);
  });

  it("sends the record's dirty state when it changes, and only for open records", () => {
    const { store, sent } = setup();
    store.setDirty("doc-1", true);
    const release = store.register("doc-1", false);
    store.setDirty("doc-1", true);
    store.setDirty("doc-1", true);
    store.setDirty("doc-1", false);
    release();
    expect(sent).toEqual([
      [PRESENCE_OPEN, { docId: "doc-1", dirty: false }],
      [PRESENCE_DIRTY, { docId: "doc-1", dirty: true }],
      [PRESENCE_DIRTY, { docId: "doc-1", dirty: false }],
      [PRESENCE_CLOSE, { docId: "doc-1" }],
    ]);
  });

  it("opens every record again, with its dirty state, after a reconnect", () => {
    const { store, sent, set } = setup();
    store.register("doc-1", false);
    store.register("doc-2", false);
    store.setDirty("doc-2", true);
    set("disconnected");
    store.register("doc-3", false);
    set("reconnecting");
    set("connected");
    expect(sent.slice(3)).toEqual([
      [PRESENCE_OPEN, { docId: "doc-1", dirty: false }],
      [PRESENCE_OPEN, { docId: "doc-2", dirty: true }],
      [PRESENCE_OPEN, { docId: "doc-3", dirty: false }],
    ]);
  });

  it("sends nothing more once stopped", () => {
    const { store, sent, set, stop } = setup();
    store.register("doc-1", false);
    stop();
    set("disconnected");
    set("connected");
    expect(sent).toHaveLength(1);
  });

  it("answers the others who have the record open, leaving the signed-in user out", () => {
    const { store, changes } = setup("me");
    store.register("doc-1", false);
    const before = store.others("doc-1");
    expect(before).toEqual([]);

    store.receive({
      docId: "doc-1",
      people: [person("me", true), person("ab"), person("cd", true)],
    });

    const others = store.others("doc-1");
    expect(others).toEqual([person("ab"), person("cd", true)]);
    expect(store.others("doc-1")).toBe(others);
    expect(changes()).toBe(1);
  });

  it.each<[string, unknown]>([
    ["no object", "doc-1"],
    ["no people list", { docId: "doc-1", people: "ab" }],
    ["an id that is no text", { docId: 1, people: [] }],
    ["a record not open here", { docId: "doc-9", people: [person("ab")] }],
  ])("ignores a push with %s", (_case, payload) => {
    const { store, changes } = setup();
    store.register("doc-1", false);
    store.receive(payload);
    expect(changes()).toBe(0);
    expect(store.others("doc-9")).toEqual([]);
  });

  it("leaves out the user once known, when the push came first", () => {
    const { store, signedInAs } = setup(null);
    store.register("doc-1", false);
    store.receive({ docId: "doc-1", people: [person("me"), person("ab")] });
    expect(store.others("doc-1").map((p) => p.userId)).toEqual(["me", "ab"]);
    signedInAs("me");
    expect(store.others("doc-1").map((p) => p.userId)).toEqual(["ab"]);
  });

  it.each([
    ["the last pane closes and it opens again", "close"],
    ["the channel drops", "drop"],
  ])("forgets the others when %s", (_case, how) => {
    const { store, set, changes } = setup();
    const release = store.register("doc-1", false);
    store.receive({ docId: "doc-1", people: [person("ab")] });
    if (how === "close") {
      release();
      store.register("doc-1", false);
    } else {
      set("disconnected");
    }
    expect(store.others("doc-1")).toEqual([]);
    expect(changes()).toBe(2);
  });
});

describe("decodePresence", () => {
  it("keeps well-formed people and drops the rest", () => {
    expect(
      decodePresence({
        docId: "doc-1",
        people: [
          { userId: "u1", name: "Ann Bell", initials: "AB", editing: true },
          { userId: "u2", name: "Cy Dunn" },
          { userId: 3, name: "Numbered" },
          null,
        ],
      }),
    ).toEqual({
      docId: "doc-1",
      people: [
        { userId: "u1", name: "Ann Bell", initials: "AB", editing: true },
        { userId: "u2", name: "Cy Dunn", initials: "", editing: false },
      ],
    });
  });
});
