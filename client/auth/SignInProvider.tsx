import { createContext, useContext, useState, useSyncExternalStore, type ReactNode } from "react";
import { clientStorage } from "../storage/index.ts";
import { createSignInState, type LogoutRoutine, type SignInState } from "./signInState.ts";

export interface SignInContextValue {
  authed: boolean;
  onAuth: () => void;
  logout: () => Promise<void>;
  registerLogout: (routine: LogoutRoutine | null) => void;
}

const SignInContext = createContext<SignInState | null>(null);

/** Holds the one sign-in state of the interface. */
export function SignInProvider({
  children,
  state,
}: {
  children: ReactNode;
  /** A prepared state (tests); by default one over local storage. */
  state?: SignInState;
}) {
  const [value] = useState<SignInState>(
    () =>
      state ??
      createSignInState({
        storage: clientStorage,
        reload: () => {
          window.location.reload();
        },
      }),
  );
  return <SignInContext.Provider value={value}>{children}</SignInContext.Provider>;
}

export function useSignIn(): SignInContextValue {
  const state = useContext(SignInContext);
  if (!state) throw new Error("useSignIn needs a SignInProvider above it");
  const authed = useSyncExternalStore(state.subscribe, state.authed);
  return {
    authed,
    onAuth: state.onAuth,
    logout: state.logout,
    registerLogout: state.registerLogout,
  };
}
