import { lazy, Suspense, useEffect } from "react";
import { useSignIn } from "../../client/auth/SignInProvider.tsx";
import { SignInScreen } from "../../client/signin/SignInScreen.tsx";
import { clientStorage, type ClientStorage } from "../../client/storage/index.ts";

// The signed-in tree (the session, the realtime client, the shells and
// everything behind them) is a module of its own: the sign-in screen does not
// wait for it, and fetches it while the user types. Fetching it when the
// screen is drawn would put its parsing on the page's thread while the screen
// settles, and keep it in memory on a screen that nobody uses.
const loadSignedInTree = () => import("./SignedInTree.tsx");

/** What shows the user is about to sign in: a key or a press anywhere in the page. */
const FIRST_ACTIONS = ["keydown", "pointerdown"] as const;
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
    const fetchTree = () => {
      stop();
      void loadSignedInTree();
    };
    const stop = () => {
      for (const name of FIRST_ACTIONS) window.removeEventListener(name, fetchTree, true);
    };
    for (const name of FIRST_ACTIONS) window.addEventListener(name, fetchTree, true);
    return stop;
  }, [authed]);
  if (!authed) return <SignInScreen surface="vantle" storage={storage} />;
  return (
    <Suspense fallback={null}>
      <SignedInTree storage={storage} />
    </Suspense>
  );
}
