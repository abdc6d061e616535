// The dashboard's categories and the stored choices: the chosen category
// (`os_systems_menu`) and the width of the right column
// (`os_dock_sys_right_width`, whole pixels from 200 to 900).

export type CategoryId = "resources" | "backups" | "activity";

export const CATEGORIES: readonly { id: CategoryId; label: string }[] = [
  { id: "resources", label: "Resources" },
  { id: "backups", label: "Backups" },
  { id: "activity", label: "Activity" },
];

export const CATEGORY_KEY = "os_systems_menu";
export const RIGHT_WIDTH_KEY = "os_dock_sys_right_width";

export const MIN_RIGHT_WIDTH = 200;
export const MAX_RIGHT_WIDTH = 900;
export const DEFAULT_RIGHT_WIDTH = 460;

/** The stored category; a missing or unknown one is the first, `resources`. */
export function parseCategory(stored: string | null): CategoryId {
  const found = CATEGORIES.find((category) => category.id === stored);
  return found ? found.id : "resources";
}

/** The stored width when it is a whole number from 200 to 900, else 460. */
export function parseRightWidth(stored: string | null): number {
  if (stored === null || !/^\s*\d+\s*$/.test(stored)) return DEFAULT_RIGHT_WIDTH;
  const width = Number(stored);
  return width >= MIN_RIGHT_WIDTH && width <= MAX_RIGHT_WIDTH ? width : DEFAULT_RIGHT_WIDTH;
}

/**
 * The width while the handle is dragged: the width at the press plus how far
 * the pointer has moved to the left, held to 200..900 and whole.
 */
export function draggedWidth(startWidth: number, startX: number, x: number): number {
  const width = Math.round(startWidth + (startX - x));
  return Math.min(MAX_RIGHT_WIDTH, Math.max(MIN_RIGHT_WIDTH, width));
}
