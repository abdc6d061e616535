import { entityLabels } from "../db/records";
import type { Route } from "../http/routes";
import { DEFAULT_TZ, DROP_RULES, GLOBAL_SELECTS, inMenu, menuFor } from "../lookups/config";
import { lookupDoc } from "../lookups/store";
import { FILE_ENTITY, FILE_LABEL } from "./files";
import { reminderCount } from "./reminders";

/**
 * `api/userConfig`: everything the interface needs once per sign-in: the
 * user's menu of lookups, entity names, time zone, shared option lists, drag
 * rules, counters, the user and the lookup they used last (absent before the
 * first one).
 */
export const userConfigRoute: Route = {
  access: "signedIn",
  handle: ({ session, services }) => {
    const { id, name, email, role } = session.user;
    const last = services.lookups.last(id);
    return {
      currentUserId: id,
      user: { id, name, email, role },
      menuDoc: menuFor(role),
      entityMap: { ...entityLabels(), [FILE_ENTITY]: FILE_LABEL },
      defaultTZ: DEFAULT_TZ,
      globalSelects: GLOBAL_SELECTS,
      dropRules: DROP_RULES,
      linkCount: services.links.unseenCount(id),
      reminderCount: reminderCount(services, id),
      flagCount: services.org.flagCount(),
      ...(last !== undefined && inMenu(role, last.section, last.entity)
        ? { lookupDoc: lookupDoc(last) }
        : {}),
    };
  },
};
