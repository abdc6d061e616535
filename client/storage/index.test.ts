import { describe, expect, it, vi } from "vitest";
import {
  createClientStorage,
  hostTokenVault,
  memoryStore,
  type KeyValueStore,
  type TokenCommand,
} from "./index.ts";

function storageOver(initial: Record<string, string> = {}) {
  const store = memoryStore(initial);
  return { store, storage: createClientStorage(() => store) };
}

const broken: KeyValueStore = {
  getItem: () => {
    throw new Error("SecurityError");
  },
  setItem: () => {
    throw new Error("QuotaExceededError");
  },
  removeItem: () => {
    throw new Error("SecurityError");
  },
};

describe("client storage", () => {
  it("answers the documented defaults when storage cannot be read", () => {
    const storage = createClientStorage(() => broken);
    expect(storage.environment()).toBe("main");
    expect(storage.ensureEnvironment()).toBe("main");
    expect(storage.clientApi("main")).toBeNull();
    expect(storage.accessToken("main")).toBeNull();
    expect(storage.theme()).toBeNull();
    expect(storage.fontSize()).toBeNull();
    expect(storage.appMode()).toBe("operations");
    expect(storage.setAppMode("admin")).toBe(false);
    expect(storage.dockCapacity()).toBe(1);
    expect(storage.setDockCapacity(2)).toBe(false);
  });

  it.each([
    [undefined, 1],
    ["0", 0],
    ["2", 2],
    ["7", 2],
    ["-3", 0],
    ["abc", 1],
    ["", 1],
    ["1.5", 1],
  ])("reads a stored dock capacity of %j as %i", (stored, capacity) => {
    const { storage } = storageOver(stored === undefined ? {} : { os_dock_capacity: stored });
    expect(storage.dockCapacity()).toBe(capacity);
  });

  it("answers the defaults when the web view has no local storage at all", () => {
    const storage = createClientStorage(() => {
      throw new ReferenceError("localStorage is not defined");
    });
    expect(storage.environment()).toBe("main");
    expect(storage.write("theme", "dark")).toBe(false);
  });

  it.each([
    [{}, "main", "main"],
    [{ systemEnv: "demo" }, "demo", "demo"],
    [{ systemEnv: "staging" }, "main", "main"],
  ])("with %j the environment is %s and ensureEnvironment stores %s", (initial, env, stored) => {
    const { store, storage } = storageOver(initial);
    expect(storage.environment()).toBe(env);
    expect(storage.ensureEnvironment()).toBe(env);
    expect(store.entries().systemEnv).toBe(stored);
  });

  it("keeps tokens per environment and treats an empty token as none", () => {
    const { store, storage } = storageOver({ demoAccessToken: "t-demo", localAccessToken: "" });
    expect(storage.accessToken("demo")).toBe("t-demo");
    expect(storage.accessToken("main")).toBeNull();
    expect(storage.accessToken("local")).toBeNull();
    storage.removeAccessToken("demo");
    expect(store.entries()).toEqual({ localAccessToken: "" });
  });

  it.each([
    ["admin", "admin"],
    ["operations", "operations"],
    ["ops", "operations"],
  ])("reads the app mode %j as %s", (stored, mode) => {
    expect(storageOver({ os_app_mode: stored }).storage.appMode()).toBe(mode);
  });

  describe("seedFromHost", () => {
    it("stores configured addresses only for environments without one", () => {
      const { store, storage } = storageOver({ mainClientApi: "https://org.example.com/" });
      storage.seedFromHost({
        clientApi: { main: "https://other.example.com/", local: "http://127.0.0.1:4100" },
      });
      expect(store.entries()).toEqual({
        mainClientApi: "https://org.example.com/",
        localClientApi: "http://127.0.0.1:4100/",
      });
    });

    it("skips an address that does not validate", () => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
      const { store, storage } = storageOver();
      storage.seedFromHost({ clientApi: { demo: "demo.example.com" } });
      expect(store.entries()).toEqual({});
      expect(warn).toHaveBeenCalledOnce();
    });

    it.each([
      [{}, "local", "local"],
      [{ systemEnv: "demo" }, "local", "demo"],
      [{ systemEnv: "staging" }, "local", "local"],
      [{}, "prod", undefined],
    ])("with %j and a configured environment %j stores %j", (initial, env, stored) => {
      const { store, storage } = storageOver(initial);
      storage.seedFromHost({ env });
      expect(store.entries().systemEnv).toBe(stored);
    });

    it("does nothing without host settings", () => {
      const { store, storage } = storageOver();
      storage.seedFromHost({});
      expect(store.entries()).toEqual({});
    });
  });
});

