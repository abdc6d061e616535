import { describe, expect, it } from "vitest";
import {
  createClientStorage,
  memoryStore,
  type KeyValueStore,
} from "../../client/storage/index.ts";
import { createLookSettings, type LookRoot } from "./lookSettings.ts";

function fakeRoot() {
  const attributes = new Map<string, string>();
  const properties = new Map<string, string>();
  const root: LookRoot = {
    setAttribute: (name, value) => void attributes.set(name, value),
    removeAttribute: (name) => void attributes.delete(name),
    style: { setProperty: (name, value) => void properties.set(name, value) },
  };
  return { root, attributes, properties };
}

function fresh(stored: Record<string, string> = {}) {
  const backend = memoryStore(stored);
  const { root, attributes, properties } = fakeRoot();
  const look = createLookSettings(
    createClientStorage(() => backend),
    root,
  );
  return { look, backend, attributes, properties };
}

describe("createLookSettings", () => {
  it.each([
    [{}, { dark: false, fontSize: "11px" }],
    [
      { theme: "dark", fontSize: "12px" },
      { dark: true, fontSize: "12px" },
    ],
    [
      { theme: "light", fontSize: "13px" },
      { dark: false, fontSize: "13px" },
    ],
  ])("starts from the stored look %j", (stored, expected) => {
    expect(fresh(stored).look.getSnapshot()).toEqual(expected);
  });

  it("switches to dark and back, applying and storing each theme", () => {
    const { look, backend, attributes } = fresh();
    look.toggleTheme();
    expect(attributes.get("data-theme")).toBe("dark");
    expect(backend.entries().theme).toBe("dark");
    expect(look.getSnapshot().dark).toBe(true);
    look.toggleTheme();
    expect(attributes.has("data-theme")).toBe(false);
    expect(backend.entries().theme).toBe("light");
  });

  it("cycles the font size from 11px through 10px and 12px, applying and storing each", () => {
    const { look, backend, properties } = fresh();
    const seen: [string | undefined, string | undefined][] = [];
    for (let i = 0; i < 3; i++) {
      look.cycleFontSize();
      seen.push([properties.get("--font-size"), backend.entries().fontSize]);
    }
    expect(seen).toEqual([
      ["10px", "10px"],
      ["12px", "12px"],
      ["11px", "11px"],
    ]);
  });

  it("takes 11px after a stored size that is not offered", () => {
    const { look } = fresh({ fontSize: "13px" });
    look.cycleFontSize();
    expect(look.getSnapshot().fontSize).toBe("11px");
  });

  it("keeps a change for the session when storage refuses writes", () => {
    const refusing: KeyValueStore = {
      getItem: () => null,
      setItem: () => {
        throw new Error("quota");
      },
      removeItem: () => undefined,
    };
    const { root, attributes } = fakeRoot();
    const look = createLookSettings(
      createClientStorage(() => refusing),
      root,
    );
    let notified = 0;
    look.subscribe(() => (notified += 1));
    look.toggleTheme();
    expect(look.getSnapshot().dark).toBe(true);
    expect(attributes.get("data-theme")).toBe("dark");
    expect(notified).toBe(1);
  });
});
