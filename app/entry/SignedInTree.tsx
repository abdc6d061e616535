// The signed-in tree: one session (app/session.ts), made when the tree is
// first built, and the shell. Loaded apart from the sign-in screen, so the
// first screen carries only what signing in needs.

import { useCallback, useEffect, useState } from "react";
import { LastNotesProvider, TaskSavesProvider } from "../../collab/index.ts";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import { LotDragProvider, useDropTargets } from "../../collab/drag/DragContext.tsx";
import { createDropTargetRegistry } from "../../collab/drag/dropTargets.ts";
import type { AppMode, ClientStorage } from "../../client/storage/index.ts";
import { browserSessionSources } from "../browserSources.ts";
import { createSession } from "../session.ts";
import { SessionProvider } from "../SessionProvider.tsx";
import { Shell } from "../shell/Shell.tsx";
import { createSessionDrag } from "./sessionDrag.ts";

/**
 * The app mode of the signed-in client: read from storage when the signed-in
 * tree is first built (`operations` when absent or unreadable); the setter
 * changes it at once and stores it, ignoring a failed write.
 */
export function useAppMode(storage: ClientStorage): [AppMode, (mode: AppMode) => void] {
  const [mode, setMode] = useState<AppMode>(() => storage.appMode());
  const change = useCallback(
    (next: AppMode) => {
      storage.setAppMode(next);
      setMode(next);
    },
    [storage],
  );
  return [mode, change];
}

export function SignedInTree({ storage }: { storage: ClientStorage }) {
  const { registerLogout } = useSignIn();
  const [session] = useState(() =>
    createSession({ ...browserSessionSources, storage, registerLogout }),
  );
  // The page's drop targets; a tree without the page's (a test) gets its own.
  const pageTargets = useDropTargets();
  const [lotDrag] = useState(() =>
    createSessionDrag(session, pageTargets ?? createDropTargetRegistry()),
  );
  useEffect(
    () => () => {
      lotDrag.cancel();
    },
    [lotDrag],
  );
  const [appMode, setAppMode] = useAppMode(storage);
  return (
    <SessionProvider session={session}>
      <LastNotesProvider store={session.lastNotes}>
        <TaskSavesProvider store={session.taskSaves}>
          <LotDragProvider controller={lotDrag}>
            <Shell appMode={appMode} setAppMode={setAppMode} storage={storage} />
          </LotDragProvider>
        </TaskSavesProvider>
      </LastNotesProvider>
    </SessionProvider>
  );
}
