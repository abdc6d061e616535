// The administration answers as typed values. Every field the server may
// leave out reads as undefined (or an empty list); nothing here throws, and
// the views never check a shape again.

import {
  asRecord,
  countOf,
  isRecord,
  recordsOf,
  stringOf,
  textOf,
  type JsonObject,
} from "../decode/json.ts";

export type Tone = "used" | "allocated" | "unused";

export interface Segment {
  key: string;
  label: string | undefined;
  /** Share of the bar's width as the server sent it (a number, else absent). */
  percent: number | undefined;
  tone: Tone;
  baseKey: string | undefined;
}

export interface HostUsage {
  usedBytes: number | undefined;
  totalBytes: number | undefined;
  systemUsedBytes: number | undefined;
  systemUsedPercent: number | undefined;
  bar: Segment[];
}

export interface StackService {
  key: string | undefined;
  service: string | undefined;
  storageBytes: number | undefined;
  memoryUsageBytes: number | undefined;
  memoryAllocatedBytes: number | undefined;
}

export interface ProjectUsage {
  projectName: string | undefined;
  storageBytes: number | undefined;
  memoryUsageBytes: number | undefined;
  memoryAllocatedBytes: number | undefined;
}

export interface SystemResources {
  host: { storage: HostUsage; memory: HostUsage };
  stack: {
    projectName: string | undefined;
    storage: { bytes: number | undefined; barTotalBytes: number | undefined; bar: Segment[] };
    memory: {
      usageBytes: number | undefined;
      allocatedBytes: number | undefined;
      barTotalBytes: number | undefined;
      bar: Segment[];
    };
    services: StackService[];
  };
  projects: ProjectUsage[];
}

export interface SystemSummary {
  cpuModel: string | undefined;
  cpuCores: string | undefined;
  diskUsePercent: string | undefined;
  projectName: string | undefined;
  containerCount: string | undefined;
  /** Absent when the answer has no list of services. */
  services: StackService[] | undefined;
}

export interface Backup {
  _id: string;
  backup_method: string | undefined;
  backup_size: number | undefined;
  backup_started_date: string | undefined;
  backup_status: string | undefined;
}

export interface BackupChart {
  bars: number[];
  xStart: string | undefined;
  xEnd: string | undefined;
  latestSizeBytes: number | undefined;
}

export interface BackupsPage {
  docs: Backup[];
  total: number;
  showChart: boolean;
  chart: BackupChart | undefined;
}

export interface Snapshot {
  _id: string;
  snapshot_document_entity: string | undefined;
  user_full_name: string | undefined;
  snapshot_size_bytes: number | undefined;
  created_date: string | undefined;
}

export interface SnapshotChart {
  columns: { cells: unknown[]; label: string | undefined; month: string | undefined }[];
  total: number | undefined;
  gridRows: number | undefined;
  yLabels: string[];
  period: string | undefined;
}

export interface SnapshotsPage {
  docs: Snapshot[];
  total: number;
  showChart: boolean;
  chart: SnapshotChart | undefined;
}

export interface StaffMember {
  _id: string;
  user_full_name: string | undefined;
  is_online: boolean;
  duration_last_action_os: string | undefined;
  duration_last_action_date: string | undefined;
}

export interface DriveUsage {
  usedBytes: number | undefined;
  freeBytes: number | undefined;
  totalBytes: number | undefined;
  usePercent: string | undefined;
}

export interface DriveState {
  status: string;
  message: string | undefined;
  mounted: boolean;
  usage: DriveUsage | undefined;
}

function numberOf(value: unknown): number | undefined {
  return countOf(value) ?? undefined;
}

function field(record: JsonObject | null, name: string): JsonObject | null {
  return record ? asRecord(record[name]) : null;
}

function toneOf(value: unknown): Tone {
  return value === "allocated" || value === "unused" ? value : "used";
}

function segmentsOf(value: unknown): Segment[] {
  return recordsOf(value).map((segment, index) => ({
    key: textOf(segment.key) ?? String(index),
    label: textOf(segment.label),
    percent: numberOf(segment.percent),
    tone: toneOf(segment.tone),
    baseKey: textOf(segment.baseKey),
  }));
}

function hostUsageOf(record: JsonObject | null): HostUsage {
  return {
    usedBytes: numberOf(record?.usedBytes),
    totalBytes: numberOf(record?.totalBytes),
    systemUsedBytes: numberOf(record?.systemUsedBytes),
    systemUsedPercent: numberOf(record?.systemUsedPercent),
    bar: segmentsOf(record?.bar),
  };
}

function serviceOf(service: JsonObject): StackService {
  return {
    key: textOf(service.key),
    service: textOf(service.service),
    storageBytes: numberOf(service.storageBytes),
    memoryUsageBytes: numberOf(service.memoryUsageBytes),
    memoryAllocatedBytes: numberOf(service.memoryAllocatedBytes),
  };
}

function systemData(answer: unknown): JsonObject | null {
  return field(asRecord(answer), "system_data");
}

