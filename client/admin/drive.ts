// The drive panel's tables: the status tag of each drive status, and the
// mount button with its note for each action state and mount state.

import { NONE } from "./formats.ts";

export type TagColour = "green" | "grey" | "yellow" | "red" | "orange";

/** The action running on the drive, if any; at most one at a time. */
export type DriveAction = "mounting" | "unmounting" | null;

const TAGS: Readonly<Record<string, { label: string; colour: TagColour }>> = {
  ready: { label: "Ready", colour: "green" },
  missing: { label: "Missing", colour: "grey" },
  plugged_in_not_mounted: { label: "Not Mounted", colour: "yellow" },
  mounted_not_writable: { label: "Not Writable", colour: "red" },
  mounted_elsewhere: { label: "Wrong Mount", colour: "orange" },
};

/** The tag of a status: a known one's label and colour, else the code itself in grey. */
export function driveTag(status: string): { label: string; colour: TagColour } {
  return Object.hasOwn(TAGS, status)
    ? (TAGS[status] as { label: string; colour: TagColour })
    : { label: status === "" ? NONE : status, colour: "grey" };
}

export interface MountButton {
  label: string;
  colour: TagColour;
  disabled: boolean;
  /** What a click asks the server for; none while an action runs. */
  action: "mount" | "unmount" | null;
  note: string;
}

/** The mount button and note: the running action wins, else the drive's own `mounted`. */
export function mountButton(running: DriveAction, mounted: boolean): MountButton {
  if (running === "mounting") {
    return {
      label: "Mounting…",
      colour: "yellow",
      disabled: true,
      action: null,
      note: "Mounting drive…",
    };
  }
  if (running === "unmounting") {
    return {
      label: "Unmounting…",
      colour: "yellow",
      disabled: true,
      action: null,
      note: "Flushing writes and unmounting…",
    };
  }
  return mounted
    ? {
        label: "Mounted",
        colour: "green",
        disabled: false,
        action: "unmount",
        note: "Click to unmount before unplugging",
      }
    : {
        label: "Unmounted",
        colour: "grey",
        disabled: false,
        action: "mount",
        note: "Drive is unmounted — safe to unplug",
      };
}
