// The administration shell's route: which administration view shows. It is
// stored under `os_admin_route` on every navigation; an absent or unreadable
// value means `system`, and a failed write keeps the route in memory.

import type { ClientStorage } from "../../client/storage/index.ts";
import type { DropdownSection } from "../../client/ui/MenuDropdown.tsx";

export const ADMIN_ROUTE_KEY = "os_admin_route";

export const DEFAULT_ADMIN_ROUTE = "system";

/** The fixed administration menu. */
export const ADMIN_MENU: readonly DropdownSection[] = [
  {
    menu_section: "Administration",
    menu_section_entities: [
      { menu_entity: "system", menu_title: "System" },
      { menu_entity: "modeling", menu_title: "Modeling" },
    ],
  },
];

/** The stored route, kept as it is (an unknown one shows the system dashboard). */
export function readAdminRoute(storage: ClientStorage): string {
  const stored = storage.read(ADMIN_ROUTE_KEY);
  return stored === null || stored === "" ? DEFAULT_ADMIN_ROUTE : stored;
}

export function storeAdminRoute(storage: ClientStorage, route: string): void {
  storage.write(ADMIN_ROUTE_KEY, route);
}

/** "System" or "Modeling", or the route id itself for any other route. */
export function adminRouteTitle(route: string): string {
  for (const section of ADMIN_MENU) {
    const entry = section.menu_section_entities.find((e) => e.menu_entity === route);
    if (entry) return entry.menu_title;
  }
  return route;
}
