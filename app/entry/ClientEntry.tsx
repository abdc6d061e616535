import { lazy, Suspense, useEffect } from "react";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import { SignInScreen } from "../../client/signin/SignInScreen.tsx";
import { clientStorage, type ClientStorage } from "../../client/storage/index.ts";

// The signed-in tree (the session, the realtime client, the shells and
// everything behind them) is a module of its own: the sign-in screen does not
// wait for it, and fetches it while the user types.
const loadSignedInTree = () => import("./SignedInTree.tsx");
const SignedInTree = lazy(() =>
  loadSignedInTree().then((module) => ({ default: module.SignedInTree })),
);

/**
 * Chooses between the sign-in screen and the signed-in tree. The signed-in
 * tree makes one session (app/session.ts) when it is first built; nothing of
 * it (no request, socket or toast) exists before sign-in.
 */
export function ClientEntry({ storage = clientStorage }: { storage?: ClientStorage }) {
  const { authed } = useSignIn();
  useEffect(() => {
    if (authed) return;
    // After the sign-in screen is drawn, not before.
    const fetchLater = setTimeout(() => void loadSignedInTree(), 0);
    return () => {
      clearTimeout(fetchLater);
    };
  }, [authed]);
  if (!authed) return <SignInScreen surface="vantle" storage={storage} />;
  return (
    <Suspense fallback={null}>
      <SignedInTree storage={storage} />
    </Suspense>
  );
}
