// What the main shell's bars show, computed from the session configuration:
// the menu button's title and the counter buttons of the bottom bar with the
// one slot for the counter list that is open, and the note shown while the
// realtime channel is down.

import type { ConnectionStatus } from "../../client/realtime/channel.ts";
import type { DropdownSection } from "../../client/ui/MenuDropdown.tsx";

/** Shown in the bottom bar while live updates are off. */
export const OFFLINE_TEXT = "offline, reconnecting…";

/**
 * The bottom bar's connection note: OFFLINE_TEXT once a connection was lost or
 * refused (until the channel is back), nothing while connected or while the
 * first connection is being made.
 */
export function connectionNote(status: ConnectionStatus): string | null {
  return status === "reconnecting" || status === "disconnected" ? OFFLINE_TEXT : null;
}

/**
 * The `menu_title` of the entry for `entity` in any section; failing that the
 * entity id itself; failing that "".
 */
export function menuTitle(
  sections: readonly DropdownSection[],
  entity: string | undefined,
): string {
  if (entity === undefined || entity === "") return "";
  for (const section of sections) {
    const entry = section.menu_section_entities.find((e) => e.menu_entity === entity);
    if (entry) return entry.menu_title;
  }
  return entity;
}

/** The counter lists; at most one is open at a time. */
export type CounterList = "links" | "flags" | "reminders";

export interface CounterButton {
  list: CounterList;
  label: string;
  /** The colour class of the button. */
  tone: "blue" | "orange" | "red";
}

export interface Counts {
  linkCount: number | null;
  flagCount: number | null;
  reminderCount: number | null;
}

/** Shared links "S-", flags "F-", reminders "R-", each only while above 0. */
export function counterButtons({ linkCount, flagCount, reminderCount }: Counts): CounterButton[] {
  const all: [CounterList, string, number | null, CounterButton["tone"]][] = [
    ["links", "S-", linkCount, "blue"],
    ["flags", "F-", flagCount, "orange"],
    ["reminders", "R-", reminderCount, "red"],
  ];
  return all
    .filter(([, , count]) => count !== null && count > 0)
    .map(([list, prefix, count, tone]) => ({ list, label: `${prefix}${String(count)}`, tone }));
}

/** A counter click: opens its list, or closes it when it is the open one. */
export function toggleList(open: CounterList | null, clicked: CounterList): CounterList | null {
  return open === clicked ? null : clicked;
}
