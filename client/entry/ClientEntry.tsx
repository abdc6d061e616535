import { useSignIn } from "../auth/SignInProvider.tsx";
import { SignInScreen } from "../signin/SignInScreen.tsx";
import { clientStorage, type ClientStorage } from "../storage/index.ts";
import { ToastProvider } from "../toast/ToastProvider.tsx";
import { SignedInView } from "./SignedInView.tsx";

/**
 * Chooses between the sign-in screen and the signed-in tree. The signed-in
 * tree nests its services from the outside in (window placement, toasts,
 * session configuration, realtime channel, support session, drag rules,
 * shell); each is added here in that order as it is built.
 */
export function ClientEntry({ storage = clientStorage }: { storage?: ClientStorage }) {
  const { authed } = useSignIn();
  if (!authed) return <SignInScreen surface="vantle" storage={storage} />;
  return (
    <ToastProvider>
      <SignedInView storage={storage} />
    </ToastProvider>
  );
}
