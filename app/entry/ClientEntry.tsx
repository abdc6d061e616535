import { useCallback, useState } from "react";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import { SignInScreen } from "../../client/signin/SignInScreen.tsx";
import { clientStorage, type AppMode, type ClientStorage } from "../../client/storage/index.ts";
import { browserSessionSources } from "../browserSources.ts";
import { createSession } from "../session.ts";
import { SessionProvider } from "../SessionProvider.tsx";
import { Shell } from "../shell/Shell.tsx";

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

function SignedInTree({ storage }: { storage: ClientStorage }) {
  const { registerLogout } = useSignIn();
  const [session] = useState(() =>
    createSession({ ...browserSessionSources, storage, registerLogout }),
  );
  const [appMode, setAppMode] = useAppMode(storage);
  return (
    <SessionProvider session={session}>
      <Shell appMode={appMode} setAppMode={setAppMode} storage={storage} />
    </SessionProvider>
  );
}

/**
 * Chooses between the sign-in screen and the signed-in tree. The signed-in
 * tree makes one session (app/session.ts) when it is first built; nothing of
 * it (no request, socket or toast) exists before sign-in.
 */
export function ClientEntry({ storage = clientStorage }: { storage?: ClientStorage }) {
  const { authed } = useSignIn();
  if (!authed) return <SignInScreen surface="vantle" storage={storage} />;
  return <SignedInTree storage={storage} />;
}
