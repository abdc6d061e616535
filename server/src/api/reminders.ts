import type { Reminder } from "../db/reminders";
import type { StoredRecord } from "../db/records";
import { isEntityName } from "../db/entities";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import { DEFAULT_TZ } from "../lookups/config";
import { endOfDay } from "../records/dayEnd";
import { newId } from "../records/save";
import { initials } from "./notes";

/** Longest task details, in characters. */
export const MAX_REMINDER_DETAILS = 2000;

const ISO_DATE_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}:?\d{2})$/;

/** What naming an assignee reads. */
interface StaffSources {
  records: Services["records"];
  users: Services["users"];
}

/** A staff record as a task shows its assignee. */
export function presentStaff(services: StaffSources, staffId: string | null) {
  if (staffId === null) return null;
  const staff = services.records.get("staff", staffId);
  if (staff === undefined) return null;
  const userId = staff.staff_user;
  const user = typeof userId === "string" ? services.users.get(userId) : undefined;
  const name = user?.name ?? String(staff.document_title ?? "");
  return {
    _id: staffId,
    document_title: String(staff.document_title ?? ""),
    user_full_name: name,
    user_code: initials(name),
  };
}

function presentReminder(services: Services, reminder: Reminder) {
  return {
    _id: reminder.id,
    reminder_title: reminder.title,
    reminder_due_date: reminder.dueAt,
    reminder_assigned_staff: presentStaff(services, reminder.staffId),
    reminder_details: reminder.details,
  };
}

/** The caller's count of active tasks due before the end of today, overdue included. */
export function reminderCount(services: Services, userId: string): number {
  const staffId = services.staffOfUser(userId);
  if (staffId === undefined) return 0;
  return services.reminders.dueCount(staffId, endOfDay(services.now(), DEFAULT_TZ).toISOString());
}

/** The user account of a staff record, when it has one. */
function userOfStaff(services: Services, staffId: string): string | undefined {
  const userId = services.records.get("staff", staffId)?.staff_user;
  return typeof userId === "string" ? userId : undefined;
}

function requireSavedRecord(services: Services, documentId: string) {
  const found = services.records.locate(documentId);
  if (found === undefined || found.record.temp === true) {
    throw HttpError.notFound(`No record with id ${documentId}`);
  }
  return found;
}

/** `api/remindersFetch` {reminder_document_id}: the record's active tasks. */
const remindersFetch: Route = {
  access: "signedIn",
  handle: ({ body, services }) => {
    const documentId = requireString(body, "reminder_document_id");
    requireSavedRecord(services, documentId);
    return {
      hits: services.reminders.activeOf(documentId).map((r) => presentReminder(services, r)),
    };
  },
};

/** The id a task's assignee field names: a staff record, its id, or nothing. */
function assigneeId(value: unknown): string | null | undefined {
  if (value === undefined || value === null || value === "") return null;
  if (typeof value === "string") return value;
  if (typeof value === "object" && !Array.isArray(value)) {
    const id = (value as Record<string, unknown>)._id;
    if (typeof id === "string" && id !== "") return id;
  }
  return undefined;
}

/** Checks one sent task against the record; answers the task to store. */
function checkTask(
  services: Services,
  sent: unknown,
  index: number,
  record: { entity: string; record: StoredRecord },
  userId: string,
  now: string,
): Reminder {
  const at = `reminders[${index}]`;
  if (typeof sent !== "object" || sent === null || Array.isArray(sent)) {
    throw HttpError.badRequest(`${at} must be an object`);
  }
  const task = sent as Record<string, unknown>;
  const documentId = record.record._id;
  let stored: Reminder | undefined;
  if (task._id !== undefined && task._id !== null && task._id !== "") {
    if (typeof task._id !== "string") throw HttpError.badRequest(`${at}._id must be a string`);
    stored = services.reminders.get(task._id);
    if (stored === undefined) throw HttpError.badRequest(`No task with id ${task._id}`);
    if (stored.documentId !== documentId) {
      throw HttpError.badRequest(`Task ${task._id} belongs to another record`);
    }
  }
  const due = task.reminder_due_date;
  let dueAt: string | null;
  if (due === undefined || due === null || due === "") dueAt = null;
  else if (typeof due === "string" && ISO_DATE_TIME.test(due) && !Number.isNaN(Date.parse(due))) {
    dueAt = new Date(due).toISOString();
  } else {
    throw HttpError.badRequest(`${at}.reminder_due_date must be an ISO date-time`);
  }
  const staffId = assigneeId(task.reminder_assigned_staff);
  if (staffId === undefined) {
    throw HttpError.badRequest(`${at}.reminder_assigned_staff must be a staff record`);
  }
  if (staffId !== null) {
    const staff = services.records.get("staff", staffId);
    if (staff === undefined || staff.temp === true) {
      throw HttpError.badRequest(`No staff member with id ${staffId}`);
    }
  }
  const details = task.reminder_details ?? "";
  if (typeof details !== "string") {
    throw HttpError.badRequest(`${at}.reminder_details must be a string`);
  }
  if ([...details].length > MAX_REMINDER_DETAILS) {
    throw HttpError.badRequest(`Task details hold at most ${MAX_REMINDER_DETAILS} characters`);
  }
  const title = typeof task.reminder_title === "string" ? task.reminder_title : undefined;
  return {
    id: stored?.id ?? newId(),
    entity: record.entity,
    documentId,
    title: title ?? stored?.title ?? String(record.record.document_title ?? ""),
    dueAt,
    staffId,
    details,
    inactive: task.inactive === true,
    createdAt: stored?.createdAt ?? now,
    createdBy: stored?.createdBy ?? userId,
  };
}

