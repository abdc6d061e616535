import { describe, expect, it } from "vitest";
import { createClientStorage, memoryStore } from "../../client/storage/index.ts";
import { adminRouteTitle, readAdminRoute, storeAdminRoute } from "./adminRoute.ts";

describe("administration route", () => {
  it.each([
    [{}, "system"],
    [{ os_admin_route: "" }, "system"],
    [{ os_admin_route: "modeling" }, "modeling"],
    [{ os_admin_route: "audit" }, "audit"],
  ])("reads %j as %s", (stored, route) => {
    expect(readAdminRoute(createClientStorage(() => memoryStore(stored)))).toBe(route);
  });

  it("falls back to system when storage cannot be read", () => {
    const storage = createClientStorage(() => {
      throw new Error("no storage");
    });
    expect(readAdminRoute(storage)).toBe("system");
    expect(() => {
      storeAdminRoute(storage, "modeling");
    }).not.toThrow();
  });

  it("stores a navigation", () => {
    const backend = memoryStore();
    storeAdminRoute(
      createClientStorage(() => backend),
      "modeling",
    );
    expect(backend.entries()).toEqual({ os_admin_route: "modeling" });
  });

  it.each([
    ["system", "System"],
    ["modeling", "Modeling"],
    ["audit", "audit"],
  ])("titles %s as %s", (route, title) => {
    expect(adminRouteTitle(route)).toBe(title);
  });
});
