import { useToast } from "./ToastProvider.tsx";

/** The one-line strip that shows the current toast at the top of the window. */
export function ToastStrip() {
  const { toast, visible } = useToast();
  if (!toast) return null;
  const classes = ["os-toast", `os-toast--${toast.variant}`];
  if (visible) classes.push("os-toast--visible");
  return (
    <div className={classes.join(" ")} role="status" aria-live="polite">
      {toast.message}
    </div>
  );
}
