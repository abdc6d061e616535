// The footer's tasks button of a saved record: the next task's assignee and
// due countdown, or "add task".

import type { ReminderCtx } from "../../records/index.ts";

export interface TasksButtonProps {
  reminderCtx: ReminderCtx;
  active: boolean;
  onToggle: () => void;
}

export function TasksButton({ active, onToggle }: TasksButtonProps) {
  return (
    <button
      type="button"
      className={`os-btn os-btn--muted${active ? " is-active" : ""}`}
      data-tool-button="reminder"
      data-win-action="true"
      onClick={onToggle}
    >
      add task
    </button>
  );
}
