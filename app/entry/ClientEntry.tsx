import { useCallback, useState } from "react";
import { ConfigProvider } from "../../records/config/ConfigProvider.tsx";
import { WorkSpaceProvider } from "../../records/placement/WorkSpaceProvider.tsx";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import { RealtimeProvider } from "../../client/realtime/RealtimeProvider.tsx";
import { Shell } from "../shell/Shell.tsx";
import { SignInScreen } from "../../client/signin/SignInScreen.tsx";
import { clientStorage, type AppMode, type ClientStorage } from "../../client/storage/index.ts";
import { ToastProvider } from "../../client/toast/ToastProvider.tsx";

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
  const [appMode, setAppMode] = useAppMode(storage);
  return (
    <WorkSpaceProvider>
      <ToastProvider>
        <ConfigProvider surface="vantle" storage={storage}>
          <RealtimeProvider deps={{ storage }}>
            <Shell appMode={appMode} setAppMode={setAppMode} storage={storage} />
          </RealtimeProvider>
        </ConfigProvider>
      </ToastProvider>
    </WorkSpaceProvider>
  );
}

/**
 * Chooses between the sign-in screen and the signed-in tree. The signed-in
 * tree nests its services from the outside in: window placement, toasts,
 * session configuration, realtime channel, support session, drag rules,
 * shell. Nothing in it (no request, socket or toast) exists before sign-in.
 */
export function ClientEntry({ storage = clientStorage }: { storage?: ClientStorage }) {
  const { authed } = useSignIn();
  if (!authed) return <SignInScreen surface="vantle" storage={storage} />;
  return <SignedInTree storage={storage} />;
}
