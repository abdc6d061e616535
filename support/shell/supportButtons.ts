// What the top bar shows of the support session: the blue button while a
// request is pending or sharing is active, else the red one while an error
// stands, else nothing.

import type { SupportView } from "../session/supportStore.ts";

export type SupportButton =
  | { kind: "active"; label: "Support Failed" | "Support Active" | "Pending Support" }
  | { kind: "error"; label: "Support Error"; title: string }
  | null;

export function supportButtonOf(
  state: Pick<SupportView, "pending" | "sharingActive" | "failedDiagnostic" | "error">,
): SupportButton {
  if (state.pending || state.sharingActive) {
    const label =
      state.failedDiagnostic !== null
        ? "Support Failed"
        : state.sharingActive
          ? "Support Active"
          : "Pending Support";
    return { kind: "active", label };
  }
  if (state.error !== "") return { kind: "error", label: "Support Error", title: state.error };
  return null;
}
