// The session's workspace registry in the view tree. The provider only
// injects the instance it is given; whoever runs the session creates and
// disposes it.

import { createContext, useContext, type ReactNode } from "react";
import type { WorkspaceRegistry } from "./registry.ts";

const RegistryContext = createContext<WorkspaceRegistry | null>(null);

export function WorkspaceRegistryProvider({
  registry,
  children,
}: {
  registry: WorkspaceRegistry;
  children: ReactNode;
}) {
  return <RegistryContext.Provider value={registry}>{children}</RegistryContext.Provider>;
}

export function useWorkspaceRegistry(): WorkspaceRegistry {
  const registry = useContext(RegistryContext);
  if (!registry) {
    throw new Error("useWorkspaceRegistry must be inside <WorkspaceRegistryProvider>");
  }
  return registry;
}
