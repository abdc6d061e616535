import os from "node:os";
import { io as connect, type Socket } from "socket.io-client";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startTestServer, type TestServer } from "../testing/harness";
import { BACKUP_RUNNING_MESSAGE, DRIVE_STATUSES } from "../system/drive";
import { ADMIN_ONLY_MESSAGE } from "./system";

const STAFF_EMAIL = "hudson.ellis@vantle.test";

const SYSTEM_PATHS: [string, unknown][] = [
  ["api/systemResourcesFetch", {}],
  ["api/systemSummaryFetch", {}],
  ["api/systemBackupsFetch", { page: 1 }],
  ["api/systemSnapshotsFetch", { page: 1 }],
  ["api/systemStaffFetch", {}],
  ["api/systemDriveFetch", {}],
  ["api/driveMountAction", { action: "unmount" }],
  ["api/testBackupRun", { durationMs: 10 }],
  ["api/testDriveState", { status: "missing" }],
];

describe("the system endpoints", () => {
  let server: TestServer;
  let admin: string;
  let staff: string;

  beforeAll(async () => {
    server = await startTestServer(undefined, false, { testControl: true, driveActionMs: 40 });
    admin = await server.signIn();
    staff = await server.signIn(STAFF_EMAIL);
  });

  afterAll(async () => {
    await server?.close();
  });

  const post = (path: string, body: unknown = {}) => server.post(path, body, { token: admin });

  it.each(SYSTEM_PATHS)("%s refuses a staff user with 400, never 403", async (path, body) => {
    const reply = await server.post(path, body, { token: staff });
    expect(reply.status).toBe(400);
    expect(reply.body).toEqual({ error: ADMIN_ONLY_MESSAGE });
    // The refusal changed nothing.
    expect((await post("api/systemDriveFetch")).body.drive_data.status).toBe("ready");
  });

  it("answers the machine's own processor, memory and disk", async () => {
    const summary = (await post("api/systemSummaryFetch")).body.system_data;
    expect(summary.host.cpu).toEqual({
      model: os.cpus()[0]!.model.trim(),
      cores: os.cpus().length,
    });
    expect(summary.host.storage.usePercent).toMatch(/^\d+%$/);
    expect(summary.stack.projectName).toBe("vantle");
    expect(summary.stack.containerCount).toBe(8);
    expect(summary.stack.services).toHaveLength(8);

    const resources = (await post("api/systemResourcesFetch")).body.system_data;
    expect(resources.host.memory.totalBytes).toBe(os.totalmem());
    expect(resources.host.storage.usedBytes).toBeLessThanOrEqual(resources.host.storage.totalBytes);
    expect(resources.projects.map((p: any) => p.projectName)).toEqual([
      "vantle",
      "monitoring",
      "mail-relay",
    ]);
    expect(resources.stack.services).toHaveLength(8);
    // The seeded projects fit inside what the machine really uses.
    const projectBytes = resources.projects.reduce((n: number, p: any) => n + p.storage.bytes, 0);
    expect(projectBytes).toBeLessThanOrEqual(resources.host.storage.usedBytes);
    for (const bar of [
      resources.host.storage.bar,
      resources.host.memory.bar,
      resources.stack.storage.bar,
      resources.stack.memory.bar,
    ]) {
      const sum = bar.reduce((n: number, s: any) => n + s.percent, 0);
      expect(sum).toBeGreaterThan(99);
      expect(sum).toBeLessThan(101);
      for (const segment of bar) {
        expect(["used", "allocated", "unused"]).toContain(segment.tone);
        expect(typeof segment.baseKey).toBe("string");
      }
    }
    expect(
      resources.host.storage.bar.find((s: any) => s.baseKey === "vantle" && s.tone === "used"),
    ).toBeDefined();
  });

  it("pages the seeded backups newest first, ten a page, with the chart", async () => {
    const first = (await post("api/systemBackupsFetch", { page: 1 })).body;
    expect(first.backup_total).toBe(40);
    expect(first.backup_docs).toHaveLength(10);
    expect(first.show_backup_chart).toBe(true);
    expect(first.backup_chart.bars).toHaveLength(40);
    expect(typeof first.backup_chart.x_start).toBe("string");
    expect(first.backup_chart.latest_size_bytes).toBeGreaterThan(0);
    const dates = first.backup_docs.map((b: any) => b.backup_started_date);
    expect([...dates].sort().reverse()).toEqual(dates);
    const last = (await post("api/systemBackupsFetch", { page: 4 })).body.backup_docs;
    expect(last).toHaveLength(10);
    expect(last[0].backup_started_date < dates[9]).toBe(true);
    expect((await post("api/systemBackupsFetch", { page: 5 })).body.backup_docs).toEqual([]);

    const all = [];
    for (let page = 1; page <= 4; page++) {
      all.push(...(await post("api/systemBackupsFetch", { page })).body.backup_docs);
    }
    expect(all.filter((b) => b.backup_status === "failed")).toHaveLength(1);
    expect(new Set(all.map((b) => b.backup_method))).toEqual(new Set(["full", "incremental"]));
  });

  it.each([0, -1, 1.5, "2"])("refuses the page %j naming the field", async (page) => {
    const reply = await post("api/systemBackupsFetch", { page });
    expect(reply.status).toBe(400);
    expect(reply.body.error).toMatch(/page/);
  });

  it("lists the kept snapshots before the older history, with a year's chart", async () => {
    // A save keeps the state it replaces: the newest snapshot is the admin's.
    const lookup = await post("api/getLookup", {
      lookup: { lookup_section: "Sales", lookup_entity: "order" },
    });
    const id = lookup.body.results.hits[0]._id;
    const fetched = (await post("api/crudFetch", { document_id: id, entity: "order" })).body;
    const { box_config: _layout, ...record } = fetched;
    const saved = await post("api/crudEdit", {
      document: { ...record, order_notes: "Snapshot probe" },
    });
    expect(saved.status).toBe(200);
    const reply = (await post("api/systemSnapshotsFetch", { page: 1 })).body;
    expect(reply.snapshot_docs).toHaveLength(10);
    expect(reply.snapshot_docs[0]).toMatchObject({
      snapshot_document_entity: "order",
      created_by: { user_full_name: "Demo User" },
    });
    expect(reply.snapshot_docs[0].snapshot_size_bytes).toBeGreaterThan(0);
    expect(reply.snapshot_total).toBeGreaterThan(1000);
    expect(reply.show_activity_chart).toBe(true);
    const chart = reply.snapshot_chart;
    expect(chart.columns).toHaveLength(12);
    expect(chart.grid_rows).toBe(12);
    for (const column of chart.columns) {
      expect(column.cells.length).toBeLessThanOrEqual(12);
      expect(column.cells.every((c: number) => c === 1 || c === 2)).toBe(true);
    }
    expect(chart.columns.some((c: any) => c.cells.length === 12)).toBe(true);
    expect(chart.total).toBeGreaterThan(0);
  });

  it("shows who is online from their sockets and when they last asked", async () => {
    const before = (await post("api/systemStaffFetch")).body.staff_activity;
    const staffRow = (rows: any[]) => rows.find((r) => r.user_full_name === "Hudson Ellis");
    expect(staffRow(before)).toMatchObject({ is_online: false });
    expect(typeof staffRow(before).duration_last_action_date).toBe("string");
    const config = (await server.post("api/userConfig", {}, { token: staff })).body;
    expect(staffRow(before)._id).toBe(config.currentUserId);

    const socket: Socket = connect(server.url, {
      path: "/socket.io/",
      auth: { token: staff },
      transports: ["websocket"],
    });
    try {
      await new Promise<void>((resolve, reject) => {
        socket.on("connect", () => resolve());
        socket.on("connect_error", reject);
      });
      const online = (await post("api/systemStaffFetch")).body.staff_activity;
      expect(staffRow(online).is_online).toBe(true);
      expect(online.filter((r: any) => r.is_online).map((r: any) => r.user_full_name)).toEqual([
        "Hudson Ellis",
      ]);
    } finally {
      socket.disconnect();
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(staffRow((await post("api/systemStaffFetch")).body.staff_activity).is_online).toBe(
      false,
    );
  });

  describe("the backup drive", () => {
    const drive = async () => (await post("api/systemDriveFetch")).body.drive_data;

    it("starts ready and mounted with the disk's usage", async () => {
      const state = await drive();
      expect(state).toMatchObject({ status: "ready", mounted: true });
      expect(state.usage.totalBytes).toBeGreaterThan(0);
      expect(state.usage.usePercent).toMatch(/^\d+%$/);
    });

    it("unmounts and mounts again, refusing what does not fit the state", async () => {
      const steps: [string, number, string, boolean][] = [
        ["mount", 400, "ready", true],
        ["unmount", 200, "plugged_in_not_mounted", false],
        ["unmount", 400, "plugged_in_not_mounted", false],
        ["mount", 200, "ready", true],
      ];
      for (const [action, status, after, mounted] of steps) {
        const reply = await post("api/driveMountAction", { action });
        expect(reply.status, action).toBe(status);
        if (status === 400) expect(reply.body.error).toMatch(/mounted/);
        const state = await drive();
        expect(state).toMatchObject({ status: after, mounted });
        expect("usage" in state).toBe(mounted);
      }
    });

    it.each([undefined, "eject", 1])("refuses the action %j naming the field", async (action) => {
      const reply = await post("api/driveMountAction", { action });
      expect(reply.status).toBe(400);
      expect(reply.body.error).toMatch(/action/);
    });

    it("refuses to mount a missing drive", async () => {
      await post("api/testDriveState", { status: "missing" });
      try {
        const reply = await post("api/driveMountAction", { action: "mount" });
        expect(reply.status).toBe(400);
        expect(reply.body.error).toMatch(/missing/);
        expect(await drive()).toMatchObject({ status: "missing", mounted: false });
      } finally {
        await post("api/testDriveState", { status: "ready" });
      }
    });

    it.each(DRIVE_STATUSES)("can be put into %s by the test control", async (status) => {
      try {
        const reply = await post("api/testDriveState", { status });
        expect(reply.status).toBe(200);
        expect((await drive()).status).toBe(status);
      } finally {
        await post("api/testDriveState", { status: "ready" });
      }
    });

    it("refuses an unknown state", async () => {
      const reply = await post("api/testDriveState", { status: "lost" });
      expect(reply.status).toBe(400);
      expect(reply.body.error).toMatch(/status/);
    });

    it("refuses an unmount while a backup is written, and allows it after", async () => {
      const run = await post("api/testBackupRun", { durationMs: 300 });
      expect(run.status).toBe(200);
      const page = (await post("api/systemBackupsFetch", { page: 1 })).body.backup_docs;
      expect(page[0]).toMatchObject({ _id: run.body.backup_id, backup_status: "processing" });
      expect((await drive()).message).toMatch(/backup is being written/);

      const refused = await post("api/driveMountAction", { action: "unmount" });
      expect(refused.status).toBe(409);
      expect(refused.body).toEqual({ error: BACKUP_RUNNING_MESSAGE });
      expect(await drive()).toMatchObject({ status: "ready", mounted: true });

      await new Promise((resolve) => setTimeout(resolve, 400));
      const done = (await post("api/systemBackupsFetch", { page: 1 })).body.backup_docs;
      expect(done[0]).toMatchObject({ _id: run.body.backup_id, backup_status: "active" });
      expect((await post("api/driveMountAction", { action: "unmount" })).status).toBe(200);
      expect((await post("api/testBackupRun", { durationMs: 10 })).status).toBe(400);
      expect((await post("api/driveMountAction", { action: "mount" })).status).toBe(200);
    });

    it("runs one action at a time", async () => {
      const first = post("api/driveMountAction", { action: "unmount" });
      await new Promise((resolve) => setTimeout(resolve, 5));
      const second = await post("api/driveMountAction", { action: "unmount" });
      expect(second.status).toBe(400);
      expect((await first).status).toBe(200);
      expect((await post("api/driveMountAction", { action: "mount" })).status).toBe(200);
    });
  });
});

describe("a drive action", () => {
  it("answers once the flush is done, after about 1.5 s", async () => {
    const server = await startTestServer();
    try {
      const token = await server.signIn();
      const started = Date.now();
      const reply = await server.post("api/driveMountAction", { action: "unmount" }, { token });
      expect(reply.status).toBe(200);
      expect(Date.now() - started).toBeGreaterThanOrEqual(1400);
      // The test control is not served without the test setting.
      const control = await server.post("api/testDriveState", { status: "ready" }, { token });
      expect(control.status).toBe(404);
    } finally {
      await server.close();
    }
  });
});
