// The administration configuration: the smaller configuration the
// administration shell is built in. Its one member is the request function
// bound to the administration surface.

import { createContext, useContext, useState, type ReactNode } from "react";
import { makePostFetch, type PostFetch } from "../../client/request/request.ts";
import { clientStorage, type ClientStorage } from "../../client/storage/index.ts";
import { useShowToast } from "../../client/toast/ToastProvider.tsx";
import { OUTSIDE_PROVIDER_MESSAGE } from "./ConfigProvider.tsx";

export interface AdminConfig {
  postFetch: PostFetch;
}

const AdminConfigContext = createContext<AdminConfig | null>(null);

export function AdminConfigProvider({
  children,
  storage = clientStorage,
}: {
  children: ReactNode;
  storage?: ClientStorage;
}) {
  const showToast = useShowToast();
  const [value] = useState<AdminConfig>(() => ({
    postFetch: makePostFetch("mesra", { showToast, storage }),
  }));
  return <AdminConfigContext.Provider value={value}>{children}</AdminConfigContext.Provider>;
}

export function useAdminConfig(): AdminConfig {
  const value = useContext(AdminConfigContext);
  if (!value) throw new Error(OUTSIDE_PROVIDER_MESSAGE);
  return value;
}
