import { statfsSync } from "node:fs";
import os from "node:os";

/** One part of a usage bar. */
export interface Segment {
  key: string;
  label: string;
  /** Share of the bar's width, 0 to 100. */
  percent: number;
  tone: "used" | "allocated" | "unused";
  /** The project name or service key the segment belongs to. */
  baseKey: string;
}

/** What the host machine reports about itself. */
export interface HostFigures {
  cpuModel: string;
  cores: number;
  memoryTotal: number;
  memoryUsed: number;
  diskTotal: number;
  diskUsed: number;
}

/** The machine's own CPU, memory and the disk that holds `dataDir`. */
export function readHost(dataDir: string): HostFigures {
  const cpus = os.cpus();
  const memoryTotal = os.totalmem();
  const disk = statfsSync(dataDir);
  const diskTotal = disk.blocks * disk.bsize;
  return {
    cpuModel: cpus[0]?.model.trim() || "unknown",
    cores: cpus.length,
    memoryTotal,
    memoryUsed: Math.max(0, memoryTotal - os.freemem()),
    diskTotal,
    diskUsed: Math.max(0, diskTotal - disk.bfree * disk.bsize),
  };
}

export interface ServiceFigures {
  key: string;
  service: string;
  storageBytes: number;
  memoryUsageBytes: number;
  memoryAllocatedBytes: number;
}

export interface ProjectFigures {
  projectName: string;
  storageBytes: number;
  memoryUsageBytes: number;
  memoryAllocatedBytes: number;
}

const GIB = 1024 ** 3;
const MIB = 1024 ** 2;

/** The installation's stack; its figures are its share of the machine (scaled down to fit). */
export const STACK_NAME = "vantle";

const STACK_SERVICES: readonly ServiceFigures[] = [
  service("api", "API", 1.2 * GIB, 420 * MIB, 1 * GIB),
  service("database", "Database", 18.4 * GIB, 1.6 * GIB, 3 * GIB),
  service("search", "Search", 4.1 * GIB, 760 * MIB, 1.5 * GIB),
  service("realtime", "Realtime", 0.3 * GIB, 180 * MIB, 512 * MIB),
  service("files", "File store", 26.7 * GIB, 240 * MIB, 512 * MIB),
  service("reports", "Reports", 0.9 * GIB, 310 * MIB, 1 * GIB),
  service("backup", "Backup agent", 0.6 * GIB, 95 * MIB, 256 * MIB),
  service("proxy", "Proxy", 0.2 * GIB, 60 * MIB, 256 * MIB),
];

const OTHER_PROJECTS: readonly ProjectFigures[] = [
  {
    projectName: "monitoring",
    storageBytes: 7.8 * GIB,
    memoryUsageBytes: 690 * MIB,
    memoryAllocatedBytes: 1 * GIB,
  },
  {
    projectName: "mail-relay",
    storageBytes: 2.3 * GIB,
    memoryUsageBytes: 150 * MIB,
    memoryAllocatedBytes: 512 * MIB,
  },
];

/** Label and key of what the machine itself uses beyond the projects. */
export const HOST_SYSTEM = "Host System";

/** Share of the stack's memory limit its services have reserved; the rest is unallocated. */
const STACK_MEMORY_RESERVED = 0.75;

function service(
  key: string,
  name: string,
  storageBytes: number,
  memoryUsageBytes: number,
  memoryAllocatedBytes: number,
): ServiceFigures {
  return { key, service: name, storageBytes, memoryUsageBytes, memoryAllocatedBytes };
}

/**
 * The factor that brings `total` within `share` of `limit` (1 when it fits),
 * so the seeded projects never claim more than the machine really uses.
 */
export function fitFactor(total: number, limit: number, share = 0.8): number {
  if (total <= 0 || limit <= 0) return 0;
  return Math.min(1, (limit * share) / total);
}

function percentOf(part: number, whole: number): number {
  return whole > 0 ? Math.round((part / whole) * 10000) / 100 : 0;
}

/** The seeded stack and projects, scaled to fit what the host really uses. */
export function installation(host: HostFigures): {
  services: ServiceFigures[];
  projects: ProjectFigures[];
} {
  const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
  const storage = fitFactor(
    sum([...STACK_SERVICES, ...OTHER_PROJECTS].map((s) => s.storageBytes)),
    host.diskUsed,
  );
  const memory = fitFactor(
    sum([...STACK_SERVICES, ...OTHER_PROJECTS].map((s) => s.memoryAllocatedBytes)),
    host.memoryUsed,
  );
  const scale = (bytes: number, factor: number) => Math.round(bytes * factor);
  return {
    services: STACK_SERVICES.map((s) => ({
      ...s,
      storageBytes: scale(s.storageBytes, storage),
      memoryUsageBytes: scale(s.memoryUsageBytes, memory),
      memoryAllocatedBytes: scale(s.memoryAllocatedBytes, memory),
    })),
    projects: OTHER_PROJECTS.map((p) => ({
      ...p,
      storageBytes: scale(p.storageBytes, storage),
      memoryUsageBytes: scale(p.memoryUsageBytes, memory),
      memoryAllocatedBytes: scale(p.memoryAllocatedBytes, memory),
    })),
  };
}

