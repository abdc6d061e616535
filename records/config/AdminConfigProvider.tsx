// The administration configuration in the view tree: the provider injects
// the signed-in session's; administration views read it with useAdminConfig.

import { createContext, useContext, type ReactNode } from "react";
import type { AdminConfig } from "./adminConfig.ts";
import { OUTSIDE_PROVIDER_MESSAGE } from "./ConfigProvider.tsx";

const AdminConfigContext = createContext<AdminConfig | null>(null);

export function AdminConfigProvider({
  children,
  config,
}: {
  children: ReactNode;
  config: AdminConfig;
}) {
  return <AdminConfigContext.Provider value={config}>{children}</AdminConfigContext.Provider>;
}

export function useAdminConfig(): AdminConfig {
  const value = useContext(AdminConfigContext);
  if (!value) throw new Error(OUTSIDE_PROVIDER_MESSAGE);
  return value;
}
