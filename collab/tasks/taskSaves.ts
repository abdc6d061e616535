// The sending of task edits, one store for the signed-in session. The tasks
// tool hands its list over when it closes and does not wait: the pane may be
// gone by the time the answer comes. A failed send keeps the unsent list with
// its record until sign-out (the tool reopens with it and offers a retry) and
// says in a toast which record's tasks were not saved.

import type { PostFetch } from "../../client/request/request.ts";
import { tasksToSend, type Task } from "./tasks.ts";

/** One record's task list to send. */
export interface TaskSave {
  documentId: string;
  entity: string;
  /** The record's name for the failure toast. */
  title: string;
  tasks: readonly Task[];
}

/** A list whose send failed, with the failure's text. */
export interface KeptTasks extends TaskSave {
  error: string;
}

export interface TaskSaves {
  /** The record's unsent list; null when nothing is kept. */
  kept: (documentId: string) => KeptTasks | null;
  subscribe: (listener: () => void) => () => void;
  /**
   * Sends the list's tasks (nothing when none is to be sent). Resolves true
   * when the server took them, or there was nothing to send; false when the
   * list was kept.
   */
  send: (save: TaskSave) => Promise<boolean>;
  /** Resolves once every send of the record started so far has settled. */
  settled: (documentId: string) => Promise<void>;
}

export interface TaskSavesDeps {
  postFetch: PostFetch;
  showToast: (message: string, variant: "error") => void;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createTaskSaves({ postFetch, showToast }: TaskSavesDeps): TaskSaves {
  const kept = new Map<string, KeptTasks>();
  const pending = new Map<string, Promise<unknown>>();
  const listeners = new Set<() => void>();

  function changed() {
    for (const listener of [...listeners]) listener();
  }

  async function post(save: TaskSave): Promise<boolean> {
    const reminders = tasksToSend(save.tasks);
    if (reminders.length === 0) {
      if (kept.delete(save.documentId)) changed();
      return true;
    }
    try {
      await postFetch("api/remindersEdit", {
        reminders,
        reminder_document_id: save.documentId,
        reminder_entity: save.entity,
      });
      if (kept.delete(save.documentId)) changed();
      return true;
    } catch (error) {
      const message = messageOf(error);
      kept.set(save.documentId, { ...save, tasks: [...save.tasks], error: message });
      changed();
      // Shown after the request client's own toast, which it replaces.
      showToast(`Tasks of ${save.title} not saved: ${message}`, "error");
      return false;
    }
  }

  return {
    kept: (documentId) => kept.get(documentId) ?? null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    send(save) {
      // Sends of one record go one after another, in the order they were made.
      const before = pending.get(save.documentId) ?? Promise.resolve();
      const sent = before.then(() => post(save));
      const done = sent.finally(() => {
        if (pending.get(save.documentId) === done) pending.delete(save.documentId);
      });
      pending.set(save.documentId, done);
      return sent;
    },
    async settled(documentId) {
      await pending.get(documentId);
    },
  };
}
