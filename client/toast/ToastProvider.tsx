import {
  createContext,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { createToastStore, type Toast, type ToastStore, type ToastVariant } from "./toastStore.ts";

export interface ToastContextValue {
  showToast: (message: unknown, variant?: ToastVariant) => void;
  toast: Toast | null;
  visible: boolean;
}

const ToastContext = createContext<ToastStore | null>(null);

/** The toast service of the signed-in tree. */
export function ToastProvider({
  children,
  store: given,
}: {
  children: ReactNode;
  /** A prepared store (tests); by default one on the browser's timers. */
  store?: ToastStore;
}) {
  const [store] = useState<ToastStore>(() => given ?? createToastStore());
  useEffect(
    () => () => {
      store.dispose();
    },
    [store],
  );
  return <ToastContext.Provider value={store}>{children}</ToastContext.Provider>;
}

function useToastStore(): ToastStore {
  const store = useContext(ToastContext);
  if (!store) throw new Error("toasts need a ToastProvider above them");
  return store;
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
