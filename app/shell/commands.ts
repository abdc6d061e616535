// The commands of the top-bar search (a query starting with ">") and their
// key combinations: one registry. The fixed commands (theme, font size, dock
// columns, settings, sign-out) are listed here once; the session's menu adds
// "Open <lookup>" for each entry and "New record in <lookup>" for each entity
// it offers. Each command runs an action the shell already has; this module
// only names them, filters them and matches key presses. No React, no DOM.

import type { DropdownSection } from "../../client/ui/MenuDropdown.tsx";
import type { SearchCommand } from "../../records/index.ts";

/** What the commands run: the shell's existing actions. */
export interface CommandActions {
  openLookup: (section: string, entity: string) => void;
  newRecord: (entity: string) => void;
  toggleTheme: () => void;
  cycleFontSize: () => void;
  cycleDockCapacity: () => void;
  openSettings: () => void;
  signOut: () => void;
}

/** A key combination; `key` as KeyboardEvent.key gives it (lower case for letters). */
export interface KeyCombo {
  key: string;
  ctrl: boolean;
}

/** What a key handler needs of a key press. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  /** The focused element's kind, for keys that only count outside text fields. */
  target: {
    tagName?: string | undefined;
    type?: string | undefined;
    isContentEditable?: boolean | undefined;
  } | null;
}

/** The shell's actions a fixed command runs (those that take nothing). */
type FixedAction = Exclude<keyof CommandActions, "openLookup" | "newRecord">;

interface FixedCommand {
  id: string;
  title: string;
  /** Other words the command is found by. */
  words: string;
  shortcut?: KeyCombo;
  action: FixedAction;
}

const FIXED: readonly FixedCommand[] = [
  { id: "theme", title: "Switch theme", words: "dark light mode", action: "toggleTheme" },
  {
    id: "font-size",
    title: "Change font size",
    words: "normal small large",
    action: "cycleFontSize",
  },
  {
    id: "dock-columns",
    title: "Change dock columns",
    words: "capacity",
    action: "cycleDockCapacity",
  },
  {
    id: "settings",
    title: "Open settings",
    words: "preferences",
    shortcut: { key: ",", ctrl: true },
    action: "openSettings",
  },
  { id: "sign-out", title: "Sign out", words: "log out logout", action: "signOut" },
];

/** The key combination that focuses the top-bar search from anywhere ("/" too, outside text fields). */
export const SEARCH_SHORTCUT: KeyCombo = { key: "k", ctrl: true };

export function shortcutLabel(combo: KeyCombo): string {
  return `${combo.ctrl ? "Ctrl+" : ""}${combo.key.length === 1 ? combo.key.toUpperCase() : combo.key}`;
}

function matches(combo: KeyCombo, press: KeyPress): boolean {
  // Command on a Mac keyboard counts as Control.
  const ctrl = press.ctrlKey || press.metaKey;
  return !press.altKey && ctrl === combo.ctrl && press.key.toLowerCase() === combo.key;
}

const TEXT_INPUT_TYPES = new Set([
  "",
  "text",
  "search",
  "email",
  "url",
  "tel",
  "password",
  "number",
  "date",
  "datetime-local",
  "time",
  "month",
  "week",
]);

/** Whether the press lands in a field that takes typed text. */
export function inTextField(target: KeyPress["target"]): boolean {
  if (target === null) return false;
  if (target.isContentEditable === true) return true;
  const tag = (target.tagName ?? "").toUpperCase();
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  return tag === "INPUT" && TEXT_INPUT_TYPES.has((target.type ?? "").toLowerCase());
}

/** Ctrl+K anywhere, or "/" without modifiers outside text fields. */
export function isSearchKey(press: KeyPress): boolean {
  if (matches(SEARCH_SHORTCUT, press)) return true;
  return (
    press.key === "/" &&
    !press.ctrlKey &&
    !press.metaKey &&
    !press.altKey &&
    !inTextField(press.target)
  );
}

export interface AppCommand extends SearchCommand {
  /** Other words the command is found by. */
  words: string;
  combo?: KeyCombo | undefined;
}

/**
 * The command list: the menu's lookups (a title used in two sections names its
 * section), then a new record for each entity the menu offers (once each),
 * then the fixed commands.
 */
export function buildCommands(
  sections: readonly DropdownSection[],
  entityMap: Readonly<Record<string, string>>,
  actions: CommandActions,
): AppCommand[] {
  const entries = sections.flatMap((section) =>
    section.menu_section_entities.map((entry) => ({ section: section.menu_section, ...entry })),
  );
  const titleUses = new Map<string, number>();
  for (const entry of entries) {
    titleUses.set(entry.menu_title, (titleUses.get(entry.menu_title) ?? 0) + 1);
  }
  const lookups: AppCommand[] = entries.map((entry) => ({
    id: `lookup:${entry.section}:${entry.menu_entity}`,
    title:
      (titleUses.get(entry.menu_title) ?? 0) > 1
        ? `Open ${entry.menu_title} (${entry.section})`
        : `Open ${entry.menu_title}`,
    words: "lookup list",
    run: () => {
      actions.openLookup(entry.section, entry.menu_entity);
    },
  }));
  const seen = new Set<string>();
  const creates: AppCommand[] = [];
  for (const entry of entries) {
    if (seen.has(entry.menu_entity)) continue;
    seen.add(entry.menu_entity);
    const label = Object.hasOwn(entityMap, entry.menu_entity)
      ? entityMap[entry.menu_entity]
      : undefined;
    creates.push({
      id: `new:${entry.menu_entity}`,
      title: `New record in ${label !== undefined && label !== "" ? label : entry.menu_title}`,
      words: "create add",
      run: () => {
        actions.newRecord(entry.menu_entity);
      },
    });
  }
  const fixed: AppCommand[] = FIXED.map((command) => ({
    id: command.id,
    title: command.title,
    words: command.words,
    combo: command.shortcut,
    shortcut: command.shortcut ? shortcutLabel(command.shortcut) : undefined,
    run: () => {
      actions[command.action]();
    },
  }));
  return [...lookups, ...creates, ...fixed];
}

const wordsOf = (text: string) => text.toLowerCase().split(/\s+/).filter(Boolean);

/**
 * The commands in which every typed word (any case) begins a word of the
 * title or of the command's other words; those whose title has a word
 * beginning with the first typed word first, otherwise in list order. An
 * empty text keeps them all.
 */
export function filterCommands<C extends AppCommand>(commands: readonly C[], text: string): C[] {
  const typed = wordsOf(text);
  if (typed.length === 0) return [...commands];
  const first = typed[0] ?? "";
  const found = commands
    .map((command, index) => {
      const title = wordsOf(command.title);
      const all = [...title, ...wordsOf(command.words)];
      return { command, index, title, all };
    })
    .filter(({ all }) => typed.every((word) => all.some((own) => own.startsWith(word))));
  const inTitle = (title: string[]) => title.some((own) => own.startsWith(first));
  found.sort((a, b) => Number(!inTitle(a.title)) - Number(!inTitle(b.title)) || a.index - b.index);
  return found.map(({ command }) => command);
}

/** The command whose key combination the press is, if any. */
export function commandForKey<C extends AppCommand>(
  commands: readonly C[],
  press: KeyPress,
): C | undefined {
  return commands.find((command) => command.combo !== undefined && matches(command.combo, press));
}