/** `api/systemResourcesFetch`. */
export function decodeResources(answer: unknown): SystemResources {
  const data = systemData(answer);
  const host = field(data, "host");
  const stack = field(data, "stack");
  const stackStorage = field(stack, "storage");
  const stackMemory = field(stack, "memory");
  return {
    host: {
      storage: hostUsageOf(field(host, "storage")),
      memory: hostUsageOf(field(host, "memory")),
    },
    stack: {
      projectName: textOf(stack?.projectName),
      storage: {
        bytes: numberOf(stackStorage?.bytes),
        barTotalBytes: numberOf(stackStorage?.barTotalBytes),
        bar: segmentsOf(stackStorage?.bar),
      },
      memory: {
        usageBytes: numberOf(stackMemory?.usageBytes),
        allocatedBytes: numberOf(stackMemory?.allocatedBytes),
        barTotalBytes: numberOf(stackMemory?.barTotalBytes),
        bar: segmentsOf(stackMemory?.bar),
      },
      services: recordsOf(stack?.services).map(serviceOf),
    },
    projects: recordsOf(data?.projects).map((project) => {
      const storage = field(project, "storage");
      const memory = field(project, "memory");
      return {
        projectName: textOf(project.projectName),
        storageBytes: numberOf(storage?.bytes),
        memoryUsageBytes: numberOf(memory?.usageBytes),
        memoryAllocatedBytes: numberOf(memory?.allocatedBytes),
      };
    }),
  };
}

/** `api/systemSummaryFetch`. */
export function decodeSummary(answer: unknown): SystemSummary {
  const data = systemData(answer);
  const host = field(data, "host");
  const stack = field(data, "stack");
  return {
    cpuModel: textOf(field(host, "cpu")?.model),
    cpuCores: textOf(field(host, "cpu")?.cores),
    diskUsePercent: textOf(field(host, "storage")?.usePercent),
    projectName: textOf(stack?.projectName),
    containerCount: textOf(stack?.containerCount),
    services: Array.isArray(stack?.services) ? recordsOf(stack.services).map(serviceOf) : undefined,
  };
}

function idOf(record: JsonObject, index: number): string {
  return textOf(record._id) ?? `row-${String(index)}`;
}

function totalOf(value: unknown): number {
  const total = numberOf(value);
  return total !== undefined && total > 0 ? total : 0;
}

/** `api/systemBackupsFetch`. */
export function decodeBackups(answer: unknown): BackupsPage {
  const record = asRecord(answer);
  const chart = field(record, "backup_chart");
  return {
    docs: recordsOf(record?.backup_docs).map((doc, index) => ({
      _id: idOf(doc, index),
      backup_method: textOf(doc.backup_method),
      backup_size: numberOf(doc.backup_size),
      backup_started_date: textOf(doc.backup_started_date),
      backup_status: textOf(doc.backup_status),
    })),
    total: totalOf(record?.backup_total),
    showChart: record?.show_backup_chart === true,
    chart: chart
      ? {
          bars: (Array.isArray(chart.bars) ? (chart.bars as unknown[]) : []).map(
            (bar) => numberOf(bar) ?? 0,
          ),
          xStart: textOf(chart.x_start),
          xEnd: textOf(chart.x_end),
          latestSizeBytes: numberOf(chart.latest_size_bytes),
        }
      : undefined,
  };
}

/** `api/systemSnapshotsFetch`. */
export function decodeSnapshots(answer: unknown): SnapshotsPage {
  const record = asRecord(answer);
  const chart = field(record, "snapshot_chart");
  return {
    docs: recordsOf(record?.snapshot_docs).map((doc, index) => ({
      _id: idOf(doc, index),
      snapshot_document_entity: textOf(doc.snapshot_document_entity),
      user_full_name: textOf(field(doc, "created_by")?.user_full_name),
      snapshot_size_bytes: numberOf(doc.snapshot_size_bytes),
      created_date: textOf(doc.created_date),
    })),
    total: totalOf(record?.snapshot_total),
    showChart: record?.show_activity_chart === true,
    chart: chart
      ? {
          columns: recordsOf(chart.columns).map((column) => ({
            cells: Array.isArray(column.cells) ? (column.cells as unknown[]) : [],
            label: textOf(column.label),
            month: textOf(column.month),
          })),
          total: numberOf(chart.total),
          gridRows: numberOf(chart.grid_rows),
          yLabels: (Array.isArray(chart.y_labels) ? (chart.y_labels as unknown[]) : []).map(
            (label) => textOf(label) ?? "",
          ),
          period: textOf(chart.period),
        }
      : undefined,
  };
}

/** `api/systemStaffFetch`. */
export function decodeStaff(answer: unknown): StaffMember[] {
  return recordsOf(asRecord(answer)?.staff_activity).map((user, index) => ({
    _id: idOf(user, index),
    user_full_name: textOf(user.user_full_name),
    is_online: user.is_online === true,
    duration_last_action_os: textOf(user.duration_last_action_os),
    duration_last_action_date: textOf(user.duration_last_action_date),
  }));
}

/** `api/systemDriveFetch`; an answer without `drive_data` is no drive state. */
export function decodeDrive(answer: unknown): DriveState | undefined {
  const data = field(asRecord(answer), "drive_data");
  if (!data) return undefined;
  const usage = data.usage;
  return {
    status: stringOf(data.status) ?? "",
    message: textOf(data.message),
    mounted: data.mounted === true,
    usage: isRecord(usage)
      ? {
          usedBytes: numberOf(usage.usedBytes),
          freeBytes: numberOf(usage.freeBytes),
          totalBytes: numberOf(usage.totalBytes),
          usePercent: textOf(usage.usePercent),
        }
      : undefined,
  };
}