/**
 * The answer of `api/systemResourcesFetch`: each bar holds a `used` segment
 * per project (or service), an `allocated` one for memory reserved but not
 * in use, "Host System" for what the machine uses beyond the projects, and
 * the rest as "Unused" (or "Unallocated").
 */
export function resourcesData(host: HostFigures) {
  const { services, projects: others } = installation(host);
  const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
  const stack: ProjectFigures = {
    projectName: STACK_NAME,
    storageBytes: sum(services.map((s) => s.storageBytes)),
    memoryUsageBytes: sum(services.map((s) => s.memoryUsageBytes)),
    memoryAllocatedBytes: sum(services.map((s) => s.memoryAllocatedBytes)),
  };
  const projects = [stack, ...others];

  const storageSystem = Math.max(0, host.diskUsed - sum(projects.map((p) => p.storageBytes)));
  const storageBar: Segment[] = [
    ...projects.map((p) => used(p.projectName, p.projectName, p.storageBytes, host.diskTotal)),
    used(HOST_SYSTEM, HOST_SYSTEM, storageSystem, host.diskTotal),
    unused("unused", "Unused", host.diskTotal - host.diskUsed, host.diskTotal),
  ];

  const memorySystem = Math.max(
    0,
    host.memoryUsed -
      sum(projects.map((p) => Math.max(p.memoryUsageBytes, p.memoryAllocatedBytes))),
  );
  const memoryBar: Segment[] = [
    ...projects.flatMap((p) => [
      used(p.projectName, p.projectName, p.memoryUsageBytes, host.memoryTotal),
      allocated(p.projectName, p.memoryAllocatedBytes - p.memoryUsageBytes, host.memoryTotal),
    ]),
    used(HOST_SYSTEM, HOST_SYSTEM, memorySystem, host.memoryTotal),
    unused("unused", "Unused", host.memoryTotal - host.memoryUsed, host.memoryTotal),
  ];

  const stackMemoryTotal = Math.min(
    host.memoryTotal,
    Math.round(stack.memoryAllocatedBytes / STACK_MEMORY_RESERVED),
  );
  return {
    host: {
      storage: {
        usedBytes: host.diskUsed,
        totalBytes: host.diskTotal,
        systemUsedBytes: storageSystem,
        systemUsedPercent: percentOf(storageSystem, host.diskTotal),
        bar: storageBar,
      },
      memory: {
        usedBytes: host.memoryUsed,
        totalBytes: host.memoryTotal,
        systemUsedBytes: memorySystem,
        systemUsedPercent: percentOf(memorySystem, host.memoryTotal),
        bar: memoryBar,
      },
    },
    stack: {
      projectName: STACK_NAME,
      storage: {
        bytes: stack.storageBytes,
        barTotalBytes: stack.storageBytes,
        bar: services.map((s) => used(s.key, s.service, s.storageBytes, stack.storageBytes)),
      },
      memory: {
        usageBytes: stack.memoryUsageBytes,
        allocatedBytes: stack.memoryAllocatedBytes,
        barTotalBytes: stackMemoryTotal,
        bar: [
          ...services.flatMap((s) => [
            used(s.key, s.service, s.memoryUsageBytes, stackMemoryTotal),
            allocated(s.key, s.memoryAllocatedBytes - s.memoryUsageBytes, stackMemoryTotal),
          ]),
          unused(
            "unallocated",
            "Unallocated",
            stackMemoryTotal - stack.memoryAllocatedBytes,
            stackMemoryTotal,
          ),
        ],
      },
      services,
    },
    projects: projects.map((p) => ({
      projectName: p.projectName,
      storage: { bytes: p.storageBytes },
      memory: { usageBytes: p.memoryUsageBytes, allocatedBytes: p.memoryAllocatedBytes },
    })),
  };
}

/** The answer of `api/systemSummaryFetch`. */
export function summaryData(host: HostFigures) {
  const { services } = installation(host);
  return {
    host: {
      cpu: { model: host.cpuModel, cores: host.cores },
      storage: { usePercent: `${Math.round(percentOf(host.diskUsed, host.diskTotal))}%` },
    },
    stack: {
      projectName: STACK_NAME,
      containerCount: services.length,
      services: services.map((s) => ({
        service: s.service,
        key: s.key,
        storageBytes: s.storageBytes,
      })),
    },
  };
}

function used(key: string, label: string, bytes: number, whole: number): Segment {
  return { key, label, percent: percentOf(Math.max(0, bytes), whole), tone: "used", baseKey: key };
}

function allocated(baseKey: string, bytes: number, whole: number): Segment {
  return {
    key: `${baseKey}-allocated`,
    label: "Allocated",
    percent: percentOf(Math.max(0, bytes), whole),
    tone: "allocated",
    baseKey,
  };
}

function unused(key: string, label: string, bytes: number, whole: number): Segment {
  return {
    key,
    label,
    percent: percentOf(Math.max(0, bytes), whole),
    tone: "unused",
    baseKey: key,
  };
}
