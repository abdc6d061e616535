// Holds a record's workspace while nothing shows it: a minimised floating
// window draws no pane, but its unsaved edits must be there when it is
// restored. Draws nothing.

import { useEffect } from "react";
import { useConfigStore } from "../config/ConfigProvider.tsx";
import { useWorkspaceRegistry } from "./WorkspaceRegistryProvider.tsx";

export function KeepWorkspace({ entity, documentId }: { entity: string; documentId: string }) {
  const registry = useWorkspaceRegistry();
  const { postFetch } = useConfigStore();
  useEffect(() => {
    registry.acquire(entity, documentId, postFetch);
    return () => {
      registry.release(documentId);
    };
  }, [registry, entity, documentId, postFetch]);
  return null;
}
