// A window frame's footer. A record's window gets the tool footer: the tools
// menu (opening upwards: the tools, then "Lock" or "Unlock" by who holds the
// record's lock), and on the right "REMOVED" for an inactive record, the
// padlock tag when another user holds the lock, the flag, notes and tasks
// buttons and, in a floating window, the resize grip; the files button sits
// beside the tools menu. A report window gets an empty bar, a
// snapshot window the "SNAPSHOT" bar, each with "REMOVED" and the grip.

import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { usePressOutside } from "../../client/ui/usePressOutside.ts";
import type { ReminderCtx } from "../../records/index.ts";
import { FilesButton } from "../files/FilesButton.tsx";
import { FlagButton } from "../flags/FlagButton.tsx";
import { NotesButton } from "../notes/NotesButton.tsx";
import { TasksButton } from "../tasks/TasksButton.tsx";
import { toolMenuEntries, type LockState, type ToolMenuKey } from "./locks.ts";
import type { ToolKey } from "./tools.ts";

export type FooterKind = "record" | "report" | "snapshot";

export interface ToolFooterProps {
  kind: FooterKind;
  inactive: boolean;
  documentId: string | null;
  lock: LockState;
  activeTool: ToolKey | null;
  /** The layout allows files on this record. */
  canFiles: boolean;
  /** The pane's uploads whose request has not ended. */
  uploading: number;
  /** A record never saved has no tasks button. */
  temp: boolean;
  /** The layout allows saving; a read-only record (an attached file) takes no tasks or lock. */
  changeable: boolean;
  flagged: boolean;
  reminderCtx: ReminderCtx;
  /** Opening the tools menu closes the open tool. */
  onMenuOpen: () => void;
  onMenuEntry: (key: ToolMenuKey) => void;
  onToggleTool: (key: ToolKey) => void;
  /** A floating window's resize grip; null in a dock. */
  onResizePointerDown: ((event: ReactPointerEvent<HTMLButtonElement>) => void) | null;
}

function PadlockIcon() {
  return (
    <svg viewBox="0 0 16 16" width="12" height="12" aria-hidden="true">
      <rect x="3" y="7" width="10" height="8" rx="1.5" fill="currentColor" />
      <path d="M5 7V5a3 3 0 0 1 6 0v2" fill="none" stroke="currentColor" strokeWidth="1.6" />
    </svg>
  );
}

/** The tools menu: a button whose pop-over opens upwards; any press outside closes it. */
function ToolsMenu({
  lock,
  changeable,
  onOpen,
  onEntry,
}: {
  lock: LockState;
  changeable: boolean;
  onOpen: () => void;
  onEntry: (key: ToolMenuKey) => void;
}) {
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => {
    setOpen(false);
  }, []);
  const box = useRef<HTMLDivElement>(null);
  usePressOutside(box, open, closeMenu);
  return (
    <div className="win__menu-anchor" ref={box}>
      <button
        type="button"
        className={`os-btn os-btn--muted${open ? " is-active" : ""}`}
        data-footer-menu=""
        data-win-action="true"
        aria-expanded={open}
        onClick={() => {
          if (!open) onOpen();
          setOpen(!open);
        }}
      >
        tools
      </button>
      {open && (
        <div className="win__menu win__menu--up" role="menu" data-win-action="true">
          {toolMenuEntries(lock, changeable).map((entry) => (
            <button
              key={entry.key}
              type="button"
              role="menuitem"
              className="win__menu-item"
              data-tool-entry={entry.key}
              data-win-action="true"
              onClick={() => {
                setOpen(false);
                onEntry(entry.key);
              }}
            >
              {entry.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function ToolFooter(props: ToolFooterProps) {
  const { kind, inactive, lock, onResizePointerDown } = props;
  const className = [
    "tile-pane__footer",
    "win__footer",
    inactive ? "tile-pane__footer--inactive" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const removed = inactive && (
    <span className="os-tag os-bg--red-dark win__removed" data-win-action="true">
      REMOVED
    </span>
  );
  const grip = onResizePointerDown && (
    <button
      type="button"
      className="win__resize"
      title="Resize"
      aria-label="Resize"
      data-win-resize=""
      data-win-action="true"
      onPointerDown={onResizePointerDown}
    />
  );
  if (kind !== "record") {
    return (
      <div className={className} data-tool-open="false">
        {kind === "snapshot" && <span className="win__footer-label">SNAPSHOT</span>}
        <span className="win__spacer" />
        {removed}
        {grip}
      </div>
    );
  }
  return (
    <div className={className} data-tool-open={props.activeTool === null ? "false" : "true"}>
      <div className="tile-pane__footer-left">
        <ToolsMenu
          lock={lock}
          changeable={props.changeable}
          onOpen={props.onMenuOpen}
          onEntry={props.onMenuEntry}
        />
        {props.canFiles && (
          <FilesButton
            active={props.activeTool === "files"}
            uploading={props.uploading}
            onToggle={() => {
              props.onToggleTool("files");
            }}
          />
        )}
      </div>
      <span className="win__spacer" />
      <div className="tile-pane__footer-right">
        {removed}
        {lock.held === "other" && (
          <span className="os-tag win__padlock" title={lock.holder} data-win-action="true">
            <PadlockIcon />
          </span>
        )}
        {props.flagged && (
          <FlagButton
            active={props.activeTool === "flags"}
            onToggle={() => {
              props.onToggleTool("flags");
            }}
          />
        )}
        <NotesButton
          documentId={props.documentId}
          active={props.activeTool === "notes"}
          onToggle={() => {
            props.onToggleTool("notes");
          }}
        />
        {!props.temp && props.changeable && (
          <TasksButton
            reminderCtx={props.reminderCtx}
            active={props.activeTool === "reminder"}
            onToggle={() => {
              props.onToggleTool("reminder");
            }}
          />
        )}
        {grip}
      </div>
    </div>
  );
}
