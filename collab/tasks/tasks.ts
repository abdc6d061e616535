// A record's tasks as the tasks tool edits them: the answer of
// `api/remindersFetch` decoded into cards, the edits of a card, and the list
// `api/remindersEdit` is sent.
//
// Which tasks are sent: every saved one (a removed saved task goes with
// `inactive` true) and every new one that holds anything (a due date, an
// assignee or notes). A new card left blank is never sent, and a removed new
// card is simply dropped. Clearing a date clears only the date: the task
// stays, undated.

import { asRecord, idText, recordsOf, stringOf } from "../../client/decode/json.ts";

/** A staff record as the search box picks it (`_id`, `user_full_name`, `user_code`…). */
export type StaffRecord = Record<string, unknown>;

export interface Task {
  /** The card's key in the list: the id of a saved task, a made-up one for a new card. */
  key: string;
  /** Null until the server has saved the task. */
  _id: string | null;
  reminder_title: string;
  /** ISO date-time, or null for an undated task. */
  reminder_due_date: string | null;
  reminder_assigned_staff: StaffRecord | null;
  reminder_details: string;
  /** A saved task the user removed: sent with `inactive` true, no longer shown. */
  inactive: boolean;
}

/** What `api/remindersEdit` receives for one task. */
export interface SentTask {
  _id?: string;
  reminder_title: string;
  reminder_due_date: string | null;
  reminder_assigned_staff: StaffRecord | null;
  reminder_details: string;
  inactive: boolean;
}

export function blankTask(key: string): Task {
  return {
    key,
    _id: null,
    reminder_title: "",
    reminder_due_date: null,
    reminder_assigned_staff: null,
    reminder_details: "",
    inactive: false,
  };
}

function dateOrNull(value: unknown): string | null {
  const text = stringOf(value);
  return text === undefined || text === "" || Number.isNaN(Date.parse(text)) ? null : text;
}

/** The record's tasks from `api/remindersFetch`; rows without an id are skipped. */
export function readTasks(answer: unknown): Task[] {
  return recordsOf(asRecord(answer)?.hits).flatMap((hit) => {
    const id = idText(hit._id);
    if (id === null) return [];
    return [
      {
        key: id,
        _id: id,
        reminder_title: stringOf(hit.reminder_title) ?? "",
        reminder_due_date: dateOrNull(hit.reminder_due_date),
        reminder_assigned_staff: asRecord(hit.reminder_assigned_staff),
        reminder_details: stringOf(hit.reminder_details) ?? "",
        inactive: hit.inactive === true,
      },
    ];
  });
}

/** The cards shown: every task not removed. */
export function visibleTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter((task) => !task.inactive);
}

/** A new card that holds nothing the user typed or picked. */
export function isBlankNew(task: Task): boolean {
  return (
    task._id === null &&
    task.reminder_due_date === null &&
    task.reminder_assigned_staff === null &&
    task.reminder_details.trim() === ""
  );
}

export type TaskChange = Partial<
  Pick<Task, "reminder_due_date" | "reminder_assigned_staff" | "reminder_details">
>;

/** The list with one card changed. */
export function editTask(tasks: readonly Task[], key: string, change: TaskChange): Task[] {
  return tasks.map((task) => (task.key === key ? { ...task, ...change } : task));
}

/** The list with one card removed: a saved task is marked inactive, a new one dropped. */
export function removeTask(tasks: readonly Task[], key: string): Task[] {
  return tasks.flatMap((task) => {
    if (task.key !== key) return [task];
    return task._id === null ? [] : [{ ...task, inactive: true }];
  });
}

/** The tasks `api/remindersEdit` is sent, in the list's order. */
export function tasksToSend(tasks: readonly Task[]): SentTask[] {
  return tasks.flatMap((task) => {
    if (isBlankNew(task)) return [];
    if (task._id === null && task.inactive) return [];
    const sent: SentTask = {
      reminder_title: task.reminder_title,
      reminder_due_date: task.reminder_due_date,
      reminder_assigned_staff: task.reminder_assigned_staff,
      reminder_details: task.reminder_details,
      inactive: task.inactive,
    };
    return [task._id === null ? sent : { _id: task._id, ...sent }];
  });
}
