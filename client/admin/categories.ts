// The dashboard's categories and the stored choices: the chosen category
// (`os_systems_menu`) and the width of the right column
// (`os_dock_sys_right_width`; its rules are client/ui/rightColumn.ts's).

export type CategoryId = "resources" | "backups" | "activity";

export const CATEGORIES: readonly { id: CategoryId; label: string }[] = [
  { id: "resources", label: "Resources" },
  { id: "backups", label: "Backups" },
  { id: "activity", label: "Activity" },
];

export const CATEGORY_KEY = "os_systems_menu";
export const RIGHT_WIDTH_KEY = "os_dock_sys_right_width";

/** The stored category; a missing or unknown one is the first, `resources`. */
export function parseCategory(stored: string | null): CategoryId {
  const found = CATEGORIES.find((category) => category.id === stored);
  return found ? found.id : "resources";
}
