// The tasks tool of the window drawer: one card per task of the record (due
// date with time in the session's zone, assignee, notes), "ADD TASK", and the
// line of a failed earlier save with "Retry". The rules live in tasksStore.ts.

import { useEffect, useMemo, useSyncExternalStore } from "react";
import { Tooltip } from "../../client/ui/Tooltip.tsx";
import { DatePicker, SearchBox, useConfigSelector } from "../../records/index.ts";
import type { ToolContext, ToolEntry } from "../windows/tools.ts";
import { createTaskSaves } from "./taskSaves.ts";
import { useTaskSaves } from "./TaskSavesProvider.tsx";
import { visibleTasks, type Task } from "./tasks.ts";
import { createTasksStore, type TasksStore } from "./tasksStore.ts";
import "./tasks.css";

/** The record's name in the toast of a failed save. */
function recordName(context: ToolContext): string {
  const title = context.linksCtx.documentTitle;
  if (title !== "" && title !== "TBD") return title;
  return [context.entity, context.documentId].filter(Boolean).join(" ");
}

export function TasksTool({ context }: { context: ToolContext }) {
  const { documentId, entity, postFetch } = context;
  const sessionSaves = useTaskSaves();
  // Outside a session (a frame drawn on its own) the saves live with the tool.
  const saves = useMemo(
    () => sessionSaves ?? createTaskSaves({ postFetch, showToast: () => undefined }),
    [sessionSaves, postFetch],
  );
  const title = recordName(context);
  const store = useMemo(
    () => createTasksStore({ documentId, entity, postFetch, saves }),
    [documentId, entity, postFetch, saves],
  );
  // The name is read when a save starts, so a rename while open counts.
  useEffect(() => {
    store.setTitle(title);
  }, [store, title]);
  useEffect(() => {
    store.start();
    return () => {
      store.close();
    };
  }, [store]);
  return <TasksList store={store} postFetch={postFetch} />;
}

function TasksList({
  store,
  postFetch,
}: {
  store: TasksStore;
  postFetch: ToolContext["postFetch"];
}) {
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const zone = useConfigSelector((config) => config.defaultTZ);
  const shown = visibleTasks(state.tasks);
  return (
    <div className="tasks-tool">
      {state.error !== null && !state.loading && (
        <div className="tasks-tool__error" role="alert">
          <span className="tasks-tool__error-text">Not saved: {state.error}</span>
          <button
            type="button"
            className="os-btn tasks-tool__retry"
            onClick={() => {
              void store.retry();
            }}
          >
            Retry
          </button>
        </div>
      )}
      <div className="tasks-tool__list">
        {state.loading ? (
          <div className="tool-empty">Loading…</div>
        ) : shown.length === 0 ? (
          <div className="tool-empty">No reminders. Click "new" to add one.</div>
        ) : (
          shown.map((task) => (
            <TaskCard key={task.key} task={task} store={store} zone={zone} postFetch={postFetch} />
          ))
        )}
      </div>
      {!state.loading && (
        <button type="button" className="os-btn tasks-tool__add" onClick={store.add}>
          <PlusIcon />
          ADD TASK
        </button>
      )}
    </div>
  );
}

function TaskCard({
  task,
  store,
  zone,
  postFetch,
}: {
  task: Task;
  store: TasksStore;
  zone: string | undefined;
  postFetch: ToolContext["postFetch"];
}) {
  const className = `tasks-card${task._id === null ? " tasks-card--new" : ""}`;
  return (
    <div className={className} data-task-key={task.key} data-task-id={task._id ?? undefined}>
      <div className="tasks-card__row">
        <div className="tasks-card__date">
          <DatePicker
            value={task.reminder_due_date}
            onChange={(date) => {
              store.setDate(task.key, date);
            }}
            withTime
            defaultZone={zone ?? null}
            placeholder="Due Date"
            label="Due Date"
          />
        </div>
        <div className="tasks-card__staff">
          <SearchBox
            request={postFetch}
            entity="staff"
            displayKey="user_full_name"
            placeholder="Assigned"
            ariaLabel="Assigned"
            value={task.reminder_assigned_staff}
            onChange={(staff) => {
              store.setStaff(task.key, staff);
            }}
          />
        </div>
        <Tooltip text="Remove task">
          <button
            type="button"
            className="tasks-card__remove"
            aria-label="Remove task"
            onClick={() => {
              store.remove(task.key);
            }}
          >
            ×
          </button>
        </Tooltip>
      </div>
      <input
        type="text"
        className="sw-input tasks-card__notes"
        placeholder="Notes"
        aria-label="Notes"
        value={task.reminder_details}
        onChange={(event) => {
          store.setDetails(task.key, event.target.value);
        }}
      />
    </div>
  );
}

function PlusIcon() {
  return (
    <svg viewBox="0 0 16 16" width="10" height="10" aria-hidden="true">
      <path d="M8 2v12M2 8h12" stroke="currentColor" strokeWidth="2" fill="none" />
    </svg>
  );
}

export const tasksTool: ToolEntry = {
  key: "reminder",
  side: "right",
  render: (context) => <TasksTool context={context} />,
};
