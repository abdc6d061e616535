import { describe, expect, it } from "vitest";
import { HOST_SYSTEM, resourcesData, type HostFigures } from "./resources";

const GIB = 1024 ** 3;

const machine = (memoryUsed: number, diskUsed: number): HostFigures => ({
  cpuModel: "Test CPU",
  cores: 4,
  memoryTotal: 64 * GIB,
  memoryUsed,
  diskTotal: 2000 * GIB,
  diskUsed,
});

describe("resourcesData", () => {
  it.each([
    ["a large, busy machine", machine(40 * GIB, 900 * GIB)],
    ["a small, idle machine", machine(1 * GIB, 5 * GIB)],
    ["a machine that uses nothing", machine(0, 0)],
  ])("fits the projects inside what %s uses, every bar adding up", (_name, host) => {
    const data = resourcesData(host);
    const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
    const projects = data.projects;
    expect(sum(projects.map((p) => p.storage.bytes))).toBeLessThanOrEqual(host.diskUsed);
    expect(sum(projects.map((p) => p.memory.allocatedBytes))).toBeLessThanOrEqual(host.memoryUsed);
    expect(data.host.storage.systemUsedBytes).toBeGreaterThanOrEqual(0);
    expect(data.host.storage.systemUsedBytes + sum(projects.map((p) => p.storage.bytes))).toBe(
      Math.max(host.diskUsed, sum(projects.map((p) => p.storage.bytes))),
    );
    for (const bar of [data.host.storage.bar, data.host.memory.bar]) {
      expect(sum(bar.map((s) => s.percent))).toBeCloseTo(100, 0);
      expect(bar.every((s) => s.percent >= 0)).toBe(true);
    }
    const hostSystem = data.host.storage.bar.find((s) => s.baseKey === HOST_SYSTEM);
    expect(hostSystem?.tone).toBe("used");
  });

  it("keeps the seeded figures as they are on a machine with room for them", () => {
    const data = resourcesData(machine(40 * GIB, 900 * GIB));
    const vantle = data.projects.find((p) => p.projectName === "vantle")!;
    // The eight services' storage, unscaled: 52.4 GiB.
    expect(vantle.storage.bytes / GIB).toBeCloseTo(52.4, 1);
    const rows = data.stack.storage.bar.map((s) => s.baseKey);
    expect(rows).toEqual(data.stack.services.map((s) => s.key));
  });
});