/** The record's next task fields: its earliest dated active task, or nulls. */
export function nextReminder(
  services: StaffSources & { reminders: Services["reminders"] },
  documentId: string,
) {
  const next = services.reminders.activeOf(documentId).find((r) => r.dueAt !== null);
  return {
    document_next_reminder_date: next?.dueAt ?? null,
    document_next_reminder_staff: next === undefined ? null : presentStaff(services, next.staffId),
  };
}

/**
 * `api/remindersEdit` {reminders, reminder_document_id, reminder_entity}:
 * adds, changes and removes (`inactive`) the record's tasks in one
 * transaction; answers the active tasks.
 */
const remindersEdit: Route = {
  access: "signedIn",
  handle: ({ body, session, services }) => {
    const documentId = requireString(body, "reminder_document_id");
    const entity = requireString(body, "reminder_entity");
    if (!isEntityName(entity)) throw HttpError.badRequest(`Unknown entity: ${entity}`);
    const sent = body.reminders;
    if (!Array.isArray(sent)) throw HttpError.badRequest("Field reminders must be a list");
    const now = services.now().toISOString();

    const outcome = services.transaction(() => {
      const found = requireSavedRecord(services, documentId);
      if (found.entity !== entity) {
        throw HttpError.badRequest(`Record ${documentId} is a ${found.entity}, not a ${entity}`);
      }
      const tasks = sent.map((task, index) =>
        checkTask(services, task, index, found, session.user.id, now),
      );
      // Whose counters may change: the assignees before and after.
      const staffIds = new Set<string>();
      for (const task of tasks) {
        const before = services.reminders.get(task.id);
        if (before?.staffId) staffIds.add(before.staffId);
        if (task.staffId) staffIds.add(task.staffId);
      }
      const users = [...staffIds]
        .map((id) => userOfStaff(services, id))
        .filter((id): id is string => id !== undefined);
      const countsBefore = new Map(users.map((id) => [id, reminderCount(services, id)]));
      for (const task of tasks) services.reminders.put(task);

      const fields = nextReminder(services, documentId);
      const stored = found.record;
      const changed =
        JSON.stringify(stored.document_next_reminder_date ?? null) !==
          JSON.stringify(fields.document_next_reminder_date) ||
        JSON.stringify(stored.document_next_reminder_staff ?? null) !==
          JSON.stringify(fields.document_next_reminder_staff);
      if (changed) {
        services.records.replace(
          found.entity,
          { ...stored, ...fields },
          String(stored.updated_at ?? now),
        );
      }
      const countsAfter = new Map(users.map((id) => [id, reminderCount(services, id)]));
      return { fields, changed, countsBefore, countsAfter };
    });

    if (outcome.changed) {
      services.realtime.emitToAll("emitWorkspacePatch", {
        workspaceId: documentId,
        patch: outcome.fields,
        dirty: false,
      });
    }
    for (const [userId, count] of outcome.countsAfter) {
      if (outcome.countsBefore.get(userId) === count) continue;
      void services.realtime.emitToUser(userId, "emitUserUpdate", {
        action: { label: "reminderCount", count },
      });
    }
    return {
      hits: services.reminders.activeOf(documentId).map((r) => presentReminder(services, r)),
    };
  },
};

/** `api/remindersFetchAll`: the caller's active tasks, dated first by due date. */
const remindersFetchAll: Route = {
  access: "signedIn",
  handle: ({ session, services }) => {
    const staffId = services.staffOfUser(session.user.id);
    if (staffId === undefined) return { hits: [] };
    return {
      hits: services.reminders.activeFor(staffId).map((r) => ({
        ...presentReminder(services, r),
        reminder_entity: r.entity,
        reminder_document_id: r.documentId,
      })),
    };
  },
};

export const reminderRoutes: Record<string, Route> = {
  "api/remindersFetch": remindersFetch,
  "api/remindersEdit": remindersEdit,
  "api/remindersFetchAll": remindersFetchAll,
};
