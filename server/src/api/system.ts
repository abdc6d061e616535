import type { Session } from "../auth/tokens";
import { HttpError } from "../http/errors";
import { optionalNumber, requireNumber } from "../http/fields";
import type { Answer, Route, SignedInContext } from "../http/routes";
import { backupsPage, snapshotsPage } from "../system/activity";
import { DRIVE_STATUSES, type DriveStatus } from "../system/drive";
import { readHost, resourcesData, summaryData } from "../system/resources";
import type { SystemState } from "../system/system";
import { isLoopback } from "./testControl";

/**
 * The refusal for accounts without the admin role. A 400, never a 403: the
 * client signs out on 403, and a user who lacks a right is still signed in.
 */
export const ADMIN_ONLY_MESSAGE = "Administrator rights are needed for this.";

function requireAdmin(session: Session): void {
  if (session.user.role !== "admin") throw HttpError.badRequest(ADMIN_ONLY_MESSAGE);
}

const PAGE = { whole: true, min: 1 } as const;

function adminRoute(handle: (ctx: SignedInContext) => Answer | Promise<Answer>): Route {
  return {
    access: "signedIn",
    handle: async (ctx) => {
      requireAdmin(ctx.session);
      return handle(ctx);
    },
  };
}

/** The system administration and drive endpoints; every one is for admins only. */
export function systemRoutes(system: SystemState): Record<string, Route> {
  return {
    "api/systemResourcesFetch": adminRoute(() => ({
      system_data: resourcesData(readHost(system.dataDir)),
    })),
    "api/systemSummaryFetch": adminRoute(() => ({
      system_data: summaryData(readHost(system.dataDir)),
    })),
    "api/systemBackupsFetch": adminRoute(({ body }) =>
      backupsPage(system.db, optionalNumber(body.page, "page", PAGE, 1)),
    ),
    "api/systemSnapshotsFetch": adminRoute(({ body }) =>
      snapshotsPage(system.db, optionalNumber(body.page, "page", PAGE, 1), system.now()),
    ),
    "api/systemStaffFetch": adminRoute(() => ({ staff_activity: system.staff() })),
    "api/systemDriveFetch": adminRoute(() => ({ drive_data: system.drive.state() })),
    "api/driveMountAction": adminRoute(async ({ body }) => {
      const action = body.action;
      if (action !== "mount" && action !== "unmount") {
        throw HttpError.badRequest('Field action must be "mount" or "unmount"');
      }
      await system.drive.act(action);
      return {};
    }),
  };
}

/** Longest backup the test control may start, in milliseconds. */
const MAX_TEST_BACKUP_MS = 10 * 60 * 1000;

/**
 * Test control of the backups and the drive, for journeys; served only with
 * the test control setting, from loopback, to admins.
 * `api/testBackupRun` `{ durationMs }` writes a backup for that long;
 * `api/testDriveState` `{ status }` puts the drive into any state.
 */
export function systemTestRoutes(system: SystemState): Record<string, Route> {
  const testRoute = (
    path: string,
    handle: (ctx: SignedInContext) => Answer | Promise<Answer>,
  ): Route => ({
    access: "signedIn",
    handle: async (ctx) => {
      if (!isLoopback(ctx.remoteAddress)) throw HttpError.notFound(`Unknown API path: ${path}`);
      requireAdmin(ctx.session);
      return handle(ctx);
    },
  });
  return {
    "api/testBackupRun": testRoute("api/testBackupRun", ({ body }) => {
      const durationMs = requireNumber(body.durationMs, "durationMs", {
        min: 0,
        max: MAX_TEST_BACKUP_MS,
      });
      if (system.drive.state().status !== "ready" || system.drive.busy) {
        throw HttpError.badRequest("A backup needs the drive ready and mounted.");
      }
      return { backup_id: system.startBackup(durationMs) };
    }),
    "api/testDriveState": testRoute("api/testDriveState", ({ body }) => {
      const status = body.status;
      if (typeof status !== "string" || !DRIVE_STATUSES.includes(status as DriveStatus)) {
        throw HttpError.badRequest(`Field status must be one of ${DRIVE_STATUSES.join(", ")}`);
      }
      system.drive.force(status as DriveStatus);
      return { drive_data: system.drive.state() };
    }),
  };
}