describe("client storage inside the host", () => {
  const demo = "http://127.0.0.1:8787/";
  const other = "http://127.0.0.1:9000/";

  function hostStorage(
    initial: Record<string, string>,
    accessTokens: { environment: string; server: string; token: string }[] = [],
  ) {
    const store = memoryStore(initial);
    const sent: TokenCommand[] = [];
    const send = vi.fn((command: TokenCommand) => {
      sent.push(command);
      return Promise.resolve(null);
    });
    const storage = createClientStorage(() => store, hostTokenVault({ accessTokens }, send));
    return { store, storage, sent };
  }

  it("reads the token the host handed over for the environment's current server", () => {
    const { storage } = hostStorage({ demoClientApi: demo }, [
      { environment: "demo", server: demo, token: "for-demo" },
      { environment: "demo", server: other, token: "for-other" },
      { environment: "main", server: demo, token: "for-main" },
    ]);
    expect(storage.accessToken("demo")).toBe("for-demo");
    expect(storage.setClientApi("demo", other)).toBe(true);
    expect(storage.accessToken("demo")).toBe("for-other");
    expect(storage.accessToken("local")).toBeNull();
  });

  it("keeps a new token at once, hands it to the host and writes nothing to local storage", () => {
    const { store, storage, sent } = hostStorage({ demoClientApi: demo });
    expect(storage.setAccessToken("demo", "t-1")).toBe(true);
    expect(storage.accessToken("demo")).toBe("t-1");
    expect(storage.removeAccessToken("demo")).toBe(true);
    expect(storage.accessToken("demo")).toBeNull();
    expect(sent).toEqual([
      { name: "store_access_token", args: { environment: "demo", server: demo, token: "t-1" } },
      { name: "remove_access_token", args: { environment: "demo", server: demo } },
    ]);
    expect(store.entries()).toEqual({ demoClientApi: demo });
  });

  it("cannot keep a token for an environment without a server address", () => {
    const { storage, sent } = hostStorage({});
    expect(storage.setAccessToken("main", "t")).toBe(false);
    expect(sent).toEqual([]);
  });

  it("moves tokens of an earlier version out of local storage, keeping the host's own", () => {
    const { store, storage, sent } = hostStorage(
      {
        demoClientApi: demo,
        demoAccessToken: "old-demo",
        mainClientApi: other,
        mainAccessToken: "old-main",
        localAccessToken: "no-server",
      },
      [{ environment: "main", server: other, token: "newer-main" }],
    );
    storage.moveStoredTokens();
    expect(storage.accessToken("demo")).toBe("old-demo");
    expect(storage.accessToken("main")).toBe("newer-main");
    expect(sent).toEqual([
      {
        name: "store_access_token",
        args: { environment: "demo", server: demo, token: "old-demo" },
      },
    ]);
    expect(store.entries()).toEqual({ demoClientApi: demo, mainClientApi: other });
  });

  it("logs a failed save without the token", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const storage = createClientStorage(
      () => memoryStore({ demoClientApi: demo }),
      // Host failures are plain strings.
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      hostTokenVault({}, () => Promise.reject("the secret store refused the token")),
    );
    storage.setAccessToken("demo", "secret-token-text");
    await vi.waitFor(() => {
      expect(error).toHaveBeenCalled();
    });
    expect(JSON.stringify(error.mock.calls)).not.toContain("secret-token-text");
    error.mockRestore();
  });
});
