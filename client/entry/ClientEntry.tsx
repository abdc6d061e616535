import { ConfigProvider } from "../../records/config/ConfigProvider.tsx";
import { WorkSpaceProvider } from "../../records/placement/WorkSpaceProvider.tsx";
import { useSignIn } from "../auth/SignInProvider.tsx";
import { RealtimeProvider } from "../realtime/RealtimeProvider.tsx";
import { SignInScreen } from "../signin/SignInScreen.tsx";
import { clientStorage, type ClientStorage } from "../storage/index.ts";
import { ToastProvider } from "../toast/ToastProvider.tsx";
import { SignedInView } from "./SignedInView.tsx";

/**
 * Chooses between the sign-in screen and the signed-in tree. The signed-in
 * tree nests its services from the outside in: window placement, toasts,
 * session configuration, realtime channel, support session, drag rules,
 * shell. Nothing in it (no request, socket or toast) exists before sign-in.
 */
export function ClientEntry({ storage = clientStorage }: { storage?: ClientStorage }) {
  const { authed } = useSignIn();
  if (!authed) return <SignInScreen surface="vantle" storage={storage} />;
  return (
    <WorkSpaceProvider>
      <ToastProvider>
        <ConfigProvider surface="vantle" storage={storage}>
          <RealtimeProvider deps={{ storage }}>
            <SignedInView storage={storage} />
          </RealtimeProvider>
        </ConfigProvider>
      </ToastProvider>
    </WorkSpaceProvider>
  );
}
