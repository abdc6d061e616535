// The tasks tool of one record while it is open: the cards, whether the user
// changed anything, and a failed earlier save. Opening shows the record's
// unsent list when a save of it failed, else asks the server (one blank card
// when the record has no tasks). Nothing is sent while the tool stays open,
// except through "Retry"; closing after a change hands the list to the
// session's task saves without waiting.

import type { PostFetch } from "../../client/request/request.ts";
import type { TaskSaves } from "./taskSaves.ts";
import {
  blankTask,
  editTask,
  readTasks,
  removeTask,
  type StaffRecord,
  type Task,
} from "./tasks.ts";

export interface TasksState {
  loading: boolean;
  tasks: Task[];
  /** The text of the failed save whose list is shown; null when none. */
  error: string | null;
  /** A retry is under way. */
  retrying: boolean;
}

export interface TasksStore {
  getState: () => TasksState;
  subscribe: (listener: () => void) => () => void;
  /** The tool opened (again): loads the list afresh. */
  start: () => void;
  setDate: (key: string, date: string | null) => void;
  setStaff: (key: string, staff: StaffRecord | null) => void;
  setDetails: (key: string, details: string) => void;
  add: () => void;
  remove: (key: string) => void;
  /** Sends the shown list now; on success shows the server's list. */
  retry: () => Promise<void>;
  /** The record's name, for the toast of a failed save. */
  setTitle: (title: string) => void;
  /** The tool closed: sends the list when it was changed. */
  close: () => void;
}

export interface TasksStoreOptions {
  documentId: string | null;
  entity: string | null;
  postFetch: PostFetch;
  saves: TaskSaves;
}

const IDLE: TasksState = { loading: false, tasks: [], error: null, retrying: false };

export function createTasksStore(options: TasksStoreOptions): TasksStore {
  const { documentId, entity, postFetch, saves } = options;
  let title = [entity, documentId].filter(Boolean).join(" ");
  let state: TasksState = { ...IDLE, loading: documentId !== null };
  let changed = false;
  /** Bumped by every start and close: a late answer of an earlier opening changes nothing. */
  let generation = 0;
  let newKeys = 0;
  const listeners = new Set<() => void>();

  function set(next: Partial<TasksState>) {
    state = { ...state, ...next };
    for (const listener of [...listeners]) listener();
  }
  function newTask(): Task {
    newKeys += 1;
    return blankTask(`new-${newKeys}`);
  }
  function edit(tasks: Task[]) {
    changed = true;
    set({ tasks });
  }

  /** The server's list; a blank card when it holds none. */
  async function fetchTasks(): Promise<Task[] | null> {
    if (documentId === null) return [newTask()];
    try {
      const tasks = readTasks(
        await postFetch("api/remindersFetch", { reminder_document_id: documentId }),
      );
      return tasks.length === 0 ? [newTask()] : tasks;
    } catch {
      // The request client has shown the failure.
      return null;
    }
  }

  async function load(own: number) {
    if (documentId !== null) await saves.settled(documentId);
    if (own !== generation) return;
    const kept = documentId === null ? null : saves.kept(documentId);
    if (kept !== null) {
      // The unsent list counts as a change: closing tries to send it again.
      changed = true;
      set({ loading: false, tasks: [...kept.tasks], error: kept.error });
      return;
    }
    const tasks = await fetchTasks();
    if (own !== generation) return;
    set({ loading: false, tasks: tasks ?? [] });
  }

  function save() {
    return { documentId, entity, tasks: state.tasks };
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      generation += 1;
      changed = false;
      set({ ...IDLE, loading: true });
      void load(generation);
    },
    setDate(key, date) {
      edit(editTask(state.tasks, key, { reminder_due_date: date }));
    },
    setStaff(key, staff) {
      edit(editTask(state.tasks, key, { reminder_assigned_staff: staff }));
    },
    setDetails(key, details) {
      edit(editTask(state.tasks, key, { reminder_details: details }));
    },
    add() {
      edit([...state.tasks, newTask()]);
    },
    remove(key) {
      edit(removeTask(state.tasks, key));
    },
    async retry() {
      const { documentId: id, entity: kind, tasks } = save();
      if (id === null || kind === null || state.retrying) return;
      const own = generation;
      // The list is handed over: the cards stay hidden until the answer, so
      // no edit can be sent twice.
      changed = false;
      set({ retrying: true, loading: true });
      const saved = await saves.send({ documentId: id, entity: kind, title, tasks });
      if (own !== generation) return;
      if (!saved) {
        changed = true;
        set({ retrying: false, loading: false, error: saves.kept(id)?.error ?? state.error });
        return;
      }
      set({ retrying: false, error: null });
      const fresh = await fetchTasks();
      if (own !== generation) return;
      set({ loading: false, tasks: fresh ?? [] });
    },
    setTitle(next) {
      title = next;
    },
    close() {
      generation += 1;
      if (!changed || documentId === null || entity === null) return;
      changed = false;
      void saves.send({ documentId, entity, title, tasks: state.tasks });
    },
  };
}
