// The footer's tasks button of a saved record: the next task's assignee and
// due countdown, or "add task"; its colour says how close the task is.

import type { ReminderCtx } from "../../records/index.ts";
import { useNow } from "../notes/useNow.ts";
import { TONE_CLASS, taskButtonView } from "./taskButton.ts";
import "./tasks.css";

export interface TasksButtonProps {
  reminderCtx: ReminderCtx;
  active: boolean;
  onToggle: () => void;
}

export function TasksButton({ reminderCtx, active, onToggle }: TasksButtonProps) {
  const now = useNow();
  const view = taskButtonView(reminderCtx, now, active);
  return (
    <button
      type="button"
      className={`os-btn tasks-button ${TONE_CLASS[view.tone]}${active ? " is-active" : ""}`}
      data-tool-button="reminder"
      data-task-tone={view.tone}
      data-win-action="true"
      onClick={onToggle}
    >
      {view.text}
    </button>
  );
}
