import type { Route } from "../http/routes";

/**
 * `api/userConfig`: the signed-in user's configuration. For now it holds the
 * user alone; menus, lookups and counters join it as those features arrive.
 */
export const userConfigRoute: Route = {
  access: "signedIn",
  handle: ({ session }) => {
    const { id, name, email, role } = session.user;
    return { currentUserId: id, user: { id, name, email, role } };
  },
};
