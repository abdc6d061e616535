// The toast service in the view tree: the provider injects a store made
// outside React (the signed-in session's); views show toasts with
// useShowToast and draw the current one with useToast.

import { createContext, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { Toast, ToastStore, ToastVariant } from "./toastStore.ts";

export interface ToastContextValue {
  showToast: (message: unknown, variant?: ToastVariant) => void;
  toast: Toast | null;
  visible: boolean;
}

const ToastContext = createContext<ToastStore | null>(null);

export function ToastProvider({ children, store }: { children: ReactNode; store: ToastStore }) {
  return <ToastContext.Provider value={store}>{children}</ToastContext.Provider>;
}

function useToastStore(): ToastStore {
  const store = useContext(ToastContext);
  if (!store) throw new Error("toasts need a ToastProvider above them");
  return store;
}

/** showToast, or null outside a provider (a view drawn on its own, as in its tests). */
export function useOptionalShowToast(): ToastContextValue["showToast"] | null {
  return useContext(ToastContext)?.show ?? null;
}

/** showToast only; does not re-render when the toast changes. */
export function useShowToast(): ToastContextValue["showToast"] {
  return useToastStore().show;
}

export function useToast(): ToastContextValue {
  const store = useToastStore();
  const { toast, visible } = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return { showToast: store.show, toast, visible };
}
